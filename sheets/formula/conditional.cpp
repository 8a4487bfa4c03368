#include "sheets/formula/conditional.hpp"

#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/model/a1.hpp"

#include <algorithm>

namespace ondrel::sheets::formula {
namespace {

const CellValue& empty_criteria_cell() {
    static const CellValue kEmpty;
    return kEmpty;
}

// Whole columns reach the last row of the grid: blank cells below the stored ones count as blank.
std::expected<CellList, ErrorValue> column_cells(const ColRangeToken& cols, const EvalContext& ctx) {
    const auto sheet = choose_sheet(cols.sheet, ctx);
    if (!sheet) return std::unexpected(sheet.error());
    const auto a = col_letters_to_index(cols.col_inicio);
    const auto b = col_letters_to_index(cols.col_fim);
    if (!a || !b) return std::unexpected(ErrorValue::Ref);
    return CellList::of_rect(SheetRect{*sheet, 0, std::min(*a, *b), kGridRows - 1, std::max(*a, *b)});
}

std::expected<CellList, ErrorValue> range_cells(const RangeExpr& range, const EvalContext& ctx) {
    const auto sheet = choose_sheet(range.start.sheet, ctx);
    if (!sheet) return std::unexpected(sheet.error());
    const auto a = parse_cell_ref(range.start.text);
    const auto b = parse_cell_ref(range.end.text);
    if (!a || !b) return std::unexpected(ErrorValue::Ref);
    return CellList::of_rect(SheetRect{*sheet, std::min(a->first, b->first), std::min(a->second, b->second),
                                       std::max(a->first, b->first), std::max(a->second, b->second)});
}

CellValue value_as_cell(const EvalValue& v) {
    switch (v.kind()) {
        case ValueKind::Number: return CellValue::number(v.as_number());
        case ValueKind::Text: return CellValue::string(v.as_text());
        case ValueKind::Bool: return CellValue::boolean(v.as_bool());
        case ValueKind::Empty: return CellValue::empty();
        case ValueKind::Error: return CellValue::error(std::string(error_text(v.as_error())));
        case ValueKind::Array: return CellValue::error("#SPILL!");
    }
    return CellValue::empty();
}

}  // namespace

std::uint64_t CellList::size() const {
    if (!is_rect_) return 1;
    const std::uint64_t h = rect_.height();
    const std::uint64_t w = rect_.width();
    if (h != 0 && w > UINT64_MAX / h) return UINT64_MAX;
    return h * w;
}

CellList CellList::with_shape_of(const CellList& shape) const {
    if (!is_rect_) return *this;
    SheetRect r = rect_;
    r.bottom = std::min<std::uint64_t>(r.top + shape.height() - 1, kGridRows - 1);
    r.right = std::min<std::uint64_t>(r.left + shape.width() - 1, kGridCols - 1);
    return CellList(r);
}

const CellValue& CellList::at(std::uint64_t q, CellValue& scratch) const {
    if (!is_rect_) return q == 0 ? value_ : empty_criteria_cell();
    const std::uint64_t w = rect_.width();
    const Cell* cell = cell_at(*rect_.sheet, rect_.top + q / w, rect_.left + q % w);
    return cell ? evaluation_view(cell->value, scratch) : empty_criteria_cell();
}

CellList::Cursor::Cursor(const CellList& list) : list_(list) {
    if (!list.is_rect_) return;
    row_ = list.rect_.top;
    col_ = list.rect_.left;
    settle();
}

// Moves to the first stored cell at or after (row_, col_) within the rectangle.
void CellList::Cursor::settle() {
    const SheetRect& r = list_.rect_;
    const auto& rows = r.sheet->rows.get();
    const std::uint64_t row_end = std::min<std::uint64_t>(r.bottom + 1, rows.size());
    while (row_ < row_end) {
        const std::uint64_t stored = std::min<std::uint64_t>(r.right + 1, rows[row_].cells.size());
        if (col_ < stored) {
            position_ = (row_ - r.top) * r.width() + (col_ - r.left);
            return;
        }
        ++row_;
        col_ = r.left;
    }
    done_ = true;
}

const CellValue& CellList::Cursor::cell(CellValue& scratch) const {
    if (!list_.is_rect_) return list_.value_;
    return evaluation_view(list_.rect_.sheet->rows.get()[row_].cells[col_].value, scratch);
}

void CellList::Cursor::advance() {
    if (!list_.is_rect_) {
        done_ = true;
        return;
    }
    ++col_;
    settle();
}

std::expected<CellList, ErrorValue> argument_cells(std::span<const Expr> args, std::size_t index,
                                                   const EvalContext& ctx) {
    if (index >= args.size()) return std::unexpected(ErrorValue::Value);
    const Expr& node = args[index];
    if (const auto* range = node.as<RangeExpr>()) return range_cells(*range, ctx);
    if (const auto* cols = node.as<ColRangeToken>()) return column_cells(*cols, ctx);
    if (const auto* ref = node.as<CellRefToken>()) {
        RangeExpr single{*ref, *ref};
        return range_cells(single, ctx);
    }
    if (const auto* name = defined_name_node(node, ctx)) {
        const auto resolved = resolve_defined_name(name->name, ctx);
        if (!resolved) return std::unexpected(ErrorValue::Name);
        if (resolved->as<RangeExpr>() || resolved->as<ColRangeToken>() || resolved->as<CellRefToken>()) {
            return argument_cells(std::span(&*resolved, 1), 0, ctx);
        }
    }
    const auto v = eval_node(node, ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    if (v->is_error()) return std::unexpected(v->as_error());
    return CellList::of_value(value_as_cell(*v));
}

std::expected<Criterion, ErrorValue> criterion_argument(std::span<const Expr> args, std::size_t index,
                                                        const EvalContext& ctx) {
    if (index >= args.size()) return std::unexpected(ErrorValue::Value);
    const auto v = eval_node(args[index], ctx);
    if (!v) return std::unexpected(ErrorValue::Value);
    if (v->is_error()) return std::unexpected(v->as_error());
    return parse_criterion(*v);
}

std::expected<std::vector<CriteriaPair>, ErrorValue> criteria_pairs(std::span<const Expr> args, std::size_t first,
                                                                   const EvalContext& ctx) {
    std::vector<CriteriaPair> pairs;
    if (first > args.size()) return pairs;
    const std::size_t count = (args.size() - first) / 2;
    pairs.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        auto cells = argument_cells(args, first + 2 * k, ctx);
        if (!cells) return std::unexpected(cells.error());
        auto criterion = criterion_argument(args, first + 2 * k + 1, ctx);
        if (!criterion) return std::unexpected(criterion.error());
        // Every range of the pairs covers the same shape; pairing cells of different shapes
        // would answer for cells nobody chose.
        if (!pairs.empty() && !cells->same_shape(pairs.front().cells)) return std::unexpected(ErrorValue::Value);
        pairs.push_back(CriteriaPair{std::move(*cells), std::move(*criterion)});
    }
    return pairs;
}

std::uint64_t count_matching_positions(std::span<const CriteriaPair> pairs) {
    if (pairs.empty()) return 0;
    std::uint64_t n = UINT64_MAX;
    bool all_match_empty = true;
    for (const auto& p : pairs) {
        n = std::min(n, p.cells.size());
        all_match_empty = all_match_empty && p.criterion.matches_empty();
    }
    std::vector<CellList::Cursor> cursors;
    cursors.reserve(pairs.size());
    for (const auto& p : pairs) cursors.emplace_back(p.cells);

    std::uint64_t count = 0;
    std::uint64_t next = 0;  // positions below `next` are decided
    CellValue scratch;
    while (true) {
        std::uint64_t q = UINT64_MAX;
        for (const auto& c : cursors) {
            if (!c.done() && c.position() < n) q = std::min(q, c.position());
        }
        if (q == UINT64_MAX) break;
        if (all_match_empty) count += q - next;  // positions empty in every list
        bool all = true;
        for (std::size_t k = 0; k < pairs.size() && all; ++k) {
            const bool here = !cursors[k].done() && cursors[k].position() == q;
            const CellValue& cell = here ? cursors[k].cell(scratch) : empty_criteria_cell();
            all = criterion_matches(cell, pairs[k].criterion);
        }
        if (all) ++count;
        for (auto& c : cursors) {
            if (!c.done() && c.position() == q) c.advance();
        }
        next = q + 1;
    }
    if (all_match_empty && n > next) count += n - next;
    return count;
}

}  // namespace ondrel::sheets::formula
