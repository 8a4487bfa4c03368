#pragma once
// UTF-8 as the rest of the system stores text: validation, lossy repair of foreign bytes, encoding
// of one code point, code-point counts and trimming of Unicode White_Space. Texts handed to these
// functions other than is_valid_utf8 and to_utf8_lossy are expected to be valid UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace ondrel::text {

// Well-formed UTF-8 per the Unicode standard: no overlong forms, no surrogates, nothing above
// U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Copies valid sequences and replaces each maximal ill-formed subsequence with U+FFFD, as the
// Unicode standard recommends (so "\xF0\x9F\x98" becomes one replacement character, "\xFF\xFF" two).
std::string to_utf8_lossy(std::string_view bytes);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t c);

// Number of code points (not bytes, not grapheme clusters).
std::size_t count_code_points(std::string_view utf8);

// The code point that starts at byte `at` (which must be inside the text), moving `at` past it;
// an ill-formed sequence gives U+FFFD and moves past its maximal subpart.
char32_t next_code_point(std::string_view utf8, std::size_t& at);

// Unicode's White_Space property: tab to carriage return, space, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool is_white_space(char32_t c);

std::string_view trim(std::string_view utf8);
std::string_view trim_start(std::string_view utf8);
std::string_view trim_end(std::string_view utf8);

}  // namespace ondrel::text
