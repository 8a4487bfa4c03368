#pragma once
// Paragraph borders, paragraph and run shading in their WordprocessingML text form, both ways:
// the readers the open scans use on a w:pBdr side or a w:shd, the writers that give the elements
// back, and the save stage that puts them (with a paragraph's raw property extras) where the base
// writer left "__PSHD:n__" marker runs and "__RSHD:n__" run markers. Values are neither escaped
// nor decoded, so whatever a file held is written back as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/model/formatting.hpp"
#include "docs/writer/writer_state.hpp"

namespace ondrel::docs::passes {

// The side's start tag ("<w:" + side, no boundary test) read into border properties.
std::optional<BorderProperties> parse_border_element(std::string_view xml, std::string_view side);
// "true", "on" or "1" in any ASCII case.
bool attr_flag(std::string_view tag, std::string_view name);
std::optional<Shading> parse_shading_element(std::string_view xml);
// The w:shd inside the run's w:rPr.
std::optional<Shading> run_shading_in_rpr(std::string_view run);

std::string border_side_xml(std::string_view side, const BorderProperties& border);
// Empty when no side is set.
std::string paragraph_borders_xml(const ParagraphBorders& borders);
std::string shading_xml(const Shading& shading);

std::string replace_shading_markers(std::string_view xml, const std::vector<writer::ParagraphPropertyEntry>& paragraphs,
                                    const std::vector<Shading>& runs);
// Over the main part and the header and footer parts; the input package when both lists are
// empty or no marker changed a part.
Result<std::string, std::string> borders_shading_pass(std::string_view package,
                                                      const std::vector<writer::ParagraphPropertyEntry>& paragraphs,
                                                      const std::vector<Shading>& runs);

}  // namespace ondrel::docs::passes
