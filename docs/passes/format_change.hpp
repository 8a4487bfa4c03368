#pragma once
// Tracked formatting changes (w:pPrChange, w:rPrChange) carried from open to save. The model has
// no place for them, so the reader captures each with its position (the body paragraph's number
// and the run's number inside it) and the save puts its XML back into the paragraph or run at the
// same position of the newly written main part. Both directions number alike: body paragraphs
// outside tables, top level only, and every run of a paragraph, wrappers included.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::passes {

// The value of the attribute (double quotes, else single) up to its closing quote or the end.
std::optional<std::string> change_attr_value(std::string_view tag, std::string_view name);
// The change element starting at `start`; none without the end of its start tag or its closing
// tag.
std::optional<std::string_view> extract_change_element(std::string_view text, std::size_t start,
                                                        std::string_view name);
// Author and date read from the start tag, which is rebuilt without the attributes of foreign
// namespaces (they would need declarations the saved part may not have).
FormatChangeAnchor build_format_change_anchor(std::uint64_t paragraph, std::optional<std::uint64_t> run,
                                              std::string_view element);
// The paragraph's change (only before its first run), then one per run that holds one.
void scan_run_format_changes(std::vector<FormatChangeAnchor>& anchors, std::uint64_t paragraph,
                             std::string_view paragraph_text);
// Every numbered paragraph of the main part's body handed to scan_run_format_changes.
std::vector<FormatChangeAnchor> scan_format_changes(std::string_view document_xml);

// The change as the last child of the element's `property` (w:pPr or w:rPr); a self-closing
// property element, or a missing one, is opened and closed around it, and so is a self-closing
// parent.
std::string insert_into_properties(std::string_view element, std::string_view change, std::string_view property,
                                   std::string_view parent);
std::string reinject_format_changes(std::string_view document_xml, const std::vector<FormatChangeAnchor>& anchors);
// The input package when there are no anchors or the main part did not change.
Result<std::string, std::string> format_changes_pass(std::string_view package,
                                                     const std::vector<FormatChangeAnchor>& anchors);

}  // namespace ondrel::docs::passes
