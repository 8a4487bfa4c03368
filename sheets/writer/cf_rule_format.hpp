#pragma once
// The inline format of a conditional-format rule turned into a library format, which the library
// registers as the rule's differential format. The library writes no font name into a
// differential format, so a bold or italic switched off explicitly is carried in the font name
// ("cbl-dxf-off:b", ":i", ":bi"): it keeps such a format apart from the equal one that leaves
// bold open, and the save patches the negation into the <dxf> afterwards.
#include "sheets/model/conditional_format.hpp"
#include "sheets/writer/library.hpp"

#include <optional>

namespace ondrel::sheets::writer {

// None when the format sets nothing (a border without any edge counts as absent).
std::optional<LibFormat> dxf_format_to_writer_format(const DxfFormat& format);

// What the save must patch into the rule's <dxf> besides what the library writes.
CfDxfPatch cf_dxf_patch(const DxfFormat& format);

}  // namespace ondrel::sheets::writer
