#include "sheets/formula/wildcard.hpp"

#include "sheets/detail/unicode.hpp"

namespace ondrel::sheets::formula {
namespace {

std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(detail::next_code_point(text, i));
    return out;
}

// Greedy matching with a single back-track point: the last "*" and the text position it took.
// `open_end` lets the pattern end before the text does (a prefix match).
bool match(std::span<const char32_t> text, std::span<const char32_t> items, bool open_end) {
    std::size_t g = 0;
    std::size_t i = 0;
    std::size_t star = SIZE_MAX;
    std::size_t star_text = 0;
    while (i < text.size()) {
        if (g < items.size() && items[g] == kAnyRun) {
            star = g;
            star_text = i;
            ++g;
        } else if (g < items.size() && (items[g] == kAnyOne || items[g] == text[i])) {
            ++g;
            ++i;
        } else if (open_end && g == items.size()) {
            return true;
        } else if (star == SIZE_MAX) {
            return false;
        } else {
            g = star + 1;
            i = ++star_text;
        }
    }
    while (g < items.size() && items[g] == kAnyRun) ++g;
    return g == items.size();
}

}  // namespace

std::vector<char32_t> lower_chars(std::string_view text) { return decode(detail::lower_full(text)); }

std::vector<char32_t> compile_pattern(std::string_view pattern) {
    std::vector<char32_t> items;
    const std::vector<char32_t> chars = decode(pattern);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'*') {
            items.push_back(kAnyRun);
        } else if (c == U'?') {
            items.push_back(kAnyOne);
        } else if (c == U'~') {
            if (i + 1 < chars.size()) items.push_back(chars[++i]);
        } else {
            items.push_back(c);
        }
    }
    return items;
}

bool pattern_prefix_match(std::span<const char32_t> text, std::span<const char32_t> items) {
    return match(text, items, true);
}

bool wildcard_match(std::string_view pattern, std::string_view text) {
    std::vector<char32_t> items = lower_chars(pattern);
    for (char32_t& c : items) {
        if (c == U'*') {
            c = kAnyRun;
        } else if (c == U'?') {
            c = kAnyOne;
        }
    }
    return match(lower_chars(text), items, false);
}

bool wildcard_match_items(std::span<const char32_t> items, std::string_view text) {
    return match(lower_chars(text), items, false);
}

}  // namespace ondrel::sheets::formula
