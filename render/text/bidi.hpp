#pragma once
// Bidirectional levels of a render paragraph and the visual order of a line's items. The
// paragraph layout cuts runs where the level changes, shapes each piece in its own direction
// and finally puts the pieces of each line into visual order. Levels are kept per UTF-8 byte so
// that callers index them with the byte offsets they already have.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ondrel::render {

// The render input's optional rtl flag, as one byte.
enum class DirectionSetting : std::uint8_t { Ltr = 0, Rtl = 1, Absent = 2 };

inline DirectionSetting direction_setting(const std::optional<bool>& rtl) {
    if (!rtl.has_value()) return DirectionSetting::Absent;
    return *rtl ? DirectionSetting::Rtl : DirectionSetting::Ltr;
}

struct BidiRun {
    std::string_view text;
    DirectionSetting direction = DirectionSetting::Absent;
};

struct ParagraphLevels {
    // One level per UTF-8 byte of the runs' texts laid end to end; even is left-to-right.
    std::vector<std::uint8_t> levels;
    std::uint8_t paragraph_level = 0;

    bool operator==(const ParagraphLevels&) const = default;
};

struct LevelSegment {
    std::uint64_t start = 0;  // byte offsets relative to the split piece
    std::uint64_t end = 0;
    std::uint8_t level = 0;

    bool operator==(const LevelSegment&) const = default;
};

// Cheap test that lets all-left-to-right paragraphs skip the algorithm.
bool needs_bidi(std::span<const BidiRun> runs, DirectionSetting paragraph);

// Absent when the paragraph needs no bidi or would resolve entirely left-to-right at level 0.
// Runs with their own direction are wrapped in isolates, so only runs without one decide an
// automatic paragraph level.
std::optional<ParagraphLevels> paragraph_bidi_levels(std::span<const BidiRun> runs,
                                                     DirectionSetting paragraph);

// The maximal same-level stretches of a piece of one run; `base` is the piece's byte offset in
// the paragraph's concatenated text.
std::vector<LevelSegment> split_by_level(const ParagraphLevels& levels, std::size_t base,
                                         std::string_view piece);

// Visual (left-to-right display) order of a line's items from their levels (rule L2).
std::vector<std::size_t> visual_order(std::span<const std::uint8_t> levels);

}  // namespace ondrel::render
