#pragma once
// What one character of a comment offset is on WordprocessingML run XML, read as text without an
// XML parser: a Unicode scalar value or an entity counts 1, the writer's markers count nothing,
// an inline-drawing marker or inline drawing counts 1. Opening and saving measure alike, so an
// offset taken on open lands on the same character on save.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::docs::writer {

struct TextUnit {
    std::size_t bytes = 1;  // at least 1, ending on a character boundary
    std::size_t chars = 0;  // 0 or 1
    bool operator==(const TextUnit&) const = default;
};

// "__TABSTOP:", "__PSHD:", "__RSHD:", "__RPRX:" or "__DROPCAP:", digits, "__".
std::optional<std::size_t> writer_marker_len(std::string_view text);
// "__IDRW:", digits, "__".
std::optional<std::size_t> inline_drawing_marker_len(std::string_view text);
// The item at the start of raw text-element content (which must not be empty).
TextUnit measure_text_unit(std::string_view content);
// Model characters of a text element's raw content.
std::size_t text_element_chars(std::string_view content);
// Model characters of a piece of paragraph or run XML.
std::size_t visible_char_count(std::string_view xml);
// The five XML special characters as entities; an existing entity is escaped again.
std::string escape_xml_entities(std::string_view text);

// The ">" that ends the tag opened at `lt`, double quotes tracked; none when the text ends first.
std::optional<std::size_t> comment_tag_end(std::string_view xml, std::size_t lt);
// Trailing ">", then trailing white space removed, the tag ends with "/".
bool tag_self_closing(std::string_view tag);
// "<w:t" followed by white space or ">" (a w:tab or a w:tbl is no text element).
bool is_text_start_tag(std::string_view tag);

}  // namespace ondrel::docs::writer
