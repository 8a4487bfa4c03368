#pragma once
// What each marker paragraph of the base package stands for: the kept XML of a raw block, the
// paragraph of an injected chart, a section break's <w:sectPr> (patched to the model's section
// when the breaks and the model's sections agree in number) or a table of contents or figures
// as a field marked dirty, so the word processor that opens the file refreshes it.
#include <optional>
#include <string>
#include <vector>

#include "docs/model/document.hpp"
#include "docs/preservation/xml_preservation.hpp"

namespace ondrel::docs::passes {

inline constexpr std::string_view kChartMarker = "__ONDREL_CHART__";

bool is_chart_placeholder(const RawXml& raw);

// True when the markers hold at least one section break and exactly one fewer than the model's
// sections.
bool section_breaks_agree(const std::vector<const Block*>& markers, const Document& document);

// One replacement per marker block, numbered from 0. `chart_paragraphs` holds one entry per chart
// placeholder in order (a placeholder whose chart was not made has an empty entry); missing or
// empty entries give "<w:p/>".
std::vector<preservation::MarkerBlock> marker_replacements(const std::vector<const Block*>& markers,
                                                           const std::vector<std::optional<std::string>>& chart_paragraphs,
                                                           const Document& document);

std::string toc_field_xml(const std::vector<TocEntry>& entries);
std::string table_of_figures_field_xml(std::string_view label, const std::vector<TofEntry>& entries);

}  // namespace ondrel::docs::passes
