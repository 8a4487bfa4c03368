#include "sheets/formula/dependency/references.hpp"

#include "sheets/consulta/formulas.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/context.hpp"
#include "sheets/formula/names.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"
#include "sheets/model/a1.hpp"
#include "core/text/utf8.hpp"

#include <algorithm>

namespace ondrel::sheets::formula::dependency {
namespace {

class ReferenceWalk {
public:
    ReferenceWalk(std::string_view current_sheet, const Workbook& workbook, std::vector<CellKey>& target)
        : current_(current_sheet), wb_(workbook), target_(target) {}

    void walk(const Expr& root) {
        // Operator chains are left-deep and may be thousands long: their left spine is a loop.
        const Expr* node = &root;
        while (node != nullptr) {
            const Expr* next = nullptr;
            std::visit(
                [&](const auto& n) {
                    using N = std::decay_t<decltype(n)>;
                    if constexpr (std::is_same_v<N, CellRefToken>) {
                        add_cell(n);
                    } else if constexpr (std::is_same_v<N, ValueBox<RangeExpr>>) {
                        add_range(n.get());
                    } else if constexpr (std::is_same_v<N, ValueBox<ColRangeToken>>) {
                        add_columns(n.get());
                    } else if constexpr (std::is_same_v<N, BinaryExpr>) {
                        walk(*n.right);
                        next = &*n.left;
                    } else if constexpr (std::is_same_v<N, UnaryExpr>) {
                        next = &*n.operand;
                    } else if constexpr (std::is_same_v<N, CallExpr>) {
                        if (!n.args.empty() && is_sqlquery_name(n.name)) add_query_sheets(n.args.front());
                        for (const Expr& arg : n.args) walk(arg);
                    } else if constexpr (std::is_same_v<N, NameExpr>) {
                        add_name(n.name);
                    } else if constexpr (std::is_same_v<N, ArrayExpr>) {
                        for (const auto& row : n.rows) {
                            for (const Expr& e : row) walk(e);
                        }
                    } else if constexpr (std::is_same_v<N, ApplyExpr>) {
                        walk(*n.callee);
                        for (const Expr& arg : n.args) walk(arg);
                    }
                },
                node->node());
            node = next;
        }
    }

private:
    // Positions of the sheets a reference covers, in workbook order; empty when one is missing.
    std::vector<std::size_t> sheets_of(const std::optional<std::string>& first,
                                       const std::optional<std::string>& second) const {
        if (first && second) {
            const auto a = find_sheet_index(wb_.sheets, *first);
            const auto b = find_sheet_index(wb_.sheets, *second);
            if (!a || !b) return {};
            std::vector<std::size_t> out;
            for (std::size_t i = std::min(*a, *b); i <= std::max(*a, *b); ++i) out.push_back(i);
            return out;
        }
        const auto i = find_sheet_index(wb_.sheets, first ? std::string_view(*first) : current_);
        if (!i) return {};
        return {*i};
    }

    void add_cell(const CellRefToken& ref) {
        const auto pos = parse_cell_ref(ref.text);
        if (!pos) return;
        for (std::size_t s : sheets_of(ref.sheet, ref.sheet_end)) {
            target_.push_back(CellKey{wb_.sheets[s].name, pos->first, pos->second});
        }
    }

    void add_range(const RangeExpr& range) {
        const auto a = parse_cell_ref(range.start.text);
        const auto b = parse_cell_ref(range.end.text);
        if (!a || !b) return;
        Rect r{std::min(a->first, b->first), std::min(a->second, b->second), std::max(a->first, b->first),
               std::max(a->second, b->second)};
        if (r.top >= kGridRows || r.left >= kGridCols) return;
        r.bottom = std::min<std::uint64_t>(r.bottom, kGridRows - 1);
        r.right = std::min<std::uint64_t>(r.right, kGridCols - 1);
        const std::uint64_t area = (r.bottom - r.top + 1) * (r.right - r.left + 1);
        for (std::size_t s : sheets_of(range.start.sheet, range.start.sheet_end)) {
            const std::string& name = wb_.sheets[s].name;
            if (area > kMaxExpandedRangeCells) {
                target_.push_back(range_node_key(name, r));
                continue;
            }
            for (std::uint64_t row = r.top; row <= r.bottom; ++row) {
                for (std::uint64_t col = r.left; col <= r.right; ++col) target_.push_back(CellKey{name, row, col});
            }
        }
    }

    void add_columns(const ColRangeToken& cols) {
        const auto a = col_letters_to_index(cols.col_inicio);
        const auto b = col_letters_to_index(cols.col_fim);
        if (!a || !b) return;
        for (std::size_t s : sheets_of(cols.sheet, cols.sheet_end)) {
            for (std::uint64_t c = std::min(*a, *b); c <= std::max(*a, *b); ++c) {
                target_.push_back(whole_column_key(wb_.sheets[s].name, c));
            }
        }
    }

    // A query written as a literal reads every column of the sheets its text names; a query
    // computed at run time (a cell, a concatenation) cannot be told and adds nothing here.
    void add_query_sheets(const Expr& first) {
        const auto* sql = first.as<std::string>();
        if (sql == nullptr) return;
        for (const std::size_t s : consulta::abas_citadas_na_consulta(wb_, *sql)) {
            const Sheet& sheet = wb_.sheets[s];
            std::uint64_t columns = sheet.max_col;
            if (sheet.rows_loaded) {
                for (const Row& row : sheet.rows.get()) columns = std::max<std::uint64_t>(columns, row.cells.size());
            }
            for (std::uint64_t c = 0; c < columns; ++c) target_.push_back(whole_column_key(sheet.name, c));
        }
    }

    const NamedRange* find_name(const std::string& upper) const {
        const auto& names = *wb_.named_ranges;
        if (const auto sheet = find_sheet_index(wb_.sheets, current_)) {
            for (const NamedRange& n : names) {
                if (n.local_sheet_id && *n.local_sheet_id == *sheet && detail::ascii_upper_copy(n.name) == upper) return &n;
            }
        }
        for (const NamedRange& n : names) {
            if (!n.local_sheet_id && detail::ascii_upper_copy(n.name) == upper) return &n;
        }
        return nullptr;
    }

    void add_name(std::string_view text) {
        const std::string upper = detail::ascii_upper_copy(text);
        const NamedRange* name = find_name(upper);
        if (name == nullptr) return;
        // A name that reaches itself, directly or through other names, adds nothing more once it
        // is being expanded; the walk of its definition ends there.
        if (std::find(expanding_.begin(), expanding_.end(), name) != expanding_.end()) return;
        std::string_view body = text::trim(name->range);
        while (!body.empty() && body.front() == '=') body.remove_prefix(1);
        auto tokens = tokenize(body, true);
        if (!tokens) return;
        const auto tree = parse_formula(std::move(*tokens));
        if (!tree) return;
        expanding_.push_back(name);
        walk(*tree);
        expanding_.pop_back();
    }

    std::string_view current_;
    const Workbook& wb_;
    std::vector<CellKey>& target_;
    std::vector<const NamedRange*> expanding_;
};

}  // namespace

void collect_references(const Expr& node, std::string_view current_sheet, const Workbook& workbook,
                        std::vector<CellKey>& target) {
    ReferenceWalk(current_sheet, workbook, target).walk(node);
}

bool is_sqlquery_name(std::string_view name) {
    const std::string upper = detail::ascii_upper_copy(strip_file_prefix(name));
    return pt_function_to_en(upper) == "SQLQUERY";
}

}  // namespace ondrel::sheets::formula::dependency
