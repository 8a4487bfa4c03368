#pragma once
// ASCII-only case folding and comparisons: formula names, booleans and criteria fold ASCII
// letters only, by design ("Á" and "á" stay different there).
#include "core/text/ascii.hpp"

#include <string>
#include <string_view>

namespace ondrel::sheets::detail {

using text::ascii_lower;
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

constexpr bool ascii_iequals(std::string_view a, std::string_view b) { return text::equals_ignoring_ascii_case(a, b); }

// Byte order after folding ASCII letters to lower case; a prefix sorts first.
constexpr int ascii_compare_ci(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(ascii_lower(a[i]));
        const auto y = static_cast<unsigned char>(ascii_lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline std::string ascii_upper_copy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_upper(c);
    return out;
}
inline std::string ascii_lower_copy(std::string_view s) { return text::ascii_lower(s); }

}  // namespace ondrel::sheets::detail
