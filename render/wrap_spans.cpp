#include "render/wrap_spans.hpp"

#include <algorithm>

namespace ondrel::render {

std::vector<FreeSpan> free_spans(double left, double right, double top, double bottom,
                                 std::span<const TextExclusion> obstacles, double min_width) {
    std::vector<FreeSpan> blocked;
    for (const TextExclusion& o : obstacles) {
        if (!(bottom > o.y && top < o.y + o.height)) continue;
        const double start = std::max(o.x, left);
        const double end = std::min(o.x + o.width, right);
        if (end > start) blocked.push_back({start, end});
    }
    if (blocked.empty()) return {{left, right}};
    std::stable_sort(blocked.begin(), blocked.end(),
                     [](const FreeSpan& a, const FreeSpan& b) { return a.start < b.start; });
    std::vector<FreeSpan> merged;
    for (const FreeSpan& b : blocked) {
        if (!merged.empty() && !(b.start > merged.back().end)) {
            merged.back().end = std::max(merged.back().end, b.end);
        } else {
            merged.push_back(b);
        }
    }
    std::vector<FreeSpan> free;
    double cursor = left;
    for (const FreeSpan& m : merged) {
        if (m.start - cursor >= min_width) free.push_back({cursor, m.start});
        cursor = std::max(cursor, m.end);
    }
    if (right - cursor >= min_width) free.push_back({cursor, right});
    return free;
}

namespace {

// EMU sums are taken in 128 bits: offsets and sizes come from documents and may be anything.
using Wide = __int128;

struct Frame {
    Wide start;
    Wide end;
};

Frame horizontal_frame(std::uint8_t code, const PageFrame& p) {
    switch (code) {
        case 1: return {0, p.page_width};
        case 4: return {0, p.left_margin};
        case 5: return {Wide(p.page_width) - p.right_margin, p.page_width};
        default: return {p.left_margin, Wide(p.page_width) - p.right_margin};
    }
}

Frame vertical_frame(std::uint8_t code, const PageFrame& p) {
    switch (code) {
        case 1: return {0, p.page_height};
        case 2:
        case 3: return {p.paragraph_top, p.page_height};
        case 4: return {0, p.top_margin};
        case 5: return {Wide(p.page_height) - p.bottom_margin, p.page_height};
        default: return {p.top_margin, Wide(p.page_height) - p.bottom_margin};
    }
}

Wide position(const Frame& frame, const std::optional<std::int64_t>& offset,
              std::uint8_t alignment, std::int64_t size) {
    if (offset) return frame.start + *offset;
    switch (alignment) {
        case 0:
        case 3:
        case 5: return frame.start;
        case 2:
        case 4: return frame.end - size;
        default: return frame.start + (frame.end - frame.start - size) / 2;  // truncates toward 0
    }
}

}  // namespace

PlacedBox place_anchored_object(const AnchoredObjectPosition& object, const PageFrame& page,
                                double dpi) {
    const double emu_per_px = 914400.0 / dpi;
    const Wide x = position(horizontal_frame(object.horizontal_frame, page),
                            object.horizontal_offset, object.horizontal_alignment, object.width);
    const Wide y = position(vertical_frame(object.vertical_frame, page), object.vertical_offset,
                            object.vertical_alignment, object.height);
    return {static_cast<double>(x) / emu_per_px, static_cast<double>(y) / emu_per_px,
            static_cast<double>(object.width) / emu_per_px,
            static_cast<double>(object.height) / emu_per_px};
}

}  // namespace ondrel::render
