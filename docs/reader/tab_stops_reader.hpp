#pragma once
// Paragraph tab stops read from the raw main part: the structured read does not give them. Each
// body-class paragraph whose own w:pPr holds w:tabs gives its stops, placed on the paragraph
// block of the same ordinal (a heading keeps its w:tabs among its raw property extras instead).
#include <cstdint>
#include <utility>
#include <vector>

#include "docs/model/block.hpp"
#include "docs/reader/raw_paragraph_walk.hpp"

namespace ondrel::docs::reader {

using ScannedTabStops = std::vector<std::pair<std::uint64_t, std::vector<TabStop>>>;

// The w:tab elements of one w:pPr content, in order: w:val (left and right kept as aliases),
// w:pos (negative positions at 0) and w:leader.
std::vector<TabStop> read_tab_stops(std::string_view ppr_xml);
ScannedTabStops parse_tab_stops(const RawParagraphIndex& index);
void apply_scanned_tab_stops(std::vector<Block>& blocks, const ScannedTabStops& found);

}  // namespace ondrel::docs::reader
