#pragma once
// Paragraph tab stops written back: the base writer leaves a "__TABSTOP:n__" marker run in each
// paragraph with tab stops; this stage turns it into a w:tabs element, the first child of the
// paragraph's w:pPr (the paragraph-property order stage puts it in its schema place later).
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/model/formatting.hpp"

namespace ondrel::docs::passes {

// "<w:tabs>" and one w:tab per stop, in list order; empty for an empty list.
std::string tab_stops_xml(const std::vector<TabStop>& stops);
std::string replace_tab_stop_markers(std::string_view xml, const std::vector<std::vector<TabStop>>& entries);
// Over the main part and the header and footer parts; the input package when the list is empty
// or no marker changed a part.
Result<std::string, std::string> apply_tab_stop_markers(std::string_view package,
                                                        const std::vector<std::vector<TabStop>>& entries);

}  // namespace ondrel::docs::passes
