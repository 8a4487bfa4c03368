#pragma once
// Which stretches of a text line floating objects leave free, and where an anchored (floating)
// object of a word-processor page lands. Text layouts lay a line's text only into the free
// stretches and push the line down until one is wide enough.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ondrel::render {

// A rectangle the lines of a paragraph keep clear of, in the paragraph's coordinates.
struct TextExclusion {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const TextExclusion&) const = default;
};

struct FreeSpan {
    double start = 0;
    double end = 0;

    bool operator==(const FreeSpan&) const = default;
};

// The free stretches of [left, right] in the band [top, bottom], left to right, each at least
// `min_width` wide. An obstacle that only touches the band does not block it. With no obstacle
// in the band the whole line is free, however narrow.
std::vector<FreeSpan> free_spans(double left, double right, double top, double bottom,
                                 std::span<const TextExclusion> obstacles, double min_width);

// Position rules of an anchored object, lengths in EMU. Frame codes: 1 the page; 2 and 3 the
// margin box across, from the anchoring paragraph down; 4 the left (top) margin band; 5 the right
// (bottom) margin band; others the margin box. Alignment codes: 0, 3 and 5 start; 2 and 4 end;
// others centre.
struct AnchoredObjectPosition {
    std::optional<std::int64_t> horizontal_offset;
    std::optional<std::int64_t> vertical_offset;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint8_t horizontal_alignment = 0;
    std::uint8_t vertical_alignment = 0;
    std::uint8_t horizontal_frame = 0;
    std::uint8_t vertical_frame = 0;
};

// The page in EMU, with the top of the paragraph holding the anchor, from the page's top.
struct PageFrame {
    std::int64_t page_width = 0;
    std::int64_t page_height = 0;
    std::int64_t left_margin = 0;
    std::int64_t right_margin = 0;
    std::int64_t top_margin = 0;
    std::int64_t bottom_margin = 0;
    std::int64_t paragraph_top = 0;
};

struct PlacedBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const PlacedBox&) const = default;
};

// The object's box in pixels from the page's top-left corner.
PlacedBox place_anchored_object(const AnchoredObjectPosition& object, const PageFrame& page,
                                double dpi);

}  // namespace ondrel::render
