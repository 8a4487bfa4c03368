#include "sheets/formula/dynamic_array.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/model/a1.hpp"

#include <cmath>
#include <string>

namespace ondrel::sheets::formula {
namespace {

std::weak_ordering bytes(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? std::weak_ordering::less : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

}  // namespace

CellSortKey::CellSortKey(const CellValue& cell) : cell_(&cell), rank_(kError) {
    switch (cell.kind()) {
        case CellValueKind::empty: rank_ = kEmpty; break;
        case CellValueKind::number:
            rank_ = kNumber;
            number_ = cell.as_number();
            break;
        case CellValueKind::string:
        case CellValueKind::datetime:
            rank_ = kText;
            datetime_ = cell.is_datetime();
            lowered_ = detail::lower_full(cell.text());
            break;
        case CellValueKind::boolean:
            rank_ = kBoolean;
            number_ = cell.as_bool() ? 1.0 : 0.0;
            break;
        case CellValueKind::error: break;
    }
}

// Texts and date-times (rank kText) and errors (rank kError).
std::weak_ordering CellSortKey::compare_texts(const CellSortKey& a, const CellSortKey& b) {
    if (a.rank_ == kError || (a.datetime_ && b.datetime_)) return bytes(a.cell_->text(), b.cell_->text());
    return bytes(a.lowered_, b.lowered_);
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
