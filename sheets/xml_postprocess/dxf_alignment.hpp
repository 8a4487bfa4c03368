#pragma once
// What the library leaves out of a conditional format's differential format: its alignment, and a
// bold or italic that the format switches off explicitly. The writer recorded, for each rule's
// format, the index of the <dxf> the library gave it; this pass patches exactly those elements and
// reports in the fidelity report what it could not patch. No <dxf> is added or removed.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"
#include "sheets/writer/library.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// & < > " as entities, in that order.
std::string escape_attr_value(std::string_view text);

// Whether the dxf text after its <font> (up to the first </font>, or the end) holds `tag`; false
// without a <font>.
bool font_section_has_tag(std::string_view dxf, std::optional<std::size_t> font, std::string_view tag);

// One <dxf> element with the patch applied.
std::string patch_dxf(std::string_view dxf, const writer::CfDxfPatch& patch);

std::expected<void, PostProcessError> inject_dxf_alignment(writer::PackageEntries& entries,
                                                           const writer::LibraryPatches& patches);

}  // namespace ondrel::sheets::xml_postprocess
