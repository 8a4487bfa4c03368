#pragma once
// A differential table of formulas: the same formulas over the same columns of numbers are
// evaluated by us and recalculated by Gnumeric, and must agree to a relative 1e-9. A row may
// instead give our answer where it differs from the other program's on purpose; that row
// checks our answer and prints Gnumeric's for the record.
#include "gnumeric_recalc.hpp"

#include "sheets/api/construction.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/number_text.hpp"
#include "sheets/formula/parser.hpp"
#include "sheets/formula/tokenizer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <span>
#include <string>
#include <vector>

namespace ondrel::sheets::testing {

struct DifferentialRow {
    const char* formula;  // file form: English names, "," between arguments
    // Empty when the two programs must agree; otherwise our answer, which differs from the
    // other program's on purpose.
    const char* ours = "";
    // The formula Gnumeric is given when it differs from ours (its own name for the same
    // quantity); empty for the same formula.
    const char* theirs = "";
};

// Our result of a formula on the first sheet: a number in the round-trip form, an error text,
// a text as itself, TRUE or FALSE, or the failure message.
inline std::string our_formula_result(const Workbook& wb, const char* formula) {
    using namespace ondrel::sheets::formula;
    auto tokens = tokenize(formula, true);
    if (!tokens) return tokens.error().message();
    auto expr = parse_formula(std::move(*tokens));
    if (!expr) return expr.error().message();
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    const auto v = eval_node(*expr, ctx);
    if (!v) return v.error().message();
    if (v->is_number()) return number_to_text(v->as_number());
    if (v->is_error()) return std::string(error_text(v->as_error()));
    if (v->is_text()) return v->as_text();
    if (v->is_bool()) return v->as_bool() ? "TRUE" : "FALSE";
    return "unexpected value";
}

inline bool results_agree(const std::string& ours, const std::string& theirs) {
    const auto a = formula::parse_plain_number(ours);
    const auto b = formula::parse_plain_number(theirs);
    if (!a || !b || std::isnan(*a) || std::isnan(*b)) return ours == theirs;
    if (*a == *b) return true;  // infinities too
    const double scale = std::max(std::fabs(*a), std::fabs(*b));
    return std::fabs(*a - *b) <= 1e-9 * scale || std::fabs(*a - *b) < 1e-12;
}

// Row i's formula goes into `column` of row i beside `cells` (the same cells as `wb`'s first
// sheet holds); Gnumeric recalculates and every row is compared with our result. Formulas that
// compute over arrays are given to Gnumeric as array formulas (`array_formulas`), the way
// spreadsheets that evaluate such formulas element by element everywhere store them for it.
inline void expect_gnumeric_agreement(const Workbook& wb, std::vector<GnumericCell> cells,
                                      std::span<const DifferentialRow> rows, std::uint32_t column,
                                      bool array_formulas = false) {
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        const char* theirs = *rows[i].theirs != '\0' ? rows[i].theirs : rows[i].formula;
        cells.push_back({i, column, std::string("=") + theirs, array_formulas});
    }

    std::string log;
    const auto recalculated = gnumeric_recalc(cells, log);
    ASSERT_TRUE(recalculated) << log;
    for (std::uint32_t i = 0; i < rows.size(); ++i) {
        const DifferentialRow& row = rows[i];
        const std::string theirs =
            i < recalculated->size() && column < (*recalculated)[i].size() ? (*recalculated)[i][column] : "";
        const std::string ours = our_formula_result(wb, row.formula);
        if (*row.ours == '\0') {
            EXPECT_TRUE(results_agree(ours, theirs)) << row.formula << ": ours " << ours << ", Gnumeric " << theirs;
        } else {
            EXPECT_TRUE(results_agree(ours, row.ours)) << row.formula << ": ours " << ours << ", expected " << row.ours;
            // A long text (a repetition's) is cut for the record.
            std::cout << "intended difference: " << row.formula << ": ours " << ours << ", Gnumeric "
                      << theirs.substr(0, 60) << (theirs.size() > 60 ? "..." : "") << "\n";
        }
    }
}

// Columns of written cells from A, row 1 down: a number, "'" and a text, or "" for no cell. Both
// programs get the same cells; the formulas go in column K (or the first column after the data).
template <class Written>
void expect_gnumeric_agreement(const std::vector<std::vector<Written>>& columns, std::span<const DifferentialRow> rows,
                               bool array_formulas) {
    Workbook wb = default_workbook();
    Sheet sheet = new_sheet("Sheet1");
    auto& stored = sheet.rows.make_mut();
    std::vector<GnumericCell> cells;
    for (std::uint32_t col = 0; col < columns.size(); ++col) {
        for (std::uint32_t r = 0; r < columns[col].size(); ++r) {
            const std::string_view written = columns[col][r];
            if (written.empty()) continue;
            if (stored.size() <= r) stored.resize(r + 1);
            auto& row = stored[r].cells;
            if (row.size() <= col) row.resize(col + 1);
            const bool text = written.front() == '\'';
            row[col] = Cell(text ? CellValue::string(std::string(written.substr(1)))
                                 : CellValue::number(*formula::parse_plain_number(written)));
            cells.push_back({r, col, std::string(written)});
        }
    }
    sheet.rows_loaded = true;
    wb.sheets.push_back(std::move(sheet));
    const auto column = std::max<std::uint32_t>(10, static_cast<std::uint32_t>(columns.size()));
    expect_gnumeric_agreement(wb, std::move(cells), rows, column, array_formulas);
}

// Columns of numbers from A, row 1 down.
inline void expect_gnumeric_agreement(const std::vector<std::vector<double>>& columns,
                                      std::span<const DifferentialRow> rows) {
    std::vector<std::vector<std::string>> written(columns.size());
    for (std::size_t col = 0; col < columns.size(); ++col) {
        for (const double n : columns[col]) written[col].push_back(formula::number_to_text(n));
    }
    expect_gnumeric_agreement(written, rows, false);
}

}  // namespace ondrel::sheets::testing
