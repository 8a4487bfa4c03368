#include "sheets/formula/entry_points.hpp"

#include "core/text/utf8.hpp"
#include "sheets/formula/estruturadas.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"
#include "sheets/model/a1.hpp"

#include <algorithm>
#include <limits>

namespace ondrel::sheets::formula {
namespace {

std::string_view formula_body(std::string_view text) {
    std::string_view t = text::trim(text);
    while (!t.empty() && t.front() == '=') t.remove_prefix(1);
    return t;
}

std::expected<Expr, EvalError> parse_text(std::string_view text, bool argument_commas) {
    auto tokens = tokenize_formula(text, argument_commas);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    return parse_formula(std::move(*tokens));
}

EvalContext context_for(const Workbook& workbook, const Sheet& sheet) {
    EvalContext ctx;
    ctx.workbook = &workbook;
    ctx.sheet = &sheet;
    return ctx;
}

// A zero-based index moved by an offset, saturating at the 32-bit limits, never below zero.
std::int64_t shifted(std::int64_t index, std::int32_t offset) {
    const std::int64_t moved = std::clamp<std::int64_t>(index + offset, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max());
    return moved < 0 ? 0 : moved;
}

}  // namespace

std::expected<const Sheet*, EvalError> resolve_formula_sheet(const Workbook& workbook, std::string_view sheet_name) {
    const auto index = find_sheet_index(workbook.sheets, sheet_name);
    if (!index) return std::unexpected(EvalError{EvalError::Kind::SheetNotFound, std::string(sheet_name), 0});
    const Sheet& sheet = workbook.sheets[*index];
    if (!sheet.rows_loaded) return std::unexpected(EvalError{EvalError::Kind::SheetNotLoaded, sheet.name, 0});
    return &sheet;
}

EvalResult evaluate_formula_text(const Workbook& workbook, std::string_view sheet_name, std::string_view formula) {
    const auto sheet = resolve_formula_sheet(workbook, sheet_name);
    if (!sheet) return std::unexpected(sheet.error());
    const std::string_view body = formula_body(formula);
    const auto resolved = resolve_structured_refs(body, workbook, (*sheet)->name, kNoCurrentCell, kNoCurrentCell);
    const auto tree = parse_text(resolved ? std::string_view(*resolved) : body, false);
    if (!tree) return std::unexpected(tree.error());
    return eval_node(*tree, context_for(workbook, **sheet));
}

std::expected<bool, EvalError> evaluate_cf_formula(const Workbook& workbook, std::string_view formula,
                                                   std::string_view sheet_name, std::uint32_t row_offset,
                                                   std::uint32_t column_offset) {
    const auto sheet = resolve_formula_sheet(workbook, sheet_name);
    if (!sheet) return std::unexpected(sheet.error());
    auto tree = parse_text(formula_body(formula), true);
    if (!tree) return std::unexpected(tree.error());
    const auto saturate = [](std::uint32_t v) {
        return static_cast<std::int32_t>(std::min<std::uint32_t>(v, std::numeric_limits<std::int32_t>::max()));
    };
    shift_references(*tree, saturate(row_offset), saturate(column_offset));
    const auto value = eval_node(*tree, context_for(workbook, **sheet));
    if (!value) return std::unexpected(value.error());
    switch (value->kind()) {
        case ValueKind::Number: return value->as_number() != 0.0;
        case ValueKind::Text: return !value->as_text().empty();
        case ValueKind::Bool: return value->as_bool();
        default: return false;
    }
}

void shift_references(Expr& tree, std::int32_t row_offset, std::int32_t column_offset) {
    // Operator chains are left-deep and may be long: the left spine is walked in a loop.
    Expr* node = &tree;
    while (node != nullptr) {
        Expr* next = nullptr;
        std::visit(
            [&](auto& n) {
                using N = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<N, CellRefToken>) {
                    shift_cell_reference(n, row_offset, column_offset);
                } else if constexpr (std::is_same_v<N, ValueBox<RangeExpr>>) {
                    RangeExpr range = n.get();
                    shift_cell_reference(range.start, row_offset, column_offset);
                    shift_cell_reference(range.end, row_offset, column_offset);
                    n = ValueBox<RangeExpr>(std::move(range));
                } else if constexpr (std::is_same_v<N, BinaryExpr>) {
                    shift_references(n.right.get_mut(), row_offset, column_offset);
                    next = &n.left.get_mut();
                } else if constexpr (std::is_same_v<N, UnaryExpr>) {
                    next = &n.operand.get_mut();
                } else if constexpr (std::is_same_v<N, CallExpr>) {
                    for (Expr& arg : n.args) shift_references(arg, row_offset, column_offset);
                } else if constexpr (std::is_same_v<N, ArrayExpr>) {
                    for (auto& row : n.rows) {
                        for (Expr& e : row) shift_references(e, row_offset, column_offset);
                    }
                } else if constexpr (std::is_same_v<N, ApplyExpr>) {
                    shift_references(n.callee.get_mut(), row_offset, column_offset);
                    for (Expr& arg : n.args) shift_references(arg, row_offset, column_offset);
                }
            },
            node->node_mut());
        node = next;
    }
}

void shift_cell_reference(CellRefToken& reference, std::int32_t row_offset, std::int32_t column_offset) {
    if (reference.col_absolute && reference.row_absolute) return;
    const std::string_view text = reference.text;
    std::size_t letters = 0;
    std::int64_t column = 0;
    while (letters < text.size() && ((text[letters] >= 'A' && text[letters] <= 'Z') ||
                                     (text[letters] >= 'a' && text[letters] <= 'z'))) {
        const char c = text[letters] >= 'a' ? static_cast<char>(text[letters] - 32) : text[letters];
        column = column * 26 + (c - 'A' + 1);
        if (column > std::numeric_limits<std::int32_t>::max()) return;
        ++letters;
    }
    const std::string_view digits = text.substr(letters);
    if (letters == 0 || digits.empty() || digits.size() > 10) return;
    std::int64_t row = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return;
        row = row * 10 + (c - '0');
    }
    if (row < 1 || row > std::numeric_limits<std::int32_t>::max()) return;
    std::int64_t r = row - 1;
    std::int64_t col = column - 1;
    if (!reference.row_absolute) r = shifted(r, row_offset);
    if (!reference.col_absolute) col = shifted(col, column_offset);
    reference.text = column_letters(static_cast<std::uint64_t>(col)) + std::to_string(r + 1);
}

}  // namespace ondrel::sheets::formula
