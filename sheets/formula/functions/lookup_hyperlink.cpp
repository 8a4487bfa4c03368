// LOOKUP (PROC), HYPERLINK (HIPERLINK) and FORMULATEXT (FÓRMULATEXTO): the three functions of
// the second table that depend on references. None lets an evaluation failure escape: it
// becomes #VALUE!.
#include "core/text/utf8.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/cell_block.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/references.hpp"

#include <optional>
#include <utility>

namespace ondrel::sheets::formula::functions {
namespace {

using std::partial_ordering;

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

// A list of cells taken from a block: its rows joined in order, one column (the first or the
// last cell of every row) or one row (the first or the last).
class BlockList {
public:
    enum class Shape { JoinedRows, FirstColumn, LastColumn, FirstRow, LastRow };
    BlockList(const CellBlock& block, Shape shape) : block_(block), shape_(shape) {}

    // Calls f(cell) for every element in order until f returns false.
    template <class F>
    void walk(F&& f) const {
        CellValue scratch;
        const CellValue empty;
        switch (shape_) {
            case Shape::JoinedRows:
                for (std::uint64_t r = 0; r < block_.rows(); ++r) {
                    for (std::uint64_t c = 0; c < block_.row_length(r); ++c) {
                        if (!f(block_.at(r, c, scratch))) return;
                    }
                }
                return;
            case Shape::FirstColumn:
            case Shape::LastColumn:
                for (std::uint64_t r = 0; r < block_.rows(); ++r) {
                    const std::uint64_t length = block_.row_length(r);
                    if (length == 0) {
                        if (!f(empty)) return;
                        continue;
                    }
                    if (!f(block_.at(r, shape_ == Shape::FirstColumn ? 0 : length - 1, scratch))) return;
                }
                return;
            case Shape::FirstRow:
            case Shape::LastRow: {
                if (block_.rows() == 0) return;
                const std::uint64_t r = shape_ == Shape::FirstRow ? 0 : block_.rows() - 1;
                for (std::uint64_t c = 0; c < block_.row_length(r); ++c) {
                    if (!f(block_.at(r, c, scratch))) return;
                }
                return;
            }
        }
    }

    // The element at `index` as a value, or nothing past the end.
    std::optional<EvalValue> value_at(std::uint64_t index) const {
        std::optional<EvalValue> found;
        std::uint64_t i = 0;
        walk([&](const CellValue& cell) {
            if (i++ < index) return true;
            found = cell_to_value(cell);
            return false;
        });
        return found;
    }

private:
    const CellBlock& block_;
    Shape shape_;
};

// LOOKUP (PROC): the last element not above the lookup value in a list expected in ascending
// order. The walk ends at the first element above the value, as a bisection over a sorted list
// would; elements that cannot be compared with the value are passed over.
EvalResult lookup(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2 || args.size() > 3) return error(ErrorValue::Value);
    const auto value = eval_node(args[0], ctx);
    if (!value) return error(ErrorValue::Value);
    if (value->is_error()) return *value;
    const auto searched = arg_block(args, 1, ctx);
    if (!searched) return error(searched.error());
    std::optional<CellBlock> result_block;
    using Shape = BlockList::Shape;
    Shape search_shape = Shape::JoinedRows;
    Shape result_shape = Shape::JoinedRows;
    if (args.size() == 3) {
        auto results = arg_block(args, 2, ctx);
        if (!results) return error(results.error());
        result_block = std::move(*results);
    } else {
        const std::uint64_t rows = searched->rows();
        const std::uint64_t columns = rows == 0 ? 0 : searched->row_length(0);
        const bool tall = rows >= columns;
        search_shape = tall ? Shape::FirstColumn : Shape::FirstRow;
        result_shape = tall ? Shape::LastColumn : Shape::LastRow;
    }
    std::optional<std::uint64_t> candidate;
    std::uint64_t i = 0;
    BlockList(*searched, search_shape).walk([&](const CellValue& cell) {
        const partial_ordering order = compare_value_with_cell(*value, cell);
        if (order == partial_ordering::less) return false;
        if (order != partial_ordering::unordered) candidate = i;
        ++i;
        return true;
    });
    if (!candidate) return error(ErrorValue::NotAvailable);
    const auto found = BlockList(result_block ? *result_block : *searched, result_shape).value_at(*candidate);
    return found ? *found : error(ErrorValue::NotAvailable);
}

// HYPERLINK (HIPERLINK): only the value to display; the link itself is the cell's business.
EvalResult hyperlink(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return error(ErrorValue::Value);
    const bool named = args.size() == 2 && args[1].kind() != ExprKind::Missing;
    const auto v = eval_node(args[named ? 1 : 0], ctx);
    if (!v) return error(ErrorValue::Value);
    if (v->is_empty()) return EvalValue::number(0.0);
    return *v;
}

// FORMULATEXT (FÓRMULATEXTO): the stored formula of one cell, always with its leading "=".
EvalResult formulatext(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto* ref = args[0].as<CellRefToken>();
    if (ref == nullptr) return error(ErrorValue::Value);
    const auto sheet = choose_sheet(ref->sheet, ctx);
    if (!sheet) return error(ErrorValue::Ref);
    const auto position = parse_cell_ref(ref->text);
    if (!position) return error(ErrorValue::Ref);
    const Cell* cell = cell_at(**sheet, position->first, position->second);
    if (cell == nullptr || !cell->formula) return error(ErrorValue::NotAvailable);
    const std::string_view formula = ondrel::text::trim(*cell->formula);
    if (formula.starts_with('=')) return EvalValue::text(std::string(formula));
    return EvalValue::text("=" + std::string(formula));
}

constexpr FunctionEntry kEntries[] = {
    {"LOOKUP", lookup},
    {"HYPERLINK", hyperlink},
    {"FORMULATEXT", formulatext},
};

}  // namespace

std::span<const FunctionEntry> lookup_hyperlink() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
