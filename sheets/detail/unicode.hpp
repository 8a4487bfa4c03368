#pragma once
// Code-point iteration and case mapping with an ASCII fast path: formula names, sheet names and
// criteria are nearly always ASCII, and these run once per token or per compared cell.
#include "core/text/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ondrel::sheets::detail {

// Full Unicode case mapping (core/text); ASCII-only text is mapped in place without ICU.
std::string lower_full(std::string_view text);
std::string upper_full(std::string_view text);
bool is_ascii(std::string_view text);

// Character classes of the Unicode Character Database (through ICU).
bool is_alphabetic(char32_t cp);  // the Alphabetic property
bool is_numeric(char32_t cp);     // general categories Nd, Nl and No
bool is_lowercase(char32_t cp);   // the Lowercase property

// Decodes one code point at `pos` (advancing it); an ill-formed byte yields U+FFFD and advances
// by one.
char32_t next_code_point(std::string_view text, std::size_t& pos);
using text::append_utf8;
// The byte offset just after the first `count` code points (the size when there are fewer).
std::size_t code_point_offset(std::string_view text, std::uint64_t count);

}  // namespace ondrel::sheets::detail
