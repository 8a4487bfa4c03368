#pragma once
// Small Unicode helpers the spreadsheet code needs on hot and cold paths alike: White_Space
// trimming and full lower-case mapping (through ICU, so "İ" and final sigma behave).
#include <string>
#include <string_view>

namespace ondrel::sheets::detail {

// Unicode White_Space: tab to carriage return, blank, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_white_space(char32_t cp);
std::string_view trim_white_space(std::string_view text);

// Full Unicode case mapping; ASCII-only text takes a fast path. Invalid UTF-8 sequences come
// out as U+FFFD.
std::string lower_full(std::string_view text);
std::string upper_full(std::string_view text);

// Decodes one code point at `pos` (advancing it); invalid sequences yield U+FFFD and advance by
// one byte.
char32_t next_code_point(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t cp);

}  // namespace ondrel::sheets::detail
