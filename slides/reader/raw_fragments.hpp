#pragma once
// Plain string operations on raw XML the model keeps: cutting an element out by local name,
// finding the element around a position, and trimming kept run-property text. No parser: the
// text was written by the reader's own re-serialisation or comes verbatim from the part.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ondrel::slides {

// The first element with that local name, from its "<" through its end tag (nesting of the same
// name is not counted) or through "/>" when it is empty without attributes.
std::optional<std::string> extract_element_xml(std::string_view text, std::string_view local_name);
// [start, end) of the last element with that local name whose start tag begins before `position`.
std::optional<std::pair<std::size_t, std::size_t>> find_enclosing_element(std::string_view text,
                                                                          std::size_t position,
                                                                          std::string_view local_name);
// The text of the element around every occurrence of the element name `name` (an element, not
// a comment, end tag or attribute text): the enclosing element of the first name in `enclosing`
// that has one. A range inside one already taken is skipped, so a block holding the name twice
// is listed once. Document order.
std::vector<std::string> collect_enclosing_elements(std::string_view text, std::string_view name,
                                                    std::initializer_list<std::string_view> enclosing);
// Whether a raw element has attributes or child elements.
bool element_has_content(std::string_view element);
// An endParaRPr holding a relationship reference (" r:") cut to its start tag, closed with "/>".
std::string end_para_rpr_text(std::string_view element);

struct HighlightSplit {
    std::string rest;                      // the text without its a:highlight element
    std::optional<std::string> highlight;  // the val of the colour inside it
};
// Splits a run's raw property children into the rest and the highlight colour.
HighlightSplit split_highlight(std::string_view rpr_children);

}  // namespace ondrel::slides
