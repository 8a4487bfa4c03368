#include "sheets/formula/references.hpp"
#include "sheets/detail/ascii.hpp"

#include "core/text/utf8.hpp"
#include "sheets/consulta/data_hora.hpp"
#include "sheets/external_links.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"
#include "sheets/model/a1.hpp"

namespace ondrel::sheets::formula {
namespace {

struct Corners {
    std::uint64_t top, left, bottom, right;
};

std::optional<Corners> corners(std::string_view a, std::string_view b) {
    const auto p = parse_cell_ref(a);
    const auto q = parse_cell_ref(b);
    if (!p || !q) return std::nullopt;
    return Corners{std::min(p->first, q->first), std::min(p->second, q->second), std::max(p->first, q->first),
                   std::max(p->second, q->second)};
}

bool too_many(std::uint64_t height, std::uint64_t width) {
    return height > kMaxMaterialisedCells || width > kMaxMaterialisedCells || height * width > kMaxMaterialisedCells;
}

// External values of a rectangle of link n, or the answer that the reference is local.
enum class External { Local };
std::expected<CellRows, std::variant<External, ErrorValue>> external_values(const std::optional<std::string>& sheet,
                                                                            const std::optional<std::string>& sheet_end,
                                                                            std::string_view start, std::string_view end,
                                                                            const Workbook& wb) {
    if (!sheet) return std::unexpected(External::Local);
    const auto book = parse_external_book_index(*sheet);
    if (!book) return std::unexpected(External::Local);
    if (sheet_end) return std::unexpected(ErrorValue::Ref);
    const auto c = corners(start, end);
    if (!c) return std::unexpected(ErrorValue::Ref);
    const ExternalSheetCache* cache = find_external_sheet(wb.external_links, book->first, book->second);
    if (cache == nullptr) return std::unexpected(ErrorValue::Ref);
    if (too_many(c->bottom - c->top + 1, c->right - c->left + 1)) return std::unexpected(ErrorValue::Num);
    CellRows rows;
    for (std::uint64_t r = c->top; r <= c->bottom; ++r) {
        auto& row = rows.emplace_back();
        for (std::uint64_t col = c->left; col <= c->right; ++col) {
            row.push_back(*external_cached_value(wb.external_links, book->first, book->second, r, col));
        }
    }
    return rows;
}

void append_rect_rows(const SheetRect& r, CellRows& out) {
    const auto& rows = r.sheet->rows.get();
    for (std::uint64_t row = r.top; row <= r.bottom; ++row) {
        auto& dest = out.emplace_back(r.width());
        if (row >= rows.size()) continue;
        const auto& cells = rows[row].cells;
        const std::uint64_t col_end = std::min<std::uint64_t>(r.right + 1, cells.size());
        for (std::uint64_t col = r.left; col < col_end; ++col) dest[col - r.left] = cell_for_evaluation(cells[col].value);
    }
}

}  // namespace

std::uint64_t ResolvedRange::cell_count() const {
    if (external) {
        std::uint64_t n = 0;
        for (const auto& row : *external) n += row.size();
        return n;
    }
    std::uint64_t n = 0;
    for (const auto& r : rects) n += r.height() * r.width();
    return n;
}

std::expected<const Sheet*, ErrorValue> choose_sheet(const std::optional<std::string>& sheet, const EvalContext& ctx) {
    const Sheet* s = ctx.sheet;
    if (sheet) {
        const auto index = find_sheet_index(ctx.workbook->sheets, *sheet);
        if (!index) return std::unexpected(ErrorValue::Ref);
        s = &ctx.workbook->sheets[*index];
    }
    if (s == nullptr || !s->rows_loaded) return std::unexpected(ErrorValue::Ref);
    return s;
}

std::expected<std::vector<const Sheet*>, ErrorValue> sheets_of_reference(const std::optional<std::string>& sheet,
                                                                        const std::optional<std::string>& sheet_end,
                                                                        const EvalContext& ctx) {
    std::vector<const Sheet*> out;
    const auto& sheets = ctx.workbook->sheets;
    if (!sheet) {
        out.push_back(ctx.sheet);
    } else if (!sheet_end) {
        const auto index = find_sheet_index(sheets, *sheet);
        if (!index) return std::unexpected(ErrorValue::Ref);
        out.push_back(&sheets[*index]);
    } else {
        const auto a = find_sheet_index(sheets, *sheet);
        const auto b = find_sheet_index(sheets, *sheet_end);
        if (!a || !b) return std::unexpected(ErrorValue::Ref);
        for (std::size_t i = std::min(*a, *b); i <= std::max(*a, *b); ++i) out.push_back(&sheets[i]);
    }
    for (const Sheet* s : out) {
        if (s == nullptr || !s->rows_loaded) return std::unexpected(ErrorValue::Ref);
    }
    return out;
}

std::expected<ResolvedRange, ErrorValue> resolve_range(const RangeExpr& range, const EvalContext& ctx) {
    const CellRefToken& a = range.start;
    auto external = external_values(a.sheet, a.sheet_end, a.text, range.end.text, *ctx.workbook);
    if (external) return ResolvedRange{{}, std::move(*external)};
    if (const auto* e = std::get_if<ErrorValue>(&external.error())) return std::unexpected(*e);
    const auto c = corners(a.text, range.end.text);
    if (!c) return std::unexpected(ErrorValue::Ref);
    ResolvedRange out;
    if (!a.sheet_end) {
        const auto sheet = choose_sheet(a.sheet, ctx);
        if (!sheet) return std::unexpected(sheet.error());
        out.rects.push_back(SheetRect{*sheet, c->top, c->left, c->bottom, c->right});
        return out;
    }
    const auto sheets = sheets_of_reference(a.sheet, a.sheet_end, ctx);
    if (!sheets) return std::unexpected(sheets.error());
    for (const Sheet* s : *sheets) out.rects.push_back(SheetRect{s, c->top, c->left, c->bottom, c->right});
    return out;
}

EvalValue cell_reference_value(const CellRefToken& ref, const EvalContext& ctx) {
    if (ref.sheet_end) return EvalValue::error(ErrorValue::Value);
    auto external = external_values(ref.sheet, ref.sheet_end, ref.text, ref.text, *ctx.workbook);
    if (external) return cell_to_value((*external)[0][0]);
    if (const auto* e = std::get_if<ErrorValue>(&external.error())) return EvalValue::error(*e);
    const auto sheet = choose_sheet(ref.sheet, ctx);
    if (!sheet) return EvalValue::error(sheet.error());
    const auto pos = parse_cell_ref(ref.text);
    if (!pos) return EvalValue::error(ErrorValue::Ref);
    const Cell* cell = cell_at(**sheet, pos->first, pos->second);
    return cell ? cell_to_value(cell->value) : EvalValue::empty();
}

std::expected<CellRows, ErrorValue> reference_rows(const RangeExpr& range, const EvalContext& ctx) {
    auto resolved = resolve_range(range, ctx);
    if (!resolved) return std::unexpected(resolved.error());
    if (resolved->external) return std::move(*resolved->external);
    CellRows out;
    std::uint64_t total_rows = 0;
    for (const SheetRect& r : resolved->rects) {
        total_rows += r.height();
        if (too_many(total_rows, r.width())) return std::unexpected(ErrorValue::Num);
    }
    out.reserve(total_rows);
    for (const SheetRect& r : resolved->rects) append_rect_rows(r, out);
    return out;
}

SheetRect within_used_area(const SheetRect& rect) {
    SheetRect out = rect;
    const auto& rows = rect.sheet->rows.get();
    if (rect.bottom + 1 >= kGridRows) {
        out.bottom = std::max<std::uint64_t>(rect.top, rows.empty() ? 0 : rows.size() - 1);
    }
    if (rect.right + 1 >= kGridCols) {
        std::uint64_t used_cols = 1;
        for (const Row& row : rows) used_cols = std::max<std::uint64_t>(used_cols, row.cells.size());
        out.right = std::max<std::uint64_t>(rect.left, used_cols - 1);
    }
    return out;
}

std::expected<ArrayRows, ErrorValue> reference_array(const RangeExpr& range, const EvalContext& ctx) {
    auto resolved = resolve_range(range, ctx);
    if (!resolved) return std::unexpected(resolved.error());
    ArrayRows out;
    if (resolved->external) {
        for (const auto& row : *resolved->external) {
            auto& dest = out.emplace_back();
            dest.reserve(row.size());
            for (const CellValue& cell : row) dest.push_back(cell_to_value(cell));
        }
        return out;
    }
    std::uint64_t total_rows = 0;
    for (SheetRect& r : resolved->rects) {
        r = within_used_area(r);
        total_rows += r.height();
        if (too_many(total_rows, r.width())) return std::unexpected(ErrorValue::Num);
    }
    out.reserve(total_rows);
    for (const SheetRect& r : resolved->rects) {
        const std::size_t first = out.size();
        for (std::uint64_t i = 0; i < r.height(); ++i) out.emplace_back(r.width());
        // Positions without a stored cell stay empty values, which cost no allocation.
        for_each_stored_cell(r, [&](std::uint64_t row, std::uint64_t col, const CellValue& cell) {
            out[first + row][col] = cell_to_value(cell);
        });
    }
    return out;
}

std::expected<std::vector<CellValue>, ErrorValue> reference_cells(const RangeExpr& range, const EvalContext& ctx) {
    auto rows = reference_rows(range, ctx);
    if (!rows) return std::unexpected(rows.error());
    std::vector<CellValue> flat;
    for (auto& row : *rows) {
        for (auto& cell : row) flat.push_back(std::move(cell));
    }
    return flat;
}

std::optional<std::vector<CellValue>> sheet_span_cells(const CellRefToken& ref, const EvalContext& ctx) {
    const auto sheets = sheets_of_reference(ref.sheet, ref.sheet_end, ctx);
    if (!sheets) return std::nullopt;
    const auto pos = parse_cell_ref(ref.text);
    if (!pos) return std::nullopt;
    std::vector<CellValue> out;
    for (const Sheet* s : *sheets) {
        const Cell* cell = cell_at(*s, pos->first, pos->second);
        out.push_back(cell ? cell_for_evaluation(cell->value) : CellValue::empty());
    }
    return out;
}

std::optional<RangeExpr> expand_column_range(const ColRangeToken& columns, const EvalContext& ctx) {
    if (!col_letters_to_index(columns.col_inicio) || !col_letters_to_index(columns.col_fim)) return std::nullopt;
    const Sheet* sheet = ctx.sheet;
    if (columns.sheet) {
        const auto index = find_sheet_index(ctx.workbook->sheets, *columns.sheet);
        if (!index) return std::nullopt;
        sheet = &ctx.workbook->sheets[*index];
    }
    if (sheet == nullptr || !sheet->rows_loaded) return std::nullopt;
    const std::uint64_t n = std::max<std::uint64_t>(sheet->rows.size(), 1);
    RangeExpr out;
    out.start.sheet = columns.sheet;
    out.start.sheet_end = columns.sheet_end;
    out.start.text = columns.col_inicio + "1";
    out.end.sheet = columns.sheet;
    out.end.sheet_end = columns.sheet_end;
    out.end.text = columns.col_fim + std::to_string(n);
    return out;
}

std::expected<SheetRect, ErrorValue> arg_range_rect(std::span<const Expr> args, std::size_t index,
                                                    const EvalContext& ctx) {
    if (index >= args.size()) return std::unexpected(ErrorValue::Value);
    const Expr* node = &args[index];
    std::optional<Expr> resolved;
    std::optional<RangeExpr> expanded;
    if (const auto* cols = node->as<ColRangeToken>()) {
        expanded = expand_column_range(*cols, ctx);
        if (!expanded) return std::unexpected(ErrorValue::Ref);
    } else if (const auto* name = defined_name_node(*node, ctx)) {
        resolved = resolve_defined_name(name->name, ctx);
        if (!resolved) return std::unexpected(ErrorValue::Name);
        if (!resolved->as<RangeExpr>()) return std::unexpected(ErrorValue::Value);
        node = &*resolved;
    } else if (!node->as<RangeExpr>()) {
        return std::unexpected(ErrorValue::Value);
    }
    const RangeExpr& range = expanded ? *expanded : *node->as<RangeExpr>();
    const auto sheet = choose_sheet(range.start.sheet, ctx);
    if (!sheet) return std::unexpected(sheet.error());
    const auto c = corners(range.start.text, range.end.text);
    if (!c) return std::unexpected(ErrorValue::Ref);
    return SheetRect{*sheet, c->top, c->left, c->bottom, c->right};
}

std::expected<CellRows, ErrorValue> arg_range_matrix(std::span<const Expr> args, std::size_t index,
                                                     const EvalContext& ctx) {
    auto rect = arg_range_rect(args, index, ctx);
    if (!rect) return std::unexpected(rect.error());
    // Only a rectangle too large to read whole is cut at the used area: readers that count
    // positions (INDEX, MATCH) see every position of any rectangle that can be read.
    if (too_many(rect->height(), rect->width())) rect = within_used_area(*rect);
    if (too_many(rect->height(), rect->width())) return std::unexpected(ErrorValue::Num);
    CellRows out;
    out.reserve(rect->height());
    append_rect_rows(*rect, out);
    return out;
}

std::expected<CellRows, ErrorValue> arg_matrix(std::span<const Expr> args, std::size_t index, const EvalContext& ctx) {
    if (index < args.size()) {
        auto value = eval_node(args[index], ctx);
        if (value && value->is_array()) {
            CellRows rows;
            for (const auto& row : value->as_array()) {
                auto& dest = rows.emplace_back();
                for (const auto& v : row) dest.push_back(value_to_cell_value(v));
            }
            return rows;
        }
    }
    return arg_range_matrix(args, index, ctx);
}

std::expected<std::vector<CellValue>, ErrorValue> arg_vector(std::span<const Expr> args, std::size_t index,
                                                             const EvalContext& ctx) {
    auto rows = arg_matrix(args, index, ctx);
    if (!rows) return std::unexpected(rows.error());
    if (rows->empty()) return std::vector<CellValue>{};
    if (rows->size() == 1) return std::move((*rows)[0]);
    std::vector<CellValue> column;
    for (auto& row : *rows) {
        if (row.size() != 1) return std::unexpected(ErrorValue::Value);
        column.push_back(std::move(row[0]));
    }
    return column;
}

namespace {

const BoundValue* variable(std::string_view name, const EvalContext& ctx) {
    return ctx.scope == nullptr ? nullptr : lookup_binding(ctx.scope, normalise_name(name));
}

bool is_reference_kind(const Expr& node) {
    return node.kind() == ExprKind::CellRef || node.kind() == ExprKind::Range || node.kind() == ExprKind::ColRange;
}

}  // namespace

const Expr* reference_node(const Expr& node, const EvalContext& ctx, std::optional<Expr>& storage) {
    if (is_reference_kind(node)) return &node;
    const auto* name = defined_name_node(node, ctx);
    if (name == nullptr) return nullptr;
    if (const BoundValue* bound = variable(name->name, ctx)) return &std::get<ReferenceValue>(*bound).node;
    storage = resolve_defined_name(name->name, ctx);
    if (!storage || !is_reference_kind(*storage)) {
        storage.reset();
        return nullptr;
    }
    return &*storage;
}

bool is_bound_variable(std::string_view name, const EvalContext& ctx) { return variable(name, ctx) != nullptr; }

const NameExpr* defined_name_node(const Expr& node, const EvalContext& ctx) {
    const auto* name = node.as<NameExpr>();
    if (name == nullptr) return nullptr;
    const BoundValue* bound = variable(name->name, ctx);
    if (bound != nullptr && !std::holds_alternative<ReferenceValue>(*bound)) return nullptr;
    return name;
}

std::optional<Expr> resolve_defined_name(std::string_view name, const EvalContext& ctx, int depth) {
    if (depth >= 10) return std::nullopt;
    if (depth == 0) {
        if (const BoundValue* bound = variable(name, ctx)) {
            if (const auto* reference = std::get_if<ReferenceValue>(bound)) return reference->node;
            return std::nullopt;
        }
    }
    const auto& names = *ctx.workbook->named_ranges;
    const NamedRange* found = nullptr;
    if (const auto local = ctx.sheet_index()) {
        for (const NamedRange& n : names) {
            if (n.local_sheet_id && *n.local_sheet_id == *local && detail::ascii_iequals(n.name, name)) {
                found = &n;
                break;
            }
        }
    }
    if (found == nullptr) {
        for (const NamedRange& n : names) {
            if (!n.local_sheet_id && detail::ascii_iequals(n.name, name)) {
                found = &n;
                break;
            }
        }
    }
    if (found == nullptr) return std::nullopt;
    std::string_view text = text::trim(found->range);
    while (!text.empty() && text.front() == '=') text.remove_prefix(1);
    auto tokens = tokenize_formula(text, true);
    if (!tokens) return std::nullopt;
    auto expr = parse_formula(std::move(*tokens));
    if (!expr) return std::nullopt;
    if (const auto* inner = expr->as<NameExpr>()) return resolve_defined_name(inner->name, ctx, depth + 1);
    return std::move(*expr);
}

EvalValue cell_to_value(const CellValue& cell) {
    switch (cell.kind()) {
        case CellValueKind::string: return EvalValue::text(cell.text());
        case CellValueKind::number: return EvalValue::number(cell.as_number());
        case CellValueKind::boolean: return EvalValue::boolean(cell.as_bool());
        case CellValueKind::empty: return EvalValue::empty();
        case CellValueKind::error: return EvalValue::error(error_from_text(cell.text()));
        case CellValueKind::datetime:
            if (const auto serial = consulta::parse_iso_datetime(cell.text(), false)) return EvalValue::number(*serial);
            return EvalValue::text(cell.text());
    }
    return EvalValue::empty();
}

CellValue cell_for_evaluation(const CellValue& cell) {
    if (cell.is_datetime()) {
        if (const auto serial = consulta::parse_iso_datetime(cell.text(), false)) return CellValue::number(*serial);
    }
    return cell;
}

const CellValue& evaluation_view(const CellValue& cell, CellValue& scratch) {
    if (!cell.is_datetime()) return cell;
    const auto serial = consulta::parse_iso_datetime(cell.text(), false);
    if (!serial) return cell;
    scratch = CellValue::number(*serial);
    return scratch;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> reference_top_left(const Expr& node) {
    if (const auto* cell = node.as<CellRefToken>()) return parse_cell_ref(cell->text);
    if (const auto* range = node.as<RangeExpr>()) {
        const auto c = corners(range->start.text, range->end.text);
        if (!c) return std::nullopt;
        return std::pair{c->top, c->left};
    }
    return std::nullopt;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> reference_dimensions(const Expr& node, const EvalContext& ctx) {
    if (const auto* cell = node.as<CellRefToken>()) {
        if (!parse_cell_ref(cell->text)) return std::nullopt;
        return std::pair<std::uint64_t, std::uint64_t>{1, 1};
    }
    if (const auto* range = node.as<RangeExpr>()) {
        const auto c = corners(range->start.text, range->end.text);
        if (!c) return std::nullopt;
        return std::pair{c->bottom - c->top + 1, c->right - c->left + 1};
    }
    if (const auto* name = defined_name_node(node, ctx)) {
        const auto resolved = resolve_defined_name(name->name, ctx);
        if (!resolved) return std::nullopt;
        return reference_dimensions(*resolved, ctx);
    }
    const auto value = eval_node(node, ctx);
    if (!value || !value->is_array()) return std::nullopt;
    const auto& rows = value->as_array();
    if (rows.empty() || rows[0].empty()) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>{rows.size(), rows[0].size()};
}

}  // namespace ondrel::sheets::formula

