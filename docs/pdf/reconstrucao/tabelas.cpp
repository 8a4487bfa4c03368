// Ruled tables: the page's straight lines grouped by touch into lattices, each lattice with enough
// rules in both directions a table frame, and the text inside a frame sorted into its cells.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

namespace {

constexpr float kStraightTolerance = 1.5f;
constexpr float kMinRuleLength = 4.0f;
constexpr float kTouchDistance = 2.5f;
constexpr float kEdgeTolerance = 2.5f;

bool is_horizontal_rule(const RuleSegment& s) { return std::fabs(s.y0 - s.y1) < kStraightTolerance; }
bool is_vertical_rule(const RuleSegment& s) { return std::fabs(s.x0 - s.x1) < kStraightTolerance; }

struct SegmentBox {
    float min_x, max_x, min_y, max_y;
};

SegmentBox box_of(const RuleSegment& s) {
    return {std::fmin(s.x0, s.x1), std::fmax(s.x0, s.x1), std::fmin(s.y0, s.y1), std::fmax(s.y0, s.y1)};
}

bool boxes_touch(const SegmentBox& a, const SegmentBox& b) {
    return a.min_x - kTouchDistance <= b.max_x && b.min_x <= a.max_x + kTouchDistance &&
           a.min_y - kTouchDistance <= b.max_y && b.min_y <= a.max_y + kTouchDistance;
}

class DisjointSets {
public:
    explicit DisjointSets(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
    std::size_t find(std::size_t x) {
        while (parent_[x] != x) {
            parent_[x] = parent_[parent_[x]];
            x = parent_[x];
        }
        return x;
    }
    void join(std::size_t a, std::size_t b) {
        a = find(a);
        b = find(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::size_t> parent_;
};

// The first index i with edges[i] <= value < edges[i + 1].
std::optional<std::size_t> band_of(const std::vector<float>& edges, float value) {
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        if (edges[i] <= value && value < edges[i + 1]) return i;
    }
    return std::nullopt;
}

}  // namespace

std::vector<TableFrame> detect_table_frames(std::span<const RuleSegment> rules) {
    std::vector<RuleSegment> usable;
    std::size_t horizontal = 0;
    for (const RuleSegment& s : rules) {
        if (is_horizontal_rule(s) && std::fabs(s.x1 - s.x0) > kMinRuleLength) {
            usable.push_back(s);
            ++horizontal;
        }
    }
    for (const RuleSegment& s : rules) {
        if (is_vertical_rule(s) && std::fabs(s.y1 - s.y0) > kMinRuleLength) {
            usable.push_back(s);
        }
    }
    const std::size_t vertical = usable.size() - horizontal;
    if (horizontal < 2 || vertical < 2 || usable.size() > MAX_TABLE_SEGMENTS) return {};

    // Every touching pair joins; sweeping the boxes by their left end tests only the pairs whose
    // x ranges come within the touch distance, which is the same relation at far fewer tests.
    std::vector<SegmentBox> boxes;
    boxes.reserve(usable.size());
    for (const RuleSegment& s : usable) boxes.push_back(box_of(s));
    std::vector<std::size_t> by_left(usable.size());
    std::iota(by_left.begin(), by_left.end(), 0);
    std::stable_sort(by_left.begin(), by_left.end(),
                     [&](std::size_t a, std::size_t b) { return total_less(boxes[a].min_x, boxes[b].min_x); });
    DisjointSets groups(usable.size());
    for (std::size_t i = 0; i < by_left.size(); ++i) {
        const SegmentBox& a = boxes[by_left[i]];
        for (std::size_t j = i + 1; j < by_left.size(); ++j) {
            const SegmentBox& b = boxes[by_left[j]];
            // A NaN coordinate compares false everywhere: such a box touches nothing, and the sweep
            // must not stop at it either, so only an ordered number ends it.
            if (b.min_x > a.max_x + kTouchDistance) break;
            if (boxes_touch(a, b)) groups.join(by_left[i], by_left[j]);
        }
    }

    // Groups in order of their first segment, so that the result does not depend on hashing.
    std::vector<std::vector<std::size_t>> members(usable.size());
    for (std::size_t i = 0; i < usable.size(); ++i) members[groups.find(i)].push_back(i);
    std::vector<TableFrame> frames;
    for (const std::vector<std::size_t>& group : members) {
        std::vector<float> row_centres;
        std::vector<float> column_centres;
        for (const std::size_t i : group) {
            const RuleSegment& s = usable[i];
            if (is_horizontal_rule(s)) row_centres.push_back((s.y0 + s.y1) / 2);
            if (is_vertical_rule(s)) column_centres.push_back((s.x0 + s.x1) / 2);
        }
        if (row_centres.size() < 2 || column_centres.size() < 2) continue;
        TableFrame frame{cluster_positions(std::move(column_centres), kEdgeTolerance),
                         cluster_positions(std::move(row_centres), kEdgeTolerance)};
        const std::size_t c = frame.column_edges.size();
        const std::size_t r = frame.row_edges.size();
        if ((c >= 3 || (c == 2 && r >= 3)) && r >= 2 && c <= MAX_COLUMN_EDGES && r <= MAX_ROW_EDGES) {
            frames.push_back(std::move(frame));
        }
    }
    table_candidate_order(frames);
    return frames;
}

bool lies_inside_frame(const TableFrame& frame, const TextFragment& fragment) {
    const float x = (fragment.left + fragment.right) / 2;
    const float y = (fragment.top + fragment.bottom) / 2;
    return frame.column_edges.front() < x && x < frame.column_edges.back() && frame.row_edges.front() < y &&
           y < frame.row_edges.back();
}

TableRows fill_table_cells(const TableFrame& frame, std::span<const TextFragment> fragments) {
    const std::size_t columns = frame.column_edges.size() - 1;
    const std::size_t rows = frame.row_edges.size() - 1;
    std::vector<std::vector<std::vector<TextFragment>>> cells(rows, std::vector<std::vector<TextFragment>>(columns));
    for (const TextFragment& fragment : fragments) {
        const auto column = band_of(frame.column_edges, (fragment.left + fragment.right) / 2);
        const auto row = band_of(frame.row_edges, (fragment.top + fragment.bottom) / 2);
        if (column && row) cells[*row][*column].push_back(fragment);
    }
    TableRows table;
    for (auto& row : cells) {
        if (std::ranges::all_of(row, [](const auto& cell) { return cell.empty(); })) continue;
        auto& out = table.emplace_back();
        out.reserve(columns);
        for (auto& cell : row) {
            if (cell.empty()) {
                out.emplace_back();
                continue;
            }
            const std::vector<TextLine> lines = build_text_lines(std::move(cell));
            out.push_back(build_paragraph_runs(std::span<const TextLine>(lines), false));
        }
    }
    return table;
}

}  // namespace ondrel::docs::pdf
