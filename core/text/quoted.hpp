#pragma once
// Names and texts inside error messages and debug forms are written between double quotes, so
// that a text with odd bytes still reads as one unambiguous token: a double quote or backslash
// inside gets a backslash (a Windows path shows each backslash doubled), tab, carriage return,
// line feed and NUL are written as \t, \r, \n and \0, the other C0 controls and DEL as \u{hex};
// every other byte, accented letters included, stays as it is.
#include <string>
#include <string_view>

namespace ondrel::text {

std::string quoted(std::string_view text);

}  // namespace ondrel::text
