#include "formula_fixture.hpp"

#include <gtest/gtest.h>

#include "sheets/formula/number_text.hpp"
#include "sheets/formula/token.hpp"

namespace ondrel::sheets::formula::testing {

CellValue cell(std::string_view s) {
    if (s.empty()) return CellValue::empty();
    if (s[0] == '#') return CellValue::error(std::string(s));
    if (s[0] == '\'') return CellValue::string(std::string(s.substr(1)));
    if (s[0] == '@') return CellValue::datetime(std::string(s.substr(1)));
    if (s == "TRUE" || s == "FALSE") return CellValue::boolean(s == "TRUE");
    if (const auto n = parse_plain_number(s)) return CellValue::number(*n);
    return CellValue::string(std::string(s));
}

Workbook workbook(const std::vector<SheetSpec>& sheets) {
    Workbook wb = default_workbook();
    for (const auto& written : sheets) {
        Sheet s = new_sheet(written.name);
        auto& rows = s.rows.make_mut();
        for (const auto& r : written.rows) {
            Row row;
            for (const auto& c : r) row.cells.emplace_back(cell(c));
            rows.push_back(std::move(row));
        }
        s.rows_loaded = written.loaded;
        wb.sheets.push_back(std::move(s));
    }
    return wb;
}

namespace {

EvalResult evaluate_with(const Workbook& wb, std::string_view formula, std::size_t sheet, LookupIndexCache* cache) {
    auto tokens = tokenize(formula, false);
    if (!tokens) return std::unexpected(tokens.error());
    auto expr = parse_formula(std::move(*tokens));
    if (!expr) return std::unexpected(expr.error());
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets.at(sheet);
    ctx.lookup_indexes = cache;
    return eval_node(*expr, ctx);
}

}  // namespace

EvalResult evaluate(const Workbook& wb, std::string_view formula, std::size_t sheet) {
    return evaluate_with(wb, formula, sheet, nullptr);
}

EvalResult evaluate_in_pass(const Workbook& wb, std::string_view formula, LookupIndexCache& cache) {
    return evaluate_with(wb, formula, 0, &cache);
}

void expect_results(const Workbook& wb, std::span<const FormulaCase> cases, std::size_t sheet) {
    for (const auto& c : cases) EXPECT_EQ(show(evaluate(wb, c.formula, sheet)), c.result) << c.formula;
}

std::string show(const EvalValue& v) {
    switch (v.kind()) {
        case ValueKind::Number: return number_to_text(v.as_number());
        case ValueKind::Text: return "\"" + v.as_text() + "\"";
        case ValueKind::Bool: return v.as_bool() ? "TRUE" : "FALSE";
        case ValueKind::Empty: return "<empty>";
        case ValueKind::Error: return std::string(error_text(v.as_error()));
        case ValueKind::Array: {
            std::string out = "{";
            const auto& rows = v.as_array();
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (r > 0) out += ";";
                for (std::size_t c = 0; c < rows[r].size(); ++c) {
                    if (c > 0) out += ",";
                    out += show(rows[r][c]);
                }
            }
            return out + "}";
        }
    }
    return "?";
}

std::string show(const EvalResult& r) { return r ? show(*r) : r.error().message(); }

namespace {

constexpr const char* kBinaryNames[] = {"Add", "Sub", "Mul", "Div", "Pow", "Concat",
                                        "Eq",  "NotEq", "Lt", "Gt", "Lte", "Gte"};
constexpr const char* kUnaryNames[] = {"Neg", "Plus", "Percent"};

std::string ref_text(const CellRefToken& r) {
    std::string out;
    if (r.sheet) out += *r.sheet;
    if (r.sheet_end) out += ":" + *r.sheet_end;
    if (r.sheet) out += "!";
    return out + (r.col_absolute ? "$" : "") + r.text + (r.row_absolute ? "'" : "");
}

std::string list(const std::vector<Expr>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += show_tree(items[i]);
    }
    return out;
}

}  // namespace

std::string show_tree(const Expr& e) {
    switch (e.kind()) {
        case ExprKind::Number: return number_to_text(e.as_number());
        case ExprKind::Str: return "\"" + e.as_str() + "\"";
        case ExprKind::Bool: return e.as_bool() ? "TRUE" : "FALSE";
        case ExprKind::Missing: return "Missing";
        case ExprKind::ColRange: {
            const auto& c = *e.as<ColRangeToken>();
            return "ColRange(" + (c.sheet ? *c.sheet + "!" : "") + c.col_inicio + ":" + c.col_fim + ")";
        }
        case ExprKind::ErroLiteral: return std::string(error_text(e.as_error()));
        case ExprKind::CellRef: return "CellRef(" + ref_text(*e.as<CellRefToken>()) + ")";
        case ExprKind::Range: {
            const auto& r = *e.as<RangeExpr>();
            return "Range(" + ref_text(r.start) + ":" + ref_text(r.end) + ")";
        }
        case ExprKind::Binary: {
            const auto& b = *e.as<BinaryExpr>();
            return std::string("Binary(") + kBinaryNames[static_cast<int>(b.op)] + ", " + show_tree(*b.left) + ", " +
                   show_tree(*b.right) + ")";
        }
        case ExprKind::Unary: {
            const auto& u = *e.as<UnaryExpr>();
            return std::string("Unary(") + kUnaryNames[static_cast<int>(u.op)] + ", " + show_tree(*u.operand) + ")";
        }
        case ExprKind::Call: {
            const auto& c = *e.as<CallExpr>();
            return "Call " + c.name + "[" + list(c.args) + "]";
        }
        case ExprKind::Name: return "Name " + e.as<NameExpr>()->name;
        case ExprKind::Array: {
            std::string out = "Array[";
            const auto& rows = e.as<ArrayExpr>()->rows;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (r > 0) out += "; ";
                out += "[" + list(rows[r]) + "]";
            }
            return out + "]";
        }
        case ExprKind::Apply: {
            const auto& a = *e.as<ApplyExpr>();
            return "Apply(args [" + list(a.args) + "], callee " + show_tree(*a.callee) + ")";
        }
    }
    return "?";
}

}  // namespace ondrel::sheets::formula::testing
