// Conditional aggregation (SUMIF and its kin) and the formula entry points: one-off formulas,
// conditional-format formulas moved over a rectangle, and reference shifting.
#include "formula_fixture.hpp"

#include "sheets/formula/entry_points.hpp"
#include "sheets/formula/lookup_index.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::evaluate;
using testing::show;

using testing::FormulaCase;
using testing::expect_results;

// A: 1, 2, 3, "x", "3", TRUE, #N/A, 2024-03-01; B: 10, 20, 30, 40, 50, 60, 70, 80;
// C: "maçã", "Maçaneta", "banana", "MAÇÃ", "m?x", "", "abc", "ab".
Workbook data() {
    return testing::workbook({{"Plan1",
                               {{"1", "10", "'maçã", "-5"},
                                {"2", "20", "'Maçaneta", "-7"},
                                {"3", "30", "'banana"},
                                {"'x", "40", "'MAÇÃ"},
                                {"'3", "50", "'m?x"},
                                {"TRUE", "60", "'"},
                                {"#N/A", "70", "'abc"},
                                {"@2024-03-01", "80", "'ab"}}}});
}

TEST(ConditionalAggregation, SumifAndAverageif) {
    const FormulaCase cases[] = {
        {"SUMIF(A1:A8;\">1\";B1:B8)", "130"},        // 2, 3 and the date; not the text "3", not TRUE
        {"SOMASE(A1:A8;\">1\")", "45357"},           // 2 + 3 + 45352
        {"SUMIF(A1:A3;\">1\";B1:B2)", "50"},         // B1:B2 is read as B1:B3, the criteria range's shape
        {"SUMIF(A1:B2;\">1\";B1:B4)", "20"},         // B1:B4 is read as B1:C2; C1 and C2 hold texts
        {"SUMIF(A1:A8;\">1\";B3)", "90"},            // B3 is read as B3:B10: 2 and 3 pair with B4 and B5
        {"SUMIF(A1:A8;3;B1:B8)", "80"},              // the number 3 and the text "3"
        {"SUMIF(A1:A8;\"3\";B1:B8)", "80"},
        {"SUMIF(A1:A8;\"<>3\";B1:B8)", "280"},
        {"SUMIF(A1:A8;TRUE;B1:B8)", "60"},
        {"SUMIF(A1:A8;\">45000\";B1:B8)", "80"},
        {"SUMIF(C1:C8;\"maçã\";B1:B8)", "10"},       // text equality folds ASCII letters only
        {"SUMIF(C1:C8;\"maç*\";B1:B8)", "70"},       // wildcards fold every letter
        {"SOMASE(C1:C8;\"ab?\";B1:B8)", "70"},
        {"SUMIF(C1:C8;\"m?x\";B1:B8)", "50"},
        {"SUMIF(C1:C8;\"*\";B1:B8)", "360"},
        {"SUMIF(C1:C8;\"\";B1:B8)", "60"},
        {"SUMIF(C1:C8;\"<>\";B1:B8)", "300"},
        {"SUMIF(A1:A8;\"1,5\";B1:B8)", "0"},
        {"SUMIF(5;5)", "5"},
        {"SUMIF({1,2,3};\">0\")", "0"},
        {"SUMIF(A1:A8;#N/A;B1:B8)", "#N/A"},
        {"SUMIF(Sumiu!A1:A3;1)", "#REF!"},
        {"SUMIF(A1:A3)", "#VALUE!"},
        {"SUMIF(A:A;\">1\";B:B)", "130"},
        {"SUMIF($A$1:A$8;\">1\";$B1:B8)", "130"},
        {"SUMIF(A8:A1;\">1\";B1:B8)", "130"},  // written bottom first, read top to bottom
        {"AVERAGEIF(A1:A8;\">1\";B1:B8)", "43.333333333333336"},
        {"MÉDIASE(C1:C8;\"b*\";A1:A8)", "3"},
        {"AVERAGEIF(C1:C8;\"<>\")", "#DIV/0!"},      // texts only: nothing to average
        {"MEDIASE(A1:A8;\">50000\";B1:B8)", "#DIV/0!"},
    };
    expect_results(data(), cases);
}

// Inside a pass with a lookup cache, SUMIF and AVERAGEIF over long columns read the pass's
// copies of the columns; they must give the scan's answers (dates, texts, blanks, errors
// among the keys and the values).
TEST(ConditionalAggregation, ColumnCopiesOfAPassAgreeWithTheScan) {
    std::vector<std::vector<std::string>> rows;
    const char* keys[] = {"1", "'3", "TRUE", "", "@2024-03-01", "'abc", "#N/A", "7", "-2", "'ABC"};
    const char* values[] = {"10", "20", "'x", "40", "", "60", "70", "#DIV/0!", "@2024-01-15", "100"};
    for (std::size_t i = 0; i < 300; ++i) rows.push_back({keys[i % 10], values[(i / 10 + i) % 10]});
    const Workbook wb = testing::workbook({{"Plan1", rows}});
    LookupIndexCache cache;
    for (const char* formula : {"SUMIF(A1:A300;\">1\";B1:B300)", "SUMIF(A1:A300;\"abc\";B1:B300)",
                                "AVERAGEIF(A1:A300;\"<>3\";B1:B300)", "SUMIF(A1:A300;\"\";B1:B300)",
                                "SUMIF(A1:A300;\">=45000\")", "AVERAGEIF(A1:A300;\"a*\";B1:B260)",
                                "SUMIF(A1:A300;TRUE;B1:B300)"}) {
        EXPECT_EQ(show(testing::evaluate_in_pass(wb, formula, cache)), show(evaluate(wb, formula))) << formula;
    }
}

TEST(ConditionalAggregation, MultipleCriteria) {
    const FormulaCase cases[] = {
        {"SUMIFS(B1:B8;A1:A8;\">1\";C1:C8;\"<>banana\")", "100"},
        {"SOMASES(B1:B8;C1:C8;\"m*\";A1:A8;\"<3\")", "30"},
        {"SUMIFS(B1:B4;A1:A2;\">0\")", "#VALUE!"},    // ranges of different shapes
        {"COUNTIFS(A1:A8;\">0\";C1:C7;\"*\")", "#VALUE!"},
        {"SUMIFS(B1:B8;A1:A8;\">0\";C1:C8)", "#VALUE!"},
        {"SUMIFS(B1:B8;A1:A8;\">0\";C1:C8;\"*\";A1:A8;\"<3\")", "90"},  // TRUE reads as 1
        {"SUMIFS(B1:B8)", "#VALUE!"},
        {"AVERAGEIFS(B1:B8;A1:A8;\">1\")", "43.333333333333336"},
        {"MÉDIASES(C1:C8;A1:A8;\">1\")", "#DIV/0!"},
        {"MAXIFS(B1:B8;C1:C8;\"*a*\")", "80"},
        {"MAXIMOSES(D1:D8;A1:A8;\">0\")", "-5"},
        {"MAXIFS(D1:D8;A1:A8;\">100\")", "0"},
        {"MINIFS(B1:B8;C1:C8;\"*a*\")", "10"},
        {"MINIMOSES(D1:D8;A1:A8;\"<3\")", "-7"},
        {"MINIFS(B1:B8;A1:A8;1/0)", "#DIV/0!"},
        {"SUMIFS(B1:B8;Sumiu!A1:A3;1)", "#REF!"},
    };
    expect_results(data(), cases);
}

// The same criteria written in the display form (Portuguese names, ";" between arguments,
// decimal commas) and in the file form. A criterion text is never translated: "1,5" inside it
// is not a number, so ">1,5" compares texts ("x" and "3" come after "1,5").
TEST(ConditionalAggregation, CriteriaInBothForms) {
    const Workbook wb = data();
    const auto file_form = [&](const char* formula) {
        const Expr tree = *parse_formula(*tokenize(formula, true));
        EvalContext ctx;
        ctx.workbook = &wb;
        ctx.sheet = &wb.sheets[0];
        return show(eval_node(tree, ctx));
    };
    const struct {
        const char* display;
        const char* file;
        const char* display_result;
        const char* file_result;
    } cases[] = {
        {"SOMASE(A1:A8;\">1\";B1:B8)", "SUMIF(A1:A8,\">1\",B1:B8)", "130", "130"},
        {"CONT.SE(C1:C8;\"maç*\")", "COUNTIF(C1:C8,\"maç*\")", "3", "3"},
        {"CONT.SES(A1:A8;\">0\";C1:C8;\"*a*\")", "COUNTIFS(A1:A8,\">0\",C1:C8,\"*a*\")", "4", "4"},
        {"MÉDIASE(A1:A8;\">=2\")", "AVERAGEIF(A1:A8,\">=2\")", "15119", "15119"},
        {"SOMASE(A1:A8;1,5+1,5;B1:B8)", "SUMIF(A1:A8,1.5+1.5,B1:B8)", "80", "80"},
        {"SOMASE(A1:A8;\">1,5\";B1:B8)", "SUMIF(A1:A8,\">1.5\",B1:B8)", "90", "130"},
        {"SOMASES(B1:B8;C1:C8;\"<>banana\";A1:A8;\"<=2,5\")", "SUMIFS(B1:B8,C1:C8,\"<>banana\",A1:A8,\"<=2.5\")",
         "0", "90"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(evaluate(wb, c.display)), c.display_result) << c.display;
        EXPECT_EQ(file_form(c.file), c.file_result) << c.file;
    }
}

TEST(ConditionalAggregation, NamesOfRangesReadAsRanges) {
    Workbook wb = data();
    std::vector<NamedRange> names;
    for (const auto& [name, range] : {std::pair{"Faixa", "=Plan1!$A$1:$A$3"}, std::pair{"Limite", "=1"}}) {
        names.emplace_back();
        names.back().name = name;
        names.back().range = range;
    }
    wb.named_ranges = make_named_ranges(std::move(names));
    const FormulaCase cases[] = {
        {"SUMIF(Faixa;\">1\")", "5"},
        {"SUMIF(A1:A3;\">\"&Limite)", "5"},
        {"SUMIF(A1:A3;\">1\";Faixa)", "5"},
        {"COUNTIFS(Faixa;\">1\")", "2"},
        {"COUNTIF(Limite;1)", "1"},
        {"SUMIF(Nenhum;1)", "#NAME?"},
    };
    expect_results(wb, cases);
}

TEST(EntryPoints, FormulaText) {
    Workbook wb = testing::workbook({{"Plan1", {{"2", "3"}}}, {"Fria", {}, false}});
    SheetsTable table;
    table.name = "T";
    table.range = "A1:B1";
    table.columns = {"a", "b"};
    table.has_header_row = false;
    wb.sheets[0].tables.push_back(table);
    const struct {
        const char* sheet;
        const char* formula;
        const char* result;
    } cases[] = {
        {"Plan1", "  =SOMA(1;2)  ", "3"},
        {"plan1", "==1", "1"},
        {"Plan1", "1,5", "1.5"},
        {"Plan1", "= A1*B1", "6"},
        {"Plan1", "SOMA(T[b])+T[[a]:[b]]", "{5,6}"},
        {"Plan1", "SOMA(T)", "5"},
        {"Plan1", "", "erro de sintaxe: expressão esperada, EOF encontrado"},
        {"Plan1", "=1+", "erro de sintaxe: expressão esperada, EOF encontrado"},
        {"Nenhuma", "1", "planilha desconhecida: Nenhuma"},
        {"fria", "1+", "planilha ainda não carregada: Fria"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(evaluate_formula_text(wb, c.sheet, c.formula)), c.result) << c.formula;
}

TEST(EntryPoints, ConditionalFormatFormulas) {
    // B2:C3 holds 1, 9 / 6, 0; A1 = 7; D1 = "x".
    const Workbook wb = testing::workbook({{"Plan1", {{"7", "", "", "'x"}, {"", "1", "9"}, {"", "6", "0"}}}});
    auto truth = [&](const char* formula, std::uint32_t row, std::uint32_t col) {
        const auto r = evaluate_cf_formula(wb, formula, "Plan1", row, col);
        return r ? (*r ? "true" : "false") : r.error().message();
    };
    const struct {
        const char* formula;
        std::uint32_t row;
        std::uint32_t col;
        std::string result;
    } cases[] = {
        {"B2>5", 0, 0, "false"},
        {"B2>5", 0, 1, "true"},   // C2
        {"B2>5", 1, 0, "true"},   // B3
        {"=B2>5", 1, 1, "false"}, // C3
        {"$A$1>5", 1, 1, "true"},
        {"B$2>5", 1, 1, "true"},  // only the column moves: C2
        {"$B2>5", 1, 1, "true"},  // only the row moves: B3
        {"$B$2>5", 1, 1, "false"},
        {"MAX(1,5)=5", 0, 0, "true"},  // argument commas: two arguments
        {"B2", 1, 1, "false"},
        {"-0.5", 0, 0, "true"},
        {"\"\"", 0, 0, "false"},
        {"D1", 0, 0, "true"},
        {"1/0", 0, 0, "false"},
        {"{1}", 0, 0, "false"},
        {"A1:A2", 0, 0, "false"},
        {"1+", 0, 0, "erro de sintaxe: expressão esperada, EOF encontrado"},
    };
    for (const auto& c : cases) EXPECT_EQ(truth(c.formula, c.row, c.col), c.result) << c.formula;
    EXPECT_EQ(evaluate_cf_formula(wb, "1", "Sumiu", 0, 0).error().message(), "planilha desconhecida: Sumiu");
}

TEST(EntryPoints, ShiftingReferences) {
    auto shifted = [](const char* formula, std::int32_t rows, std::int32_t cols) {
        Expr tree = *parse_formula(*tokenize(formula, true));
        shift_references(tree, rows, cols);
        return testing::show_tree(tree);
    };
    auto tree_of = [](const char* formula) { return testing::show_tree(*parse_formula(*tokenize(formula, true))); };
    const struct {
        const char* formula;
        std::int32_t rows;
        std::int32_t cols;
        const char* expected;
    } cases[] = {
        {"A1", -3, 0, "A1"},
        {"XFD1", 0, 1, "XFE1"},
        {"B2+C3", 1, 1, "C3+D4"},
        {"$A1+A$1+$A$1", 2, 2, "$A3+C$1+$A$1"},
        {"SOMA(Plan2!B2:C3;A:A;Nome)", 1, -1, "SOMA(Plan2!A3:B4;A:A;Nome)"},
        {"-A1%&{1,2}", 1, 0, "-A2%&{1,2}"},
        {"LAMBDA(x;x+B1)(C1)", 0, 1, "LAMBDA(x;x+C1)(D1)"},
        {"A2147483647", 5, 0, "A2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(shifted(c.formula, c.rows, c.cols), tree_of(c.expected)) << c.formula;

    // A long operator chain is walked without deep recursion.
    std::string chain = "A1";
    for (int i = 0; i < 20000; ++i) chain += "+A1";
    Expr tree = *parse_formula(*tokenize(chain, true));
    shift_references(tree, 1, 0);
    EXPECT_EQ(testing::show_tree(*tree.as<BinaryExpr>()->right), "CellRef(A2)");
}

}  // namespace
}  // namespace ondrel::sheets::formula
