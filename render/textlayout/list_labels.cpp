#include "render/textlayout/list_labels.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

namespace ondrel::render {
namespace {

constexpr std::uint8_t max_level = 8;

std::string roman(std::uint32_t n) {
    static constexpr std::pair<std::uint32_t, const char*> table[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string out;
    for (const auto& [value, text] : table) {
        while (n >= value) {
            out += text;
            n -= value;
        }
    }
    return out;
}

// The start of a level as a counter: a negative start counts as 0.
std::uint32_t start_of(const ListLevel& level) {
    return level.start < 0 ? 0u : static_cast<std::uint32_t>(level.start);
}

NumberFormat default_format(std::size_t level) {
    switch (level % 3) {
        case 0: return NumberFormat::Decimal;
        case 1: return NumberFormat::LowerLetter;
        default: return NumberFormat::LowerRoman;
    }
}

}  // namespace

std::string format_list_number(NumberFormat format, std::uint32_t n) {
    switch (format) {
        case NumberFormat::Decimal: return std::to_string(n);
        case NumberFormat::DecimalZero: {
            std::string text = n < 10 ? "0" : "";
            text += std::to_string(n);
            return text;
        }
        case NumberFormat::LowerLetter:
        case NumberFormat::UpperLetter: {
            if (n == 0) return "0";
            const std::uint32_t repeat = (n - 1) / 26 + 1;
            // A label this long is no label anyone reads; the number says the same in a few
            // characters instead of millions of letters.
            if (repeat > max_letter_label) return std::to_string(n);
            const char first = format == NumberFormat::LowerLetter ? 'a' : 'A';
            return std::string(repeat, static_cast<char>(first + (n - 1) % 26));
        }
        case NumberFormat::UpperRoman:
        case NumberFormat::LowerRoman: {
            if (n < 1 || n > 3999) return std::to_string(n);
            std::string text = roman(n);
            if (format == NumberFormat::LowerRoman) {
                std::transform(text.begin(), text.end(), text.begin(),
                               [](char c) { return static_cast<char>(c - 'A' + 'a'); });
            }
            return text;
        }
        case NumberFormat::Bullet:
        case NumberFormat::NoNumber: return {};
    }
    return std::to_string(n);
}

std::vector<std::uint32_t> advance_counters(NumberingState& state, std::string_view key,
                                            std::uint8_t level,
                                            const std::vector<ListLevel>& levels) {
    auto it = state.lists.find(std::string(key));
    if (it == state.lists.end()) it = state.lists.emplace(std::string(key), std::vector<std::uint32_t>{}).first;
    std::vector<std::uint32_t>& counters = it->second;
    const std::size_t l = std::min(level, max_level);
    if (l < counters.size()) {
        counters.resize(l + 1);
        if (counters[l] != std::numeric_limits<std::uint32_t>::max()) counters[l] += 1;
    } else {
        for (std::size_t k = counters.size(); k <= l; ++k) {
            counters.push_back(k < levels.size() ? start_of(levels[k]) : 1u);
        }
    }
    return {counters.begin(), counters.begin() + static_cast<std::ptrdiff_t>(l + 1)};
}

std::string expand_level_text(const std::vector<ListLevel>& levels, std::uint8_t level,
                              const std::vector<std::uint32_t>& numbers) {
    const std::size_t l = std::min(level, max_level);
    std::string fallback;
    if (l >= levels.size()) {
        fallback.push_back('%');
        fallback += std::to_string(l + 1);
        fallback.push_back(l % 3 == 1 ? ')' : '.');
    }
    const std::string_view templ = l < levels.size() ? std::string_view(levels[l].text) : fallback;
    std::string out;
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] != '%') {
            out.push_back(templ[i]);
            continue;
        }
        if (i + 1 < templ.size() && templ[i + 1] >= '1' && templ[i + 1] <= '9') {
            const std::size_t k = static_cast<std::size_t>(templ[i + 1] - '1');
            ++i;
            if (k <= l && k < numbers.size()) {
                const NumberFormat format = k < levels.size() ? levels[k].format : default_format(k);
                out += format_list_number(format, numbers[k]);
            }
            continue;
        }
        out.push_back('%');  // the next character is handled on its own
    }
    return out;
}

std::string list_label(NumberingState& state, std::string_view key, std::uint8_t level,
                       const std::vector<ListLevel>& levels) {
    return expand_level_text(levels, level, advance_counters(state, key, level, levels));
}

std::vector<ListLevel> bullet_levels(std::string_view text) {
    return std::vector<ListLevel>(9, ListLevel{std::string(text), 1, NumberFormat::Bullet});
}

}  // namespace ondrel::render
