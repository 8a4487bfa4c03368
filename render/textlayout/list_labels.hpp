#pragma once
// Labels of numbered and bulleted list items: per-list counters, level templates with %1 to %9
// placeholders, and the number formats.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondrel::render {

enum class NumberFormat : std::uint8_t {
    Decimal = 0,
    DecimalZero = 1,
    LowerLetter = 2,
    UpperLetter = 3,
    LowerRoman = 4,
    UpperRoman = 5,
    Bullet = 6,
    NoNumber = 7,
};

struct ListLevel {
    std::string text;  // label template
    std::int32_t start = 1;
    NumberFormat format = NumberFormat::Decimal;

    bool operator==(const ListLevel&) const = default;
};

// Counters of every list met so far, by the caller's list key; one counter per open level.
struct NumberingState {
    std::unordered_map<std::string, std::vector<std::uint32_t>> lists;
};

// Letter labels longer than this are written in decimal instead.
inline constexpr std::uint32_t max_letter_label = 64;

std::string format_list_number(NumberFormat format, std::uint32_t n);

// Advances the list's counters for an item at `level` (capped at 8) and returns the numbers of
// levels 0 to that level.
std::vector<std::uint32_t> advance_counters(NumberingState& state, std::string_view key,
                                            std::uint8_t level,
                                            const std::vector<ListLevel>& levels);

std::string expand_level_text(const std::vector<ListLevel>& levels, std::uint8_t level,
                              const std::vector<std::uint32_t>& numbers);

std::string list_label(NumberingState& state, std::string_view key, std::uint8_t level,
                       const std::vector<ListLevel>& levels);

// Nine levels with `text` as their label, start 1 and the bullet format.
std::vector<ListLevel> bullet_levels(std::string_view text);

}  // namespace ondrel::render
