#include "sheets/formula/dependency/cell_evaluation.hpp"

#include "sheets/detail/ascii.hpp"
#include "sheets/external_links.hpp"
#include "sheets/formula/dependency/expr_walk.hpp"
#include "sheets/formula/dependency/formula_text.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/names.hpp"
#include "sheets/formula/supported_function.hpp"

#include <array>

namespace ondrel::sheets::formula::dependency {
namespace {

thread_local std::vector<CellKey> stale_cells;

const Cell* find_cell(const Workbook& workbook, const SheetPositions& positions, const CellKey& key,
                      const Sheet** sheet_out) {
    const auto pos = positions.find(key.sheet);
    if (pos == positions.end() || pos->second >= workbook.sheets.size()) return nullptr;
    const Sheet& sheet = workbook.sheets[pos->second];
    *sheet_out = &sheet;
    return cell_at(sheet, key.row, key.col);
}

bool external_sheet_missing(const std::optional<std::string>& qualifier, const Workbook& workbook) {
    if (!qualifier) return false;
    const auto split = parse_external_book_index(*qualifier);
    if (!split) return false;
    return find_external_sheet(workbook.external_links, split->first, split->second) == nullptr;
}

// Shared core; `record` says whether an unforced cell that keeps its value goes on the stale list.
std::optional<EvalValue> evaluate_cell(const Workbook& workbook, const SheetPositions& positions, const CellKey& key,
                                       bool force, bool record, const Expr* tree) {
    const Sheet* sheet = nullptr;
    const Cell* cell = find_cell(workbook, positions, key, &sheet);
    if (cell == nullptr || !cell->formula) return std::nullopt;

    std::optional<Expr> parsed;
    if (tree == nullptr) {
        auto p = parse_cell_formula(*cell->formula, workbook, key.sheet, key.row, key.col);
        if (p) {
            parsed = std::move(*p);
            tree = &*parsed;
        }
    }
    const bool keep_stored = !force && !cell->value.is_empty();
    if (tree == nullptr) {
        if (!keep_stored) return EvalValue::error(ErrorValue::Name);
        // The stored value stands although the formula as it now reads cannot give it: the
        // user must be told it is not current.
        if (record) record_stale_cell(key);
        return std::nullopt;
    }
    if (refers_to_missing_external(*tree, workbook)) {
        if (!keep_stored) return EvalValue::error(ErrorValue::Name);
        return std::nullopt;
    }

    EvalContext ctx;
    ctx.workbook = &workbook;
    ctx.sheet = sheet;
    auto value = eval_node(*tree, ctx);
    EvalValue result = value ? std::move(*value) : EvalValue::error(ErrorValue::Name);
    if (!(result.is_error() && result.as_error() == ErrorValue::Name)) return result;
    if (!uses_cached_only_function(*tree) && !uses_unsupported_function(*tree)) return result;
    if (!keep_stored) return result;
    if (record) record_stale_cell(key);
    return std::nullopt;
}

std::string_view call_base_name(const std::string& name) { return strip_file_prefix(name); }

}  // namespace

std::optional<EvalValue> evaluate_formula_cell(const Workbook& workbook, const SheetPositions& positions,
                                               const CellKey& key, bool force, const Expr* tree) {
    return evaluate_cell(workbook, positions, key, force, true, tree);
}

std::optional<EvalValue> evaluate_formula_cell_skip_taint(const Workbook& workbook, const SheetPositions& positions,
                                                          const KeySet& skip, const CellKey& key, const Expr* tree) {
    if (skip.contains(key)) return std::nullopt;
    return evaluate_cell(workbook, positions, key, false, false, tree);
}

CellValue stored_cell_value(const std::vector<Sheet>& sheets, const SheetPositions& positions, const CellKey& key) {
    const auto pos = positions.find(key.sheet);
    if (pos == positions.end() || pos->second >= sheets.size()) return CellValue::empty();
    const Cell* cell = cell_at(sheets[pos->second], key.row, key.col);
    return cell == nullptr ? CellValue::empty() : cell->value;
}

bool uses_unsupported_function(const Expr& tree) {
    return any_node(tree, [](const Expr& node) -> bool {
        const auto* call = node.as<CallExpr>();
        if (call == nullptr) return false;
        return !is_supported_function(call->name);
    });
}

bool uses_cached_only_function(const Expr& tree) {
    static constexpr std::array<std::string_view, 6> kCachedOnly{"RTD",       "PHONETIC",   "CUBEVALUE",
                                                                 "FILTERXML", "WEBSERVICE", "GETPIVOTDATA"};
    return any_node(tree, [](const Expr& node) -> bool {
        const auto* call = node.as<CallExpr>();
        if (call == nullptr) return false;
        const std::string english = pt_function_to_en(detail::ascii_upper_copy(call_base_name(call->name)));
        return std::find(kCachedOnly.begin(), kCachedOnly.end(), english) != kCachedOnly.end();
    });
}

bool refers_to_missing_external(const Expr& tree, const Workbook& workbook) {
    return any_node(tree, [&](const Expr& node) -> bool {
        if (const auto* cols = node.as<ColRangeToken>()) {
            return cols->sheet && parse_external_book_index(*cols->sheet).has_value();
        }
        if (const auto* ref = node.as<CellRefToken>()) return external_sheet_missing(ref->sheet, workbook);
        if (const auto* range = node.as<RangeExpr>()) return external_sheet_missing(range->start.sheet, workbook);
        return false;
    });
}

void record_stale_cell(const CellKey& key) { stale_cells.push_back(key); }

std::vector<CellKey> take_stale_cells() { return std::exchange(stale_cells, {}); }

}  // namespace ondrel::sheets::formula::dependency
