// Reading order of a page: its lines, tables and images are cut recursively along empty corridors.
// A vertical corridor at least as wide as the threshold separates columns; a horizontal corridor
// separates bands, and even a narrow one splits off a band when one side holds columns (a
// full-width heading above two columns). Each final region gets a column id, in reading order:
// left before right, upper before lower.
//
// The recursion runs on an explicit stack of regions, the second half pushed before the first, so
// regions are visited in the same order as by recursion while no page can exhaust the thread's
// stack; the depth limit still bounds the work on a page cut into slivers.
#include <algorithm>
#include <limits>

#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

namespace {

struct Extents {
    float left, right, top, bottom;
};

struct ExtentsOf {
    Extents operator()(const TextLine& line) const { return {line.x0, line.x1, line.top, line.bottom}; }
    Extents operator()(const LayoutItem::Table& table) const {
        // The reconstruction never makes a frame without edges; should one come, it has no extent.
        constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
        const auto& columns = table.frame.column_edges;
        const auto& rows = table.frame.row_edges;
        if (columns.empty() || rows.empty()) return {kNone, kNone, kNone, kNone};
        return {columns.front(), columns.back(), rows.front(), rows.back()};
    }
    Extents operator()(const LayoutItem::Image& image) const {
        return {image.box.x0, image.box.x1, image.box.top, image.box.bottom};
    }
};

Extents extents(const LayoutItem& item) { return std::visit(ExtentsOf{}, item.value); }

std::vector<IntervalGap> gaps_of(const std::vector<LayoutItem>& items, std::span<const std::size_t> indices,
                                 bool horizontal) {
    std::vector<std::pair<float, float>> intervals;
    intervals.reserve(indices.size());
    for (const std::size_t index : indices) {
        const Extents e = extents(items.at(index));
        intervals.emplace_back(horizontal ? e.left : e.top, horizontal ? e.right : e.bottom);
    }
    return interval_gaps(std::move(intervals));
}

// The widest gap, the last among equals; only gaps at least `minimum` wide count.
std::optional<IntervalGap> widest_gap(const std::vector<IntervalGap>& gaps, float minimum) {
    std::optional<IntervalGap> best;
    for (const IntervalGap& gap : gaps) {
        const float width = gap.second - gap.first;
        if (!(width >= minimum)) continue;
        if (!best || width >= best->second - best->first) best = gap;
    }
    return best;
}

struct Region {
    std::vector<std::size_t> indices;
    unsigned depth = 0;
};

struct Split {
    std::vector<std::size_t> first, second;
};

// Items whose far edge (right or bottom) lies at or before the gap's middle go first.
Split split_at(const std::vector<LayoutItem>& items, const std::vector<std::size_t>& region, const IntervalGap& gap,
               bool horizontal) {
    const float mid = (gap.first + gap.second) * 0.5f;
    Split split;
    for (const std::size_t index : region) {
        const Extents e = extents(items.at(index));
        ((horizontal ? e.right : e.bottom) <= mid ? split.first : split.second).push_back(index);
    }
    return split;
}

void emit_leaf(const std::vector<std::size_t>& region, std::uint32_t& counter, std::vector<ColumnAssignment>& out) {
    for (const std::size_t index : region) out.emplace_back(index, counter);
    ++counter;
}

}  // namespace

std::vector<IntervalGap> interval_gaps(std::vector<std::pair<float, float>> intervals) {
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const auto& a, const auto& b) { return total_less(a.first, b.first); });
    constexpr float kLowest = std::numeric_limits<float>::lowest();
    float reach = kLowest;
    std::vector<IntervalGap> gaps;
    for (const auto& [start, end] : intervals) {
        if (reach > kLowest && reach < start) gaps.emplace_back(reach, start);
        reach = std::fmax(reach, end);
    }
    return gaps;
}

bool has_column_gap(const std::vector<LayoutItem>& items, std::span<const std::size_t> indices, float threshold) {
    for (const IntervalGap& gap : gaps_of(items, indices, true)) {
        if (gap.second - gap.first >= threshold) return true;
    }
    return false;
}

void segment_reading_order(const std::vector<LayoutItem>& items, std::vector<std::size_t> region, float threshold,
                           std::uint32_t& counter, std::vector<ColumnAssignment>& out, unsigned depth) {
    std::vector<Region> pending;
    pending.push_back({std::move(region), depth});
    auto push_halves = [&](Split& split, unsigned next_depth) {
        pending.push_back({std::move(split.second), next_depth});
        pending.push_back({std::move(split.first), next_depth});
    };
    while (!pending.empty()) {
        Region current = std::move(pending.back());
        pending.pop_back();
        std::vector<std::size_t>& indices = current.indices;
        if (current.depth >= MAX_SEGMENT_DEPTH || indices.size() < 2) {
            element_top_order(items, indices);
            emit_leaf(indices, counter, out);
            continue;
        }
        if (const auto gap = widest_gap(gaps_of(items, indices, true), threshold)) {
            Split split = split_at(items, indices, *gap, true);
            if (!split.first.empty() && !split.second.empty()) {
                push_halves(split, current.depth + 1);
                continue;
            }
        }
        if (const auto gap = widest_gap(gaps_of(items, indices, false), -std::numeric_limits<float>::infinity())) {
            Split split = split_at(items, indices, *gap, false);
            if (!split.first.empty() && !split.second.empty()) {
                // A corridor narrower than the threshold is line spacing, unless a side holds columns.
                if (threshold > gap->second - gap->first) {
                    element_reading_order(items, indices);
                    if (!has_column_gap(items, split.first, threshold) &&
                        !has_column_gap(items, split.second, threshold)) {
                        emit_leaf(indices, counter, out);
                        continue;
                    }
                }
                push_halves(split, current.depth + 1);
                continue;
            }
        }
        element_reading_order(items, indices);
        emit_leaf(indices, counter, out);
    }
}

}  // namespace ondrel::docs::pdf
