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

}  // namespace ondrel::render
