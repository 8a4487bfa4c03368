#pragma once
// The raw scans of a story part run after its blocks are built, each followed by its fix-up, in
// the order the reader relies on: borders and shading first, then the property extras (cell,
// body, list), so a later record never loses to an earlier one.
#include <string_view>
#include <vector>

#include "docs/model/document.hpp"

namespace ondrel::docs::reader {

// The main part: drop caps, borders and shading, run shading, cell shading and extras, body and
// list extras, tab stops.
void apply_main_part_scans(std::vector<Block>& blocks, std::string_view document_xml);
// A header or footer part: body run shading, then cell run shading and cell extras.
void apply_header_footer_scans(std::vector<Block>& blocks, std::string_view part_xml);

}  // namespace ondrel::docs::reader
