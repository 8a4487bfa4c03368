#pragma once
// The small tag scanner of the note and comment readers: a tag runs from '<' to the first '>'
// outside double quotes (single quotes do not count).
#include <cstddef>
#include <optional>
#include <string_view>

namespace ondrel::docs::notes {

inline bool is_tag_name_end(char c, bool allow_slash = true) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || (allow_slash && c == '/');
}

// One past the '>' that ends the tag starting at `lt`; none when the text ends first.
std::optional<std::size_t> quoted_tag_end(std::string_view xml, std::size_t lt);
// The tag's text, trailing '>' and white space removed, ends with '/'.
bool is_self_closing(std::string_view tag);
// The next start tag of `name` itself (followed by white space, '/' or '>') at or after `from`.
std::optional<std::size_t> find_start(std::string_view xml, std::string_view name, std::size_t from);
// The tag begins with `name` followed by white space, '>' or (when allowed) '/'.
bool tag_is(std::string_view tag, std::string_view name, bool allow_slash);
// The character data of each w:t of `content`, as written, concatenated; a w:t cut short ends it.
std::string w_t_text(std::string_view content);

}  // namespace ondrel::docs::notes
