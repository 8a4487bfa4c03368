#pragma once
// Names and texts inside error messages and debug forms are written between double quotes, so
// that a text with odd bytes still reads as one unambiguous token: a double quote or backslash
// inside gets a backslash (a Windows path shows each backslash doubled), tab, carriage return,
// line feed and NUL are written as \t, \r, \n and \0. Every other character that does not show
// as itself is written as \u{hex}: controls (C0, DEL and C1), format characters such as the
// bidirectional overrides that could make a name read backwards, separators other than the
// plain space, surrogates, private-use and unassigned code points, and combining marks, which
// would otherwise fuse with the quote or backslash before them. Printable characters, accented
// letters included, stay as they are; bytes that are not valid UTF-8 are copied unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace ondrel::text {

std::string quoted(std::string_view text);

// An outside text echoed inside a message: quoted as above, and cut after `max_code_points`
// characters with "…", so that a hostile argument of megabytes does not come back whole.
std::string quoted_excerpt(std::string_view text, std::size_t max_code_points = 200);

// A whole message that may carry outside text, made safe to show: bidirectional controls
// (embeddings, overrides, isolates and marks, which could make the text read backwards) are
// written as \u{hex}, and the text is cut after `max_code_points` characters with "…". Anything
// else, line breaks and combining marks included, stays as it is.
std::string bounded_message(std::string_view text, std::size_t max_code_points);

// Whether a code point shows as itself inside a quoted text, by the rule above.
bool shows_as_itself(char32_t code_point);

}  // namespace ondrel::text
