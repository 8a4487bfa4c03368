#pragma once
// Wildcard patterns: "*" any run of characters (none included), "?" exactly one. Matching runs
// in time proportional to pattern length times text length whatever the pattern (one remembered
// back-track point instead of trying every split at every "*").
#include <span>
#include <string_view>
#include <vector>

namespace ondrel::sheets::formula {

inline constexpr char32_t kAnyRun = 0x110000;  // "*"
inline constexpr char32_t kAnyOne = 0x110001;  // "?"

// The characters of a text after full Unicode lower-case mapping.
std::vector<char32_t> lower_chars(std::string_view text);

// Lookup patterns: "~" makes the next character literal ("~*", "~?", "~~"); a final "~" is
// dropped.
std::vector<char32_t> compile_pattern(std::string_view pattern);
// The items match a prefix of the text ("ab" matches "abc").
bool pattern_prefix_match(std::span<const char32_t> text, std::span<const char32_t> items);

// Criteria patterns: no escape character; both sides compared after lower-case mapping; the
// whole text must match.
bool wildcard_match(std::string_view pattern, std::string_view text);
// The same with the pattern already lower-cased and its wildcards turned into items.
bool wildcard_match_items(std::span<const char32_t> items, std::string_view text);

}  // namespace ondrel::sheets::formula
