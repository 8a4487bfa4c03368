#include "sheets/formula/dynamic_array.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/model/a1.hpp"

#include <cmath>
#include <string>

namespace ondrel::sheets::formula {
namespace {

// Kind order of the ascending sort.
std::uint8_t kind_rank(const CellValue& cell) {
    switch (cell.kind()) {
        case CellValueKind::empty: return 0;
        case CellValueKind::number: return 1;
        case CellValueKind::string:
        case CellValueKind::datetime: return 2;
        case CellValueKind::boolean: return 3;
        case CellValueKind::error: return 4;
    }
    return 4;
}

std::weak_ordering bytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? std::weak_ordering::less : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

}  // namespace

CellSortKey::CellSortKey(const CellValue& cell) : cell_(&cell), rank_(kind_rank(cell)) {
    if (rank_ == 2) lowered_ = detail::lower_full(cell.text());
}

std::weak_ordering compare(const CellSortKey& a, const CellSortKey& b) {
    if (a.rank_ != b.rank_) return a.rank_ <=> b.rank_;
    const CellValue& x = *a.cell_;
    const CellValue& y = *b.cell_;
    switch (a.rank_) {
        case 0: return std::weak_ordering::equivalent;
        case 1: {
            const double p = x.as_number();
            const double q = y.as_number();
            if (p < q) return std::weak_ordering::less;
            if (p > q) return std::weak_ordering::greater;
            return std::weak_ordering::equivalent;  // equal, or a NaN on either side
        }
        case 2:
            if (x.is_datetime() && y.is_datetime()) return bytes(x.text(), y.text());
            return bytes(a.lowered_, b.lowered_);
        case 3: return x.as_bool() <=> y.as_bool();
        default: return bytes(x.text(), y.text());
    }
}

std::weak_ordering compare_cell_values(const CellValue& a, const CellValue& b) {
    return compare(CellSortKey(a), CellSortKey(b));
}

std::vector<SpillCell> spill_cells(const SpillArea& area, const ArrayRows& rows) {
    static const EvalValue kEmpty;
    std::vector<SpillCell> out;
    out.reserve(area.rows * area.cols);
    for (std::uint64_t r = 0; r < area.rows; ++r) {
        const std::vector<EvalValue>* row = r < rows.size() ? &rows[r] : nullptr;
        for (std::uint64_t c = 0; c < area.cols; ++c) {
            const EvalValue* value = (row != nullptr && c < row->size()) ? &(*row)[c] : &kEmpty;
            out.push_back(SpillCell{area.anchor_row + r, area.anchor_col + c, value});
        }
    }
    return out;
}

std::string spill_range_text(const SpillArea& area) {
    std::string text = column_letters(area.anchor_col) + std::to_string(area.anchor_row + 1);
    if (area.rows == 1 && area.cols == 1) return text;
    const std::uint64_t last_col = area.anchor_col + (area.cols == 0 ? 0 : area.cols - 1);
    const std::uint64_t last_row = area.anchor_row + (area.rows == 0 ? 1 : area.rows);
    text += ':';
    text += column_letters(last_col);
    text += std::to_string(last_row);
    return text;
}

std::optional<RangeBounds> parse_range_ref(std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::string_view first = text::trim(text.substr(0, colon));
    const std::string_view second = colon == std::string_view::npos ? first : text::trim(text.substr(colon + 1));
    const auto a = parse_cell_ref(first);
    const auto b = parse_cell_ref(second);
    if (!a || !b) return std::nullopt;
    return RangeBounds{std::min(a->first, b->first), std::min(a->second, b->second), std::max(a->first, b->first),
                       std::max(a->second, b->second)};
}

}  // namespace ondrel::sheets::formula
