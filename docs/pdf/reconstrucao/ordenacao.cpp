// The orderings of the reconstruction: every position compared by the total order of f32, every
// sort stable, so that equal keys keep the order the page gave them and no NaN of a damaged file
// breaks a comparator.
#include <algorithm>
#include <limits>

#include "docs/pdf/reconstrucao.hpp"

namespace ondrel::docs::pdf {

namespace {

constexpr float kNoPosition = std::numeric_limits<float>::quiet_NaN();

struct PositionKeys {
    std::pair<float, float> operator()(const TextLine& line) const { return {line.top, line.x0}; }
    std::pair<float, float> operator()(const LayoutItem::Table& table) const {
        const auto& rows = table.frame.row_edges;
        const auto& columns = table.frame.column_edges;
        return {rows.empty() ? kNoPosition : rows.front(), columns.empty() ? kNoPosition : columns.front()};
    }
    std::pair<float, float> operator()(const LayoutItem::Image& image) const { return {image.box.top, image.box.x0}; }
};

}  // namespace

std::pair<float, float> element_position_keys(const LayoutItem& item) { return std::visit(PositionKeys{}, item.value); }

void element_top_order(const std::vector<LayoutItem>& items, std::vector<std::size_t>& indices) {
    std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
        return total_less(element_position_keys(items.at(a)).first, element_position_keys(items.at(b)).first);
    });
}

void element_reading_order(const std::vector<LayoutItem>& items, std::vector<std::size_t>& indices) {
    std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
        const auto [top_a, left_a] = element_position_keys(items.at(a));
        const auto [top_b, left_b] = element_position_keys(items.at(b));
        const auto ka = total_order_key(top_a), kb = total_order_key(top_b);
        if (ka != kb) return ka < kb;
        return total_less(left_a, left_b);
    });
}

void table_candidate_order(std::vector<TableFrame>& frames) {
    auto first_row = [](const TableFrame& frame) {
        return frame.row_edges.empty() ? kNoPosition : frame.row_edges.front();
    };
    std::stable_sort(frames.begin(), frames.end(),
                     [&](const TableFrame& a, const TableFrame& b) { return total_less(first_row(a), first_row(b)); });
}

}  // namespace ondrel::docs::pdf
