#pragma once
// Copies of preserved package parts for a sheet copied since the open: the copy's drawing becomes
// a part of its own, and so do the charts and drawings that it links, so that editing the copy's
// charts never changes the source's. Pictures, embeddings and external targets stay shared.
#include "sheets/model/preserved.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::xml_postprocess {

// Stores a copy of the part under the lowest free number of its name ("xl/drawings/drawing1.xml"
// gives "xl/drawings/drawing2.xml" when that is free), with its content-type override and its
// relationships part; chart and drawing parts the relationships reach are copied in turn down to
// depth 3 and the copied relationships point at the copies. None when the part is not kept.
std::optional<std::string> duplicate_preserved_part(PreservedParts& parts, std::string_view path, std::uint8_t depth);

}  // namespace ondrel::sheets::xml_postprocess
