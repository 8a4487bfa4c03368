#pragma once
// The document-wide settings of an opened package, read straight from its text next to the
// object-model reading: the column count of the body-level section, the page colour, a text
// watermark and its style, hyphenation, the even-and-odd headers switch and the read-only
// recommendation. None of these fails: a damaged or unusual package only loses the setting.
//
// An "exact" element match is the name followed by a blank, tab, CR, LF, form feed, "/", ">" or
// the end of the text, so "<w:evenAndOddHeadersX" is never "<w:evenAndOddHeaders".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "docs/model/document.hpp"

namespace ondrel::docs::sections {

// The first exact match of `name` at or after `from`.
std::optional<std::size_t> find_exact_element(std::string_view xml, std::string_view name, std::size_t from = 0);
// Whether the first exact match of `name` is on: absent when there is none; its start tag's
// w:val missing is on, exactly "0" or "false" is off, anything else on.
std::optional<bool> on_off_element_value(std::string_view xml, std::string_view name);

// "&amp;", "&quot;", "&lt;" and "&gt;" decoded in one pass (a decoded "&" starts nothing).
std::string decode_basic_entities(std::string_view text);
// Six hexadecimal digits in upper case; absent for any other text.
std::optional<std::string> hex_colour_upper(std::string_view text);

// The w:num of the first w:cols of the body-level section; 1 when anything is missing.
std::uint32_t read_column_count(std::string_view document_xml);
// The w:color of the first w:background, upper case; absent for none, empty or "auto".
std::optional<std::string> page_background_color(std::string_view document_xml);
// The string of the first text path of the first header part (archive order) that has one.
std::optional<std::string> read_watermark_text(std::string_view package);
// How the watermark's shape differs from the writer's template; absent when it does not.
std::optional<WatermarkStyle> parse_watermark_vml(std::string_view package);
// Absent when the settings name none of the three hyphenation elements.
std::optional<DocumentHyphenation> parse_hyphenation_settings(std::string_view settings_xml);
// w:recommended of the exact w:writeProtection element is "1", "on" or "true".
bool write_protection_recommended(std::string_view settings_xml);
bool even_and_odd_headers_on(std::string_view settings_xml);

// Fills protection, read_only_recommended, hyphenation, even_and_odd_headers, page_background,
// watermark and watermark_style, and columns (1 without a main part); `main_text` is the text of
// word/document.xml when the caller has it decoded already.
void read_document_settings(std::string_view package, const std::optional<std::string>& main_text,
                            Document& document);

}  // namespace ondrel::docs::sections
