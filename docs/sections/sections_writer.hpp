#pragma once
// Sections of the model written back as <w:sectPr> text. The writer patches rather than
// rebuilds: when the section's own XML was kept from the opened file, only the children whose
// model values differ from that text are replaced, inserted (in schema order) or removed, and
// everything else (references, page numbering, grid, unknown attributes, a tracked change) keeps
// its bytes; a section equal to its text comes back byte for byte. Nothing here fails.
#include <optional>
#include <string>
#include <string_view>

#include "docs/model/document.hpp"

namespace ondrel::docs::sections {

// A complete <w:sectPr ...>...</w:sectPr>, or the existing text unchanged when it cannot be split.
std::string section_properties_xml(std::optional<std::string_view> existing, const SectionProperties& model);

// <w:pgSz .../>: the kept start tag unchanged while it still matches the model.
std::string page_size_xml(const SectionProperties& model);
// <w:pgMar .../> with all seven margins: the kept start tag unchanged while it still matches.
std::string page_margins_xml(const SectionProperties& model);
std::string columns_xml(const ColumnsLayout& layout);
// Empty when no edge is set.
std::string page_borders_xml(const PageBorders& borders);
std::string page_border_edge_xml(std::string_view name, const PageBorderEdge& edge);
std::string line_numbering_xml(const LineNumbering& numbering);

}  // namespace ondrel::docs::sections
