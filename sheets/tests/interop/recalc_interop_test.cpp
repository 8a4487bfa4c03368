// The recalculation against Gnumeric: a workbook of chains, 3-D references, whole columns, spills,
// INDIRECT, cycles and volatile cells is written as .xlsx by openpyxl, recalculated by ssconvert,
// and recalculated here from the same cells; every cell must agree except the rows that differ
// on purpose, which check our value and print Gnumeric's.
#include "formula_differential.hpp"

#include "core/tests/interop/zip_tools.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/dependency/full_recalc.hpp"
#include "sheets/formula/dependency/recalc_after_edit.hpp"
#include "sheets/formula/number_text.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace ondrel::sheets::testing {
namespace {

struct BookCell {
    const char* sheet;
    const char* a1;
    std::string content;  // a number, or "=" and a formula in file form
    // Our value where it differs from Gnumeric's on purpose, and why.
    const char* ours = "";
    const char* why = "";
};

std::vector<BookCell> book_cells() {
    std::vector<BookCell> cells = {
        {"Jan", "A1", "1"}, {"Jan", "A2", "2"}, {"Jan", "A3", "3"}, {"Jan", "A4", "4"}, {"Jan", "A5", "5"},
        {"Jan", "B1", "=A1*2"}, {"Jan", "C1", "=B1+1"},
        {"Fev", "A1", "10"},
        {"Fev", "B1", "=SUM(Jan:Mar!A1)"},
        {"Fev", "B2", "=SUM(Jan!A:A)"},
        {"Fev", "B3", "=INDIRECT(\"Jan!C200\")*2"},
        {"Fev", "B4", "=OFFSET(Jan!A1,2,0)"},
        {"Fev", "B5", "=IF(NOW()>0,1,0)"},
        {"Fev", "B6", "=B7+1", "#CIRC!", "a reference cycle shows #CIRC! when iteration is off"},
        {"Fev", "B7", "=B6+1", "#CIRC!", "a reference cycle shows #CIRC! when iteration is off"},
        {"Fev", "B8", "=B6*2", "#CIRC!", "reads a cycle cell"},
        {"Fev", "B9", "=SEQUENCE(3)", "1", "Gnumeric has no dynamic arrays"},
        {"Fev", "B10", "", "2", "spilled by B9"},
        {"Fev", "B11", "", "3", "spilled by B9"},
        {"Fev", "B12", "=SUM(Jan!A1:A5)+COUNT(Jan!C:C)"},
        {"Fev", "B13", "=IF(B3>0,\"sim\",\"nao\")"},
        {"Fev", "B14", "=Jan!C200+Mar!A1"},
        {"Fev", "B15", "=SUM(B9:B11)", "6", "reads the spill of B9"},
        {"Fev", "C1", "=SUM(Jan!C1:C200)"},
        {"Fev", "C2", "=MAX(Jan!A1:C200)-MIN(Jan!B:B)"},
        {"Mar", "A1", "5"},
        {"Mar", "A2", "=Fev!B1*10"},
        {"Mar", "A3", "=SUM(Fev!B1:B5)+A2"},
    };
    for (int r = 2; r <= 200; ++r) cells.push_back({"Jan", nullptr, "=C" + std::to_string(r - 1) + "+1"});
    return cells;
}

std::string a1_of(const BookCell& c, std::size_t index) {
    if (c.a1 != nullptr) return c.a1;
    return "C" + std::to_string(index - 26);  // the chain rows follow the listed cells
}

std::string our_value(const CellValue& v) {
    switch (v.kind()) {
        case CellValueKind::number: return formula::number_to_text(v.as_number());
        case CellValueKind::boolean: return v.as_bool() ? "TRUE" : "FALSE";
        case CellValueKind::empty: return "";
        default: return v.text();
    }
}

using SheetTexts = std::map<std::string, std::vector<std::vector<std::string>>>;
const std::vector<std::string> kSheets{"Jan", "Fev", "Mar"};

// The cells in our model, formulas with ";" between arguments (no formula here has a comma in
// a text).
Workbook our_book(const std::vector<BookCell>& cells) {
    Workbook wb = default_workbook();
    for (const auto& name : kSheets) {
        Sheet s = new_sheet(name);
        s.rows_loaded = true;
        wb.sheets.push_back(std::move(s));
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const BookCell& c = cells[i];
        if (c.content.empty()) continue;
        const auto pos = formula::parse_cell_ref(a1_of(c, i));
        auto& rows = wb.sheets[find_sheet_index(wb.sheets, c.sheet).value()].rows.make_mut();
        if (rows.size() <= pos->first) rows.resize(pos->first + 1);
        auto& row = rows[pos->first].cells;
        if (row.size() <= pos->second) row.resize(pos->second + 1);
        if (c.content.starts_with('=')) {
            std::string f = c.content.substr(1);
            std::replace(f.begin(), f.end(), ',', ';');
            row[pos->second].formula = f;
        } else {
            row[pos->second].value = CellValue::number(std::stod(c.content));
        }
    }
    return wb;
}

// The cells written by openpyxl and recalculated by ssconvert, one text table per sheet.
std::optional<SheetTexts> gnumeric_book(const std::vector<BookCell>& cells, std::string& log) {
    std::string script = "import openpyxl\nwb = openpyxl.Workbook()\nwb.active.title = 'Jan'\n"
                         "wb.create_sheet('Fev')\nwb.create_sheet('Mar')\n";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const BookCell& c = cells[i];
        if (c.content.empty()) continue;
        const bool text = c.content.starts_with('=');
        script += "wb['" + std::string(c.sheet) + "']['" + a1_of(c, i) + "'] = " + (text ? "'" : "") + c.content +
                  (text ? "'" : "") + "\n";
    }
    ondrel::testing::ScratchDir dir;
    const auto xlsx = dir.path() / "book.xlsx";
    script += "wb.save('" + xlsx.string() + "')\n";
    ondrel::testing::spill(dir.path() / "make.py", script);
    const auto made = ondrel::testing::run("/usr/bin/python3 " + ondrel::testing::sh(dir.path() / "make.py"));
    log = made.output;
    if (made.status != 0) return std::nullopt;
    const auto ran = ondrel::testing::run("ssconvert -S --recalc -T Gnumeric_stf:stf_assistant -O 'format=raw separator=;' " +
                                          ondrel::testing::sh(xlsx) + " " + ondrel::testing::sh(dir.path() / "out_%s.txt"));
    log = ran.output;
    if (ran.status != 0) return std::nullopt;
    SheetTexts theirs;
    for (const auto& name : kSheets) {
        theirs[name] = parse_raw_export(ondrel::testing::slurp(dir.path() / ("out_" + name + ".txt")));
    }
    return theirs;
}

void expect_agreement(const std::vector<BookCell>& cells, const Workbook& wb, SheetTexts& theirs) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const BookCell& c = cells[i];
        const std::string a1 = a1_of(c, i);
        const auto pos = formula::parse_cell_ref(a1);
        const Sheet& sheet = wb.sheets[find_sheet_index(wb.sheets, c.sheet).value()];
        const Cell* cell = cell_at(sheet, pos->first, pos->second);
        const std::string ours = cell == nullptr ? "" : our_value(cell->value);
        const auto& rows = theirs[c.sheet];
        const std::string other = pos->first < rows.size() && pos->second < rows[pos->first].size()
                                      ? rows[pos->first][pos->second]
                                      : "";
        const std::string where = std::string(c.sheet) + "!" + a1 + " " + c.content;
        if (*c.ours != '\0') {
            EXPECT_EQ(ours, c.ours) << where;
            std::cout << "  differs on purpose: " << where << ": ours " << ours << ", Gnumeric " << other << " ("
                      << c.why << ")\n";
            continue;
        }
        EXPECT_TRUE(results_agree(ours, other)) << where << ": ours " << ours << ", Gnumeric " << other;
    }
}

TEST(RecalcInterop, FullRecalculationAgreesWithGnumeric) {
    const auto cells = book_cells();
    Workbook wb = our_book(cells);
    ASSERT_TRUE(formula::dependency::recalc_all(wb).has_value());
    std::string log;
    auto theirs = gnumeric_book(cells, log);
    ASSERT_TRUE(theirs) << log;
    expect_agreement(cells, wb, *theirs);
}

TEST(RecalcInterop, RecalculationAfterAnEditAgreesWithGnumeric) {
    auto cells = book_cells();
    Workbook wb = our_book(cells);
    formula::dependency::DependencyGraphCache cache;
    formula::dependency::recalc_after_edit(wb, std::nullopt, cache, {});
    // The first recalculation gave B9 its spill range, which the graph is then built again for.
    formula::dependency::recalc_after_edit(wb, std::vector<CellKey>{}, cache, {});
    // Two values change; only their dependents are recomputed, through the cached graph.
    cells[0].content = "100";
    cells[3].content = "40";
    auto& jan = wb.sheets[0].rows.make_mut();
    jan[0].cells[0].value = CellValue::number(100);
    jan[3].cells[0].value = CellValue::number(40);
    const std::vector<CellKey> edited{CellKey{"Jan", 0, 0}, CellKey{"Jan", 3, 0}};
    const auto outcome = formula::dependency::recalc_after_edit(wb, edited, cache, {});
    EXPECT_EQ(outcome.timings.graph_time.count(), 0);
    std::string log;
    auto theirs = gnumeric_book(cells, log);
    ASSERT_TRUE(theirs) << log;
    expect_agreement(cells, wb, *theirs);
}

}  // namespace
}  // namespace ondrel::sheets::testing
