#pragma once
// Case folding of A to Z only, for names that file formats and protocols compare without regard
// to case (extensions, header names, attribute values, font families): full Unicode mapping
// would be wrong there, and these names are ASCII in practice. Other bytes stay as they are.
#include <algorithm>
#include <string>
#include <string_view>

namespace ondrel::text {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace ondrel::text
