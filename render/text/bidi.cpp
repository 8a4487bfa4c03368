#include "render/text/bidi.hpp"

#include <algorithm>

#include "render/text/bidi_resolver.hpp"
#include "render/text/utf8_walk.hpp"

namespace ondrel::render {
namespace {

constexpr char32_t left_to_right_isolate = 0x2066;
constexpr char32_t right_to_left_isolate = 0x2067;
constexpr char32_t pop_directional_isolate = 0x2069;

bool is_right_to_left_or_bidi_control(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
           (c >= 0x1E800 && c <= 0x1EFFF);
}

bool has_right_to_left_characters(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {  // ASCII never needs bidi
            ++i;
            continue;
        }
        const CodePoint cp = decode_utf8_at(text, i);
        if (is_right_to_left_or_bidi_control(cp.value)) return true;
        i += cp.length;
    }
    return false;
}

}  // namespace

bool needs_bidi(std::span<const BidiRun> runs, DirectionSetting paragraph) {
    if (paragraph == DirectionSetting::Rtl) return true;
    for (const BidiRun& run : runs) {
        if (run.direction == DirectionSetting::Rtl) return true;
    }
    return std::any_of(runs.begin(), runs.end(),
                       [](const BidiRun& run) { return has_right_to_left_characters(run.text); });
}

std::optional<ParagraphLevels> paragraph_bidi_levels(std::span<const BidiRun> runs,
                                                     DirectionSetting paragraph) {
    if (paragraph != DirectionSetting::Rtl && !needs_bidi(runs, paragraph)) return std::nullopt;

    // The working string: every character with its byte length, isolates around runs that
    // carry their own direction (the marks have no bytes and get no level in the result).
    std::size_t total_bytes = 0;
    for (const BidiRun& run : runs) total_bytes += run.text.size();
    std::vector<bidi::BidiClass> classes;
    std::vector<bidi::Bracket> brackets;
    std::vector<std::uint8_t> byte_lengths;  // 0 for the isolate marks
    classes.reserve(total_bytes + 2 * runs.size());
    brackets.reserve(classes.capacity());
    byte_lengths.reserve(classes.capacity());
    bool any_bracket = false;
    const auto push = [&](char32_t c, std::uint8_t length) {
        classes.push_back(bidi::bidi_class(c));
        brackets.push_back(bidi::bracket_of(c));
        any_bracket = any_bracket || brackets.back().kind != bidi::Bracket::Kind::None;
        byte_lengths.push_back(length);
    };
    for (const BidiRun& run : runs) {
        if (run.direction != DirectionSetting::Absent) {
            push(run.direction == DirectionSetting::Rtl ? right_to_left_isolate
                                                        : left_to_right_isolate,
                 0);
        }
        for (std::size_t i = 0; i < run.text.size();) {
            const CodePoint cp = decode_utf8_at(run.text, i);
            push(cp.value, cp.length);
            i += cp.length;
        }
        if (run.direction != DirectionSetting::Absent) push(pop_directional_isolate, 0);
    }

    std::optional<std::uint8_t> given_level;
    if (paragraph == DirectionSetting::Rtl) given_level = 1;
    if (paragraph == DirectionSetting::Ltr) given_level = 0;
    const bidi::ResolvedLevels resolved = bidi::resolve_paragraph(
        classes, any_bracket ? std::span<const bidi::Bracket>(brackets)
                             : std::span<const bidi::Bracket>(),
        given_level);

    ParagraphLevels result;
    result.paragraph_level = resolved.paragraph_level;
    result.levels.reserve(total_bytes);
    bool any_odd = false;
    for (std::size_t k = 0; k < classes.size(); ++k) {
        const std::uint8_t level = resolved.levels[k];
        any_odd = any_odd || (level & 1) != 0;
        result.levels.insert(result.levels.end(), byte_lengths[k], level);
    }
    if (result.paragraph_level == 0 && !any_odd) return std::nullopt;
    return result;
}

std::vector<LevelSegment> split_by_level(const ParagraphLevels& levels, std::size_t base,
                                         std::string_view piece) {
    std::vector<LevelSegment> segments;
    for (std::size_t i = 0; i < piece.size();) {
        const std::size_t index = base + i;
        const std::uint8_t level =
            index < levels.levels.size() ? levels.levels[index] : levels.paragraph_level;
        if (segments.empty() || segments.back().level != level) {
            if (!segments.empty()) segments.back().end = i;
            segments.push_back({i, i, level});
        }
        i += decode_utf8_at(piece, i).length;
    }
    if (!segments.empty()) segments.back().end = piece.size();
    return segments;
}

std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels) {
    std::vector<std::size_t> order(levels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (levels.empty()) return order;
    std::vector<std::uint8_t> item_levels(levels.begin(), levels.end());
    for (auto& level : item_levels) {
        if (level > 126) level = 0;
    }
    const auto [lowest, highest] = std::minmax_element(item_levels.begin(), item_levels.end());
    if (*lowest == *highest && (*lowest & 1) == 0) return order;
    const std::uint8_t lowest_odd = static_cast<std::uint8_t>(*lowest | 1);
    for (int level = *highest; level >= lowest_odd; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (item_levels[i] < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < order.size() && item_levels[end] >= level) ++end;
            std::reverse(order.begin() + i, order.begin() + end);
            std::reverse(item_levels.begin() + i, item_levels.begin() + end);
            i = end;
        }
    }
    return order;
}

}  // namespace ondrel::render
