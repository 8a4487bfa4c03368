// Lookups and the search engine behind them: VLOOKUP, HLOOKUP, XLOOKUP, ADDRESS, INDIRECT,
// INDEX, MATCH, XMATCH, OFFSET, CHOOSE, SWITCH, IFNA.
#include "formula_fixture.hpp"

#include "sheets/formula/lookup_index.hpp"
#include "sheets/formula/lookup_search.hpp"
#include "sheets/formula/references.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::evaluate;
using testing::show;

using testing::FormulaCase;
using testing::expect_results;

CellVector vector_of(std::vector<CellValue> cells) {
    CellRows rows;
    for (auto& c : cells) rows.push_back({std::move(c)});
    return CellVector(CellBlock::of_rows(std::move(rows)), true);
}

TEST(LookupSearch, MatchAndSearchModes) {
    const auto n = [](double x) { return CellValue::number(x); };
    const auto s = [](const char* x) { return CellValue::string(x); };
    const CellVector ascending = vector_of({n(1), n(3), n(5)});
    const CellVector descending = vector_of({n(5), n(3), n(1)});
    const CellVector letters = vector_of({s("a"), s("A"), s("b")});
    const CellVector repeated = vector_of({n(1), n(3), n(3)});
    const CellVector mixed = vector_of({s("x"), n(7), CellValue::boolean(true), n(2), s("abc"), n(9)});
    const struct {
        const CellVector* list;
        EvalValue value;
        std::int32_t match;
        std::int32_t search;
        std::optional<std::uint64_t> index;
    } cases[] = {
        {&ascending, EvalValue::number(4), 0, 1, std::nullopt},
        {&ascending, EvalValue::number(4), 1, 1, 2},
        {&ascending, EvalValue::number(4), -1, 1, 1},
        {&ascending, EvalValue::number(4), 0, 2, std::nullopt},
        {&ascending, EvalValue::number(4), 1, 2, 2},
        {&ascending, EvalValue::number(4), -1, 2, 1},
        {&ascending, EvalValue::number(5), 0, 2, 2},
        {&ascending, EvalValue::number(6), 1, 2, std::nullopt},
        {&ascending, EvalValue::number(0), -1, 2, std::nullopt},
        {&ascending, EvalValue::number(3), 7, -1, 1},  // an unknown match mode is exact
        {&descending, EvalValue::number(4), 1, -2, 0},
        {&descending, EvalValue::number(4), -1, -2, 1},
        {&descending, EvalValue::number(1), 0, -2, 2},
        {&letters, EvalValue::text("A"), 0, 1, 0},
        {&letters, EvalValue::text("A"), 0, -1, 1},
        {&letters, EvalValue::text("?"), 2, -1, 2},
        {&letters, EvalValue::text("B*"), 2, 1, 2},
        {&letters, EvalValue::text("B*"), 0, 1, std::nullopt},
        {&repeated, EvalValue::number(2), 1, 1, 1},
        {&repeated, EvalValue::number(2), 1, -1, 2},
        {&mixed, EvalValue::number(5), 1, 1, 1},   // texts and booleans are not comparable with 5
        {&mixed, EvalValue::number(5), -1, 1, 3},
        {&mixed, EvalValue::number(8), 1, -1, 5},
        {&mixed, EvalValue::text("ab"), 1, 1, 4},
        {&mixed, EvalValue::text("AB*"), 2, 1, 4},
        {&mixed, EvalValue::boolean(true), 0, 1, 2},
    };
    const EvalContext ctx;
    for (const auto& c : cases) {
        EXPECT_EQ(xlookup_search(c.value, *c.list, c.match, c.search, ctx), c.index)
            << show(c.value) << " match " << c.match << " search " << c.search;
    }
    EXPECT_EQ(xlookup_search(EvalValue::number(1), CellVector(), 0, 1, ctx), std::nullopt);
}

// Exact lookups answered from the index of a pass agree with the scan: keys of every kind in
// column A (repeated, differing in case, numbers written as text, a date-time, blanks), looked
// up by VLOOKUP, MATCH, XLOOKUP and XMATCH with and without an index cache.
TEST(LookupSearch, IndexedExactLookupsAgreeWithTheScan) {
    std::vector<std::vector<std::string>> rows;
    const char* keys[] = {"3", "'Abc", "TRUE", "", "'3", "0", "'abc", "FALSE", "@2024-01-15", "'x y", "-1.5", "3"};
    for (int i = 0; i < 100; ++i) {
        const std::string key = keys[i % std::size(keys)];
        rows.push_back({i < 96 ? key : "", std::to_string(i)});
    }
    const Workbook wb = testing::workbook({{"Plan1", rows}});
    const char* values[] = {"3",     "\"3\"",   "\"ABC\"", "TRUE", "FALSE", "0",     "-0",    "\"x y\"",
                            "45306", "-1.5",    "\"-1.5\"", "7",    "C1",    "\"\"",  "\"ab*\"", "\"a?c\""};
    const char* shapes[] = {"VLOOKUP(%;A1:B100;2;FALSE)", "MATCH(%;A1:A100;0)", "XLOOKUP(%;A1:A100;B1:B100)",
                            "XMATCH(%;A1:A100)", "MATCH(%;A1:A100)"};
    LookupIndexCache cache;
    for (const char* shape : shapes) {
        for (const char* value : values) {
            std::string formula = shape;
            formula.replace(formula.find('%'), 1, value);
            EXPECT_EQ(show(testing::evaluate_in_pass(wb, formula, cache)), show(evaluate(wb, formula)))
                << formula;
        }
    }
}

TEST(LookupSearch, BisectionOverSortedColumnOfASheet) {
    // 1000 ascending keys 0, 2, 4, ... in column A; the search meets them by bisection.
    Workbook wb = testing::workbook({{"Plan1", {}}});
    auto& rows = wb.sheets[0].rows.make_mut();
    for (int i = 0; i < 1000; ++i) {
        Row row;
        row.cells.emplace_back(CellValue::number(2.0 * i));
        row.cells.emplace_back(CellValue::string("r" + std::to_string(i)));
        rows.push_back(std::move(row));
    }
    const FormulaCase cases[] = {
        {"XLOOKUP(998;A1:A1000;B1:B1000;;0;2)", "\"r499\""},
        {"XLOOKUP(999;A1:A1000;B1:B1000;\"-\";0;2)", "\"-\""},
        {"XLOOKUP(999;A1:A1000;B1:B1000;;-1;2)", "\"r499\""},
        {"XLOOKUP(999;A1:A1000;B1:B1000;;1;2)", "\"r500\""},
        {"XLOOKUP(-1;A1:A1000;B1:B1000;;-1;2)", "0"},  // the empty fourth argument is 0
        {"XLOOKUP(-1;A1:A1000;B1:B1000;\"-\";-1;2)", "\"-\""},
        {"XMATCH(1998;A:A;0;2)", "1000"},
        {"XMATCH(1997;A1:A1000;-1;2)", "999"},
        {"VLOOKUP(1001;A1:B1000;2)", "\"r500\""},
        {"VLOOKUP(1001;A:B;2;FALSE)", "#N/A"},
        {"MATCH(1001;A1:A1000)", "501"},
        {"MATCH(1001;A1:A1000;-1)", "#N/A"},  // an ascending list read as descending stops at once
        {"MATCH(-1;A1:A1000;-1)", "1000"},
    };
    expect_results(wb, cases);
}

TEST(LookupSearch, EveryModeThroughXlookupAndXmatch) {
    // A: texts ascending; B: numbers descending; C: unsorted with a repeated 10; D: names.
    const Workbook wb = testing::workbook({{"Plan1",
                                            {{"'alfa", "50", "30", "'um"},
                                             {"'bravo", "40", "10", "'dois"},
                                             {"'charlie", "30", "20", "'três"},
                                             {"'delta", "20", "10", "'quatro"},
                                             {"'echo", "10", "40", "'cinco"}}}});
    const FormulaCase cases[] = {
        {"XMATCH(\"charlie\";A1:A5;0;2)", "3"},
        {"XMATCH(\"CHARLIE\";A1:A5;0;2)", "3"},
        {"XMATCH(\"cz\";A1:A5;-1;2)", "3"},
        {"XMATCH(\"cz\";A1:A5;1;2)", "4"},
        {"XMATCH(\"zulu\";A1:A5;1;2)", "#N/A"},
        {"XMATCH(\"c*\";A1:A5;2;2)", "#N/A"},  // bisection knows no wildcards
        {"XMATCH(\"c*\";A1:A5;2)", "3"},
        {"XMATCH(\"?r*\";A1:A5;2;-1)", "2"},
        {"XMATCH(\"CH?RLIE\";A1:A5;2)", "3"},
        {"XMATCH(35;B1:B5;1;-2)", "2"},
        {"XMATCH(35;B1:B5;-1;-2)", "3"},
        {"XMATCH(35;B1:B5;0;-2)", "#N/A"},
        {"XMATCH(10;B1:B5;0;-2)", "5"},
        {"XMATCH(60;B1:B5;-1;-2)", "1"},
        {"XMATCH(10;C1:C5)", "2"},
        {"XMATCH(10;C1:C5;0;-1)", "4"},
        {"XMATCH(15;C1:C5;1)", "3"},
        {"XMATCH(15;C1:C5;-1)", "2"},     // the first of the two equal best candidates
        {"XMATCH(15;C1:C5;-1;-1)", "4"},  // ... in the order of the search
        {"XMATCH(45;C1:C5;1)", "#N/A"},
        {"XMATCH(45;C1:C5;-1)", "5"},
        {"XMATCH(45;C1:C5;-1;5)", "5"},   // an unknown search mode is first to last
        {"XLOOKUP(\"delta\";A1:A5;D1:D5;;0;2)", "\"quatro\""},
        {"XLOOKUP(25;B1:B5;D1:D5;\"-\";1;-2)", "\"três\""},
        {"XLOOKUP(5;B1:B5;D1:D5;\"nenhum\";-1;-2)", "\"nenhum\""},
        {"XLOOKUP(10;C1:C5;D1:D5;;0;-1)", "\"quatro\""},
        {"XLOOKUP(\"b*\";A1:A5;D1:D5;;2;1)", "\"dois\""},
    };
    expect_results(wb, cases);
}

// A1:C4: keys 1, 3, 5 and a text; B: names; C: amounts. E1:G2: a horizontal table.
Workbook lookup_sheet() {
    return testing::workbook({{"Plan1",
                               {{"1", "um", "10", "", "'x", "'ab", "'Abc"},
                                {"3", "três", "30", "", "1", "2", "3"},
                                {"5", "cinco", "#N/A"},
                                {"'abacate", "fruta", "@2024-03-01"},
                                {"TRUE", "sim", "7"}}},
                              {"Outra", {{"'lá"}}},
                              {"Vazia", {}},
                              {"Fria", {{"1"}}, false}});
}

TEST(LookupReference, Vlookup) {
    const FormulaCase cases[] = {
        {"VLOOKUP(3;A1:C3;2;FALSE)", "\"três\""},
        {"PROCV(4;A1:C3;2)", "\"três\""},
        {"VLOOKUP(4;A1:C3;2;TRUE)", "\"três\""},
        {"VLOOKUP(0;A1:C3;2)", "#N/A"},
        {"VLOOKUP(\"x\";A1:C3;2)", "#N/A"},
        {"VLOOKUP(4;A1:C3;2;\" 0 \")", "#N/A"},
        {"VLOOKUP(4;A1:C3;2;\"FALSE\")", "#N/A"},
        {"VLOOKUP(4;A1:C3;2;\"abc\")", "\"três\""},
        {"VLOOKUP(4;A1:C3;2;\"True\")", "\"três\""},
        {"VLOOKUP(4;A1:C3;2;\"0.0\")", "#N/A"},
        {"VLOOKUP(4;A1:C3;2;A4)", "\"três\""},
        {"VLOOKUP(4;A1:C3;2;D1)", "#N/A"},
        {"VLOOKUP(4;A1:C3;2;#N/A)", "#N/A"},
        {"VLOOKUP(3;A1:C3;2.7;0)", "\"três\""},
        {"VLOOKUP(3;A1:C3;4;0)", "#REF!"},
        {"VLOOKUP(3;A1:C3;0;0)", "#VALUE!"},
        {"VLOOKUP(3;A1:C3;-1;0)", "#VALUE!"},
        {"VLOOKUP(5;A1:C3;3;0)", "#N/A"},
        {"VLOOKUP(\"AB*\";A1:B4;2;0)", "\"fruta\""},
        {"VLOOKUP(\"abacate\";A1:C4;3;0)", "45352"},
        {"VLOOKUP(\"3\";A1:B4;2;0)", "\"três\""},
        {"VLOOKUP(TRUE;A1:B5;2;0)", "\"sim\""},
        {"VLOOKUP(#DIV/0!;A1:B4;2;0)", "#DIV/0!"},
        {"VLOOKUP(1;A1;1;0)", "#VALUE!"},
        {"VLOOKUP(1;{1,2};2;0)", "2"},  // an array is a table too
        {"VLOOKUP(2;{1,\"a\";3,\"b\"};2)", "\"a\""},
        {"VLOOKUP(1;Sumiu!A1:B2;1;0)", "#REF!"},
        {"VLOOKUP(1;A1:C3;2;0;1)", "#VALUE!"},
        {"VLOOKUP(\"LÁ\";Outra!A1:A1;1;0)", "#N/A"},
    };
    expect_results(lookup_sheet(), cases);
}

TEST(LookupReference, HlookupAndXlookup) {
    const FormulaCase cases[] = {
        {"HLOOKUP(\"ab\";E1:G2;2)", "2"},
        {"PROCH(\"AB*\";E1:G2;2;TRUE)", "2"},
        {"HLOOKUP(\"a*\";E1:G2;2;1/0)", "2"},
        {"HLOOKUP(\"zz\";E1:G2;2;FALSE)", "#N/A"},
        {"HLOOKUP(\"zz\";E1:G2;2)", "3"},  // sorted search: the last key below
        {"HLOOKUP(\"x\";E1:G2;3)", "#REF!"},
        {"HLOOKUP(\"x\";E1:G2;0)", "#VALUE!"},
        {"XLOOKUP(5;A1:A4;B1:B4)", "\"cinco\""},
        {"XLOOKUP(4;A1:A4;B1:B4)", "#N/A"},
        {"XLOOKUP(4;A1:A4;B1:B4;\"nada\")", "\"nada\""},
        {"XLOOKUP(4;A1:A4;B1:B4;1/0)", "#DIV/0!"},
        {"XLOOKUP(4;A1:A4;B1:B4;;1)", "\"cinco\""},
        {"XLOOKUP(4;A1:A4;B1:B4;;-1)", "\"três\""},
        {"XLOOKUP(\"ABA*\";A1:A4;B1:B4;;2)", "\"fruta\""},
        {"XLOOKUP(\"ABA*\";A1:A4;B1:B4)", "#N/A"},
        {"XLOOKUP(3;A1:A4;B1:B4;;\"abc\")", "\"três\""},
        {"XLOOKUP(3;A1:A4;B1:B4;;0;\"x\")", "\"três\""},
        {"XLOOKUP(3;A1:A4;B1:B3)", "#VALUE!"},
        {"XLOOKUP(3;A1:B4;B1:B4)", "#VALUE!"},
        {"XLOOKUP(3;{1,3,5};{\"a\",\"b\",\"c\"})", "\"b\""},
        {"XLOOKUP(3;E2:G2;E1:G1)", "\"Abc\""},
        {"XLOOKUP(5;A1:A4;C1:C4)", "#N/A"},
        {"XLOOKUP(1;A1:A4;C1:C4;;0;-1)", "10"},
        {"XLOOKUP(#N/A;A1:A4;C1:C4)", "#N/A"},
        {"XLOOKUP(1;A1:A4)", "#VALUE!"},
        {"XLOOKUP(1;Vazia!A:A;B1:B3;\"nada\")", "#VALUE!"},  // a whole column of an empty sheet is one cell
        {"XLOOKUP(1;Vazia!A:A;B1:B1;\"nada\")", "\"nada\""},
        {"XLOOKUP(1;Fria!A1:A2;B1:B2)", "#REF!"},
    };
    expect_results(lookup_sheet(), cases);
}

TEST(LookupReference, AddressAndIndirect) {
    const FormulaCase cases[] = {
        {"ADDRESS(3;28)", "\"$AB$3\""},
        {"ENDEREÇO(3;28;2)", "\"AB$3\""},
        {"ADDRESS(3;28;3)", "\"$AB3\""},
        {"ENDERECO(3;28;4)", "\"AB3\""},
        {"ADDRESS(1;1;1;FALSE;\"My Sheet\")", "\"My Sheet!$A$1\""},
        {"ADDRESS(1;1;1;1/0;\"\")", "\"$A$1\""},
        {"ADDRESS(1;1;1;;#N/A)", "#N/A"},
        {"ADDRESS(1;1;1;;7)", "\"$A$1\""},
        {"ADDRESS(1;1;5)", "#VALUE!"},
        {"ADDRESS(0;1)", "#VALUE!"},
        {"ADDRESS(1;16385)", "\"$XFE$1\""},
        {"ADDRESS(1)", "#VALUE!"},
        {"INDIRECT(\"  \")", "#REF!"},
        {"INDIRETO(\"B2\")", "\"três\""},
        {"INDIRECT(\"A1:B2\")", "{1,\"um\";3,\"três\"}"},
        {"INDIRECT(\"Outra!A1\")", "\"lá\""},
        {"INDIRECT(\"'Outra'!A1:A2\")", "{\"lá\";<empty>}"},
        {"INDIRECT(\"A:A\")", "#REF!"},
        {"INDIRECT(\"Sumiu!A1\")", "#REF!"},
        {"INDIRECT(\"1+\")", "#REF!"},
        {"INDIRECT(\"SOMA(A1)\")", "#REF!"},
        {"INDIRECT(#N/A)", "#N/A"},
        {"SUM(INDIRECT(\"A1:A3\"))", "9"},
        {"COUNTA(Plan1:Vazia!A1)", "2"},  // a span covers the sheets between its ends ...
        {"COUNTA(Vazia:Plan1!A1)", "2"},  // ... in whichever order they are written
        {"COUNTA(Plan1:Fria!A1)", "#REF!"},
        {"INDIRECT(\"Fria!A1\")", "#REF!"},
    };
    expect_results(lookup_sheet(), cases);
}

TEST(LookupReference, DimensionsOfReferences) {
    Workbook wb = lookup_sheet();
    std::vector<NamedRange> names(2);
    names[0].name = "Tabela";
    names[0].range = "=Plan1!$E$1:$G$2";
    names[1].name = "Conta";
    names[1].range = "=1+1";
    wb.named_ranges = make_named_ranges(std::move(names));
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    using Dimensions = std::optional<std::pair<std::uint64_t, std::uint64_t>>;
    const struct {
        const char* reference;
        Dimensions dimensions;
    } cases[] = {
        {"B5:A2", std::pair{4, 2}},
        {"Outra!C3", std::pair{1, 1}},
        {"Tabela", std::pair{2, 3}},
        {"A:C", std::nullopt},  // evaluated, and a whole column on its own is #VALUE!
        {"{1,2,3;4,5,6}", std::pair{2, 3}},
        {"INDIRECT(\"A1:D2\")", std::pair{2, 4}},
        {"5", std::nullopt},
        {"Conta", std::nullopt},
        {"Sumido", std::nullopt},
        {"1/0", std::nullopt},
    };
    for (const auto& c : cases) {
        const Expr node = *parse_formula(*tokenize(c.reference, true));
        EXPECT_EQ(reference_dimensions(node, ctx), c.dimensions) << c.reference;
    }
}

TEST(LookupChoice, IndexMatchXmatch) {
    const FormulaCase cases[] = {
        {"INDEX(A1:B3;2;1)", "3"},
        {"ÍNDICE(A1:B3;4;1)", "#REF!"},
        {"INDEX(A1:B3;0;1)", "#VALUE!"},
        {"INDEX(A1:B3;1;3)", "#REF!"},
        {"INDEX(E1:G1;2)", "\"ab\""},
        {"INDEX(A1:A3;3)", "5"},
        {"INDEX(A1:B2;2)", "#REF!"},
        {"INDEX(A1:A3;0)", "1"},
        {"INDEX({1,2;3,4};2;2)", "4"},
        {"INDEX({1,2,3};3)", "3"},
        {"INDEX({1,#N/A};2)", "#N/A"},
        {"INDEX(A1;1)", "#VALUE!"},
        {"INDEX(5;1)", "#VALUE!"},
        {"INDEX(1/0;1)", "#DIV/0!"},
        {"INDEX(A:A;2)", "3"},
        {"INDEX(A1:A3;\"x\")", "#VALUE!"},
        {"INDICE(A1:A3;4)", "#REF!"},
        {"MATCH(\"b\";{\"a\"};0)", "#N/A"},
        {"MATCH(\"TRÊS\";B1:B3;0)", "#N/A"},
        {"MATCH(\"três\";B1:B3;0)", "2"},
        {"MATCH(\"c*\";B1:B3;0)", "3"},
        {"CORRESP(\"AB?\";E1:G1;0)", "3"},
        {"MATCH(2;{1,2,3};0)", "2"},
        {"MATCH(2.5;{3,2,1};-1)", "1"},
        {"MATCH(1;A1:B2;0)", "#N/A"},
        {"MATCH(1;A1:A3;\"x\")", "#VALUE!"},
        {"MATCH(3;A1:A3;TRUE)", "2"},
        {"MATCH(4;A1:A3;TRUE)", "2"},
        {"MATCH(4;A1:A3;FALSE)", "#N/A"},
        {"MATCH(4;A1:A3;D1)", "#N/A"},
        {"MATCH(4;A1:A3;A5)", "2"},
        {"MATCH(4;A1:A3;#REF!)", "#REF!"},
        {"MATCH(#N/A;A1:A3)", "#N/A"},
        {"XMATCH(2;{1,2,3})", "2"},
        {"XMATCH(2;A1:B2)", "#VALUE!"},
        {"XMATCH(3;A1:A3;\"x\")", "2"},
        {"XMATCH(4;A1:A3;1)", "3"},
        {"XMATCH(\"b*\";{\"abc\",\"Bcd\"};2)", "2"},
        {"XMATCH(3;A1:A3;0;-1)", "2"},
        {"XMATCH(6;A1:A3)", "#N/A"},
    };
    expect_results(lookup_sheet(), cases);
}

TEST(LookupChoice, MatchWalksSortedListsUntilAValueBeyond) {
    const Workbook wb = testing::workbook({{"Plan1",
                                            {{"10", "40", "'b", "FALSE"},
                                             {"20", "30", "'A", "TRUE"},
                                             {"30", "20", "'C", "'x"},
                                             {"40", "10", "'bb"}}},
                                           {"Misturada", {{"10", "30", "20", "40"}}}});
    const FormulaCase cases[] = {
        {"MATCH(25;A1:A4)", "2"},
        {"MATCH(25;Misturada!A1:D1)", "1"},  // the walk stops at 30
        {"MATCH(5;A1:A4)", "#N/A"},
        {"MATCH(25;B1:B4;-1)", "2"},
        {"MATCH(\"B\";C1:C4)", "2"},
        {"MATCH(\"ba\";C1:C4;1)", "2"},
        {"MATCH(\"ba\";C1:C4;-1)", "#N/A"},
        {"MATCH(TRUE;D1:D3;1)", "2"},
        {"MATCH(TRUE;D1:D3;-1)", "#N/A"},
        {"MATCH(FALSE;D2:D3;-1)", "1"},
        {"MATCH(FALSE;D2:D3;1)", "#N/A"},
    };
    expect_results(wb, cases);
}

TEST(LookupChoice, OffsetChooseSwitchIfna) {
    const FormulaCase cases[] = {
        {"OFFSET(A1;1;1)", "\"três\""},
        {"DESLOC(B2:C3;1;1)", "{#N/A,<empty>;45352,<empty>}"},
        {"OFFSET(C3:B2;1;1)", "{#N/A,<empty>;45352,<empty>}"},
        {"OFFSET(A1;1;0;2;2)", "{3,\"três\";5,\"cinco\"}"},
        {"OFFSET(A1;-1;0)", "#REF!"},
        {"OFFSET(A1;0;0;0;1)", "#REF!"},
        {"OFFSET(A1;0;0;2;1)", "{1;3}"},
        {"OFFSET(A1;0;0;1;2)", "{1,\"um\"}"},
        {"OFFSET(Outra!A1;0;0)", "\"lá\""},
        {"OFFSET(A1;\"x\";0)", "#VALUE!"},
        {"OFFSET(A1;0;0;-1)", "#VALUE!"},
        {"OFFSET(A1;1E300;0)", "<empty>"},
        {"OFFSET(Nome;0;0)", "#REF!"},
        {"OFFSET(A:A;0;0)", "#REF!"},
        {"OFFSET(INDIRECT(\"A1\");0;0)", "#REF!"},
        {"OFFSET(A1;1)", "#VALUE!"},
        {"CHOOSE(1;\"a\";1/0)", "\"a\""},
        {"ESCOLHER(2;\"a\";1/0)", "#DIV/0!"},
        {"CHOOSE(3;\"a\";\"b\")", "#VALUE!"},
        {"CHOOSE(0.5;\"a\")", "#VALUE!"},
        {"CHOOSE(2.9;\"a\";\"b\")", "\"b\""},
        {"CHOOSE(\"2\";\"a\";\"b\")", "\"b\""},
        {"CHOOSE(#N/A;\"a\")", "#N/A"},
        {"CHOOSE(1)", "#VALUE!"},
        {"SWITCH(2;1;\"x\";2;\"y\")", "\"y\""},
        {"PARÂMETRO(\"A\";\"a\";1)", "#N/A"},
        {"MUDAR(3;1;\"x\";\"none\")", "\"none\""},
        {"SWITCH(0.1+0.2;0.3;\"ok\")", "\"ok\""},
        {"SWITCH(1/0;1;\"x\";\"padrão\")", "\"padrão\""},
        {"SWITCH(A5;TRUE;\"v\")", "\"v\""},
        {"SWITCH(D1;0;\"zero\";\"\";\"texto\";\"vazio\")", "\"vazio\""},
        {"SWITCH(1;1)", "#VALUE!"},
        {"IFNA(NA();5)", "5"},
        {"SENÃO.DISP(1/0;5)", "#DIV/0!"},
        {"IFNA(C3;\"faltou\")", "\"faltou\""},
        {"IFNA(1)", "#VALUE!"},
    };
    expect_results(lookup_sheet(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
