#pragma once
// An HTML page as a new document: paragraphs, headings h1 to h6, bullet and numbered lists (nested
// lists one level deeper), tables, and runs with bold, italic, underline and link target. The page
// is parsed as HTML5; text outside the recognised blocks becomes paragraphs of its own.
#include <string>
#include <string_view>

#include "docs/model/document.hpp"

namespace ondrel::docs::convert {

// Never fails: malformed markup gives whatever text can be read.
Document html_to_document(std::string_view html);

// Elements nested deeper than this lose their tags (not their text) before parsing, which keeps
// the parser's time and memory linear on hostile nesting.
inline constexpr std::size_t kHtmlMaxNesting = 512;

// The page with the start and end tags of elements nested deeper than `max_depth` removed.
std::string flatten_deep_html(std::string_view html, std::size_t max_depth);

}  // namespace ondrel::docs::convert
