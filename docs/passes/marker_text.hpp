#pragma once
// What the marker stages share: finding a "__NAME:n__" marker the base writer left, cutting the
// run that holds it, walking the paragraphs and runs of a part the way the writer wrote them,
// and putting new children into a paragraph's or run's property element. Plain byte searches,
// never a parse; nothing here fails.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace ondrel::docs::passes {

struct MarkerAt {
    std::size_t start = 0;  // the marker's opening
    std::size_t end = 0;    // just past its closing "__"
    std::optional<std::uint64_t> number;  // none when the text between is no unsigned decimal
};

// The first `opening` of the text and the first "__" after it; none without both.
std::optional<MarkerAt> find_marker(std::string_view text, std::string_view opening);
// The text without the run that holds the first `opening` (the nearest "<w:r" followed by a
// space or ">" before it, through the first "</w:r>" after it); without such a run, without the
// marker text alone; unchanged without a whole marker.
std::string strip_marker_run(std::string_view text, std::string_view opening);

// Hands each paragraph ("<w:p" followed by white space or ">", through the first "</w:p>", no
// nesting) to `rewrite`, copying the text between them.
std::string rewrite_paragraph_segments(std::string_view text,
                                       const std::function<std::string(std::string_view)>& rewrite);
// The same over runs ("<w:r" followed by ">" or a space, or ending the text, through the first
// "</w:r>").
std::string rewrite_run_segments(std::string_view text, const std::function<std::string(std::string_view)>& rewrite);

// `children` as the first children of the first <`property` in the element (a self-closing one
// is opened and closed around them); without one, a new property element right after the
// element's start tag ("<`parent`" up to its ">"); unchanged when neither is found.
std::string insert_first_children(std::string_view element, std::string_view property, std::string_view parent,
                                  std::string_view children);

// The first '>' from `lt` that stands outside a quoted attribute value (either quote).
std::optional<std::size_t> tag_end_outside_quotes(std::string_view xml, std::size_t lt);
// Just past the end of the `name` element whose start tag is at `lt`, nested elements of that
// name counted; none when its start tag or a nested one has no '>' or no closing tag matches.
std::optional<std::size_t> nested_element_end(std::string_view xml, std::size_t lt, std::string_view name);

struct TopLevelElement {
    std::string_view name;
    std::string_view xml;
};
// The elements directly in a fragment, in order (nested ones of the same name counted); other
// bytes are passed over.
std::vector<TopLevelElement> top_level_elements(std::string_view fragment);

// The package with word/document.xml rewritten by `transform` (the input when the text comes
// back unchanged); a ZIP failure gives its message after `error_prefix`.
Result<std::string, std::string> rewrite_main_part(std::string_view package,
                                                   const std::function<std::string(std::string_view)>& transform,
                                                   std::string_view error_prefix = "falha de zip writer/reader: ");
// The same over every part the writer leaves markers in: the main part, and the headers and
// footers, whose paragraphs it writes the same way and whose markers number into the same
// tables (a marker left there would show as text in the saved document).
Result<std::string, std::string> rewrite_marker_parts(std::string_view package,
                                                      const std::function<std::string(std::string_view)>& transform,
                                                      std::string_view error_prefix = "falha de zip writer/reader: ");

}  // namespace ondrel::docs::passes
