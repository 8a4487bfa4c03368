#pragma once
// Which stretches of a text line floating objects leave free. Text layouts lay a line's text only
// into those stretches and push the line down until one is wide enough.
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

}  // namespace ondrel::render
