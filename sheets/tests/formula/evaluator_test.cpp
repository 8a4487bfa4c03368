#include "formula_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrel::sheets::formula {
namespace {

using testing::evaluate;
using testing::show;

struct EvaluatorCase {
    const char* formula;
    const char* result;
};

void check(const Workbook& wb, std::span<const EvaluatorCase> cases, std::size_t sheet = 0) {
    for (const auto& c : cases) EXPECT_EQ(show(evaluate(wb, c.formula, sheet)), c.result) << c.formula;
}

TEST(Evaluator, OperatorsAcrossTypes) {
    // A1 empty, A2 = 2, A3 = "abc", B1..B3 = 1, 2, 3.
    const Workbook wb = testing::workbook({{"Plan1", {{"", "1"}, {"2", "2"}, {"'abc", "3"}}}});
    const EvaluatorCase cases[] = {
        {"1/0", "#DIV/0!"},
        {"0^-1", "#DIV/0!"},
        {"(-8)^(1/3)", "#NUM!"},
        {"1E308*10", "#NUM!"},
        {"-1E308-1E308", "#NUM!"},
        {"1E308/1E-10", "#NUM!"},
        {"ISERROR(1E308*10)", "TRUE"},
        {"2^3^2", "64"},
        {"-2^2", "4"},
        {"#N/A+#REF!", "#N/A"},
        {"1+\"abc\"", "#VALUE!"},
        {"\" 2 \"+1", "3"},
        {"\"1,5\"+0", "1.5"},
        {"\"a\"=\"A\"", "TRUE"},
        {"\"b\">\"A\"", "TRUE"},
        {"\"É\"=\"é\"", "TRUE"},
        {"1<\"0\"", "TRUE"},
        {"TRUE>\"zzz\"", "TRUE"},
        {"FALSE<TRUE", "TRUE"},
        {"\"ab\"<\"abc\"", "TRUE"},
        {"0.1+0.2=0.3", "TRUE"},
        {"0.1+0.2-0.3=0", "TRUE"},
        {"1E20=1E20+10000", "TRUE"},
        {"0.1+0.2<=0.3", "FALSE"},
        {"A1=0", "TRUE"},
        {"A1=\"\"", "TRUE"},
        {"A1=FALSE", "FALSE"},
        {"1E-20=0", "TRUE"},
        {"1E-20=A1", "FALSE"},
        {"+\"abc\"", "\"abc\""},
        {"-\"abc\"", "#VALUE!"},
        {"50%", "0.5"},
        {"-A2", "-2"},
        {"1&2.5&TRUE&A1", "\"12.5TRUE\""},
        // Numbers become text with at most 15 significant digits.
        {"\"a\"&(0.1+0.2)", "\"a0.3\""},
        {"\"a\"&(1/3)", "\"a0.333333333333333\""},
        {"\"a\"&(-2/3)", "\"a-0.666666666666667\""},
        {"\"a\"&2^60", "\"a1152921504606850000\""},
        {"\"a\"&0.000001", "\"a0.000001\""},
        {"\"x\"&#N/A", "#N/A"},
        {"A1", "<empty>"},
        {"A3", "\"abc\""},
        {"A1:A3", "#VALUE!"},
        {"B1:B3*2", "{2;4;6}"},
        {"B1:B2+A1:A3", "{1;4;#N/A}"},
        {"{1,2,3}+{10,20}", "{11,22,#N/A}"},
        {"{1,2}+{10,20,30}", "{11,22,#N/A}"},
        {"10+{1;2}", "{11;12}"},
        {"{1,2;3,4}", "{1,2;3,4}"},
        {"{}", "#VALUE!"},
        {"{1,1/0}", "{1,#DIV/0!}"},
        {"{1,2}>1", "{FALSE,TRUE}"},
        {"Z99", "<empty>"},
        {"A1:A3=\"abc\"", "{FALSE;FALSE;TRUE}"},
    };
    check(wb, cases);
}

TEST(Evaluator, NanComparisonsAndWholeColumns) {
    Workbook wb = testing::workbook({{"Plan1", {{"1"}, {"2"}}}});
    auto& cells = wb.sheets[0].rows.make_mut()[0].cells;
    cells.emplace_back(CellValue::number(std::nan("")));
    set_whole_column_references_for_testing(true);
    const EvaluatorCase cases[] = {
        {"B1=B1", "FALSE"}, {"B1<>1", "TRUE"}, {"B1<1", "#VALUE!"}, {"A:A+1", "{2;3}"}, {"A:A", "#VALUE!"},
    };
    check(wb, cases);
    set_whole_column_references_for_testing(std::nullopt);
}

TEST(Evaluator, SheetsAndReferences) {
    Workbook wb = testing::workbook({{"Plan1", {{"1"}}}, {"Dados", {{"10", "20"}, {"30"}}}, {"Fria", {{"5"}}, false}});
    wb.sheets[1].rows.make_mut()[1].cells.emplace_back(CellValue::datetime("2024-01-15T12:00:00"));
    wb.sheets[1].rows.make_mut()[1].cells.emplace_back(CellValue::datetime("não é data"));
    const EvaluatorCase cases[] = {
        {"Dados!B1", "20"},
        {"dados!A2", "30"},
        {"'Dados'!$A$1+1", "11"},
        {"Dados!B2", "45306.5"},
        {"Dados!C2", "\"não é data\""},
        {"Dados!Z9", "<empty>"},
        {"Fria!A1", "#REF!"},
        {"Nenhuma!A1", "#REF!"},
        {"Plan1:Dados!A1", "#VALUE!"},
        {"Dados!A1:B1*1", "{10,20}"},
        {"Fria!A1:A2*1", "#REF!"},
        {"[1]Plan1!A1", "#REF!"},
    };
    check(wb, cases);
}

TEST(Evaluator, ExternalReferencesReadCachedValues) {
    Workbook wb = testing::workbook({{"Plan1", {}}});
    ExternalLink link;
    link.index = 1;
    ExternalSheetCache cache;
    cache.name = "Plan1";
    cache.cells = {ExternalCachedCell{0, 1, CellValue::number(7)}, ExternalCachedCell{2, 0, CellValue::string("x")}};
    link.sheets.push_back(cache);
    wb.external_links.push_back(link);
    const EvaluatorCase cases[] = {
        {"[1]Plan1!B1", "7"}, {"[1]plan1!A3", "\"x\""}, {"[1]Plan1!A1", "<empty>"}, {"[2]Plan1!A1", "#REF!"},
        {"[1]Plan1!A1:B1*1", "{0,7}"}, {"[1]Outra!A1", "#REF!"},
    };
    check(wb, cases);
}

TEST(Evaluator, DefinedNames) {
    Workbook wb = testing::workbook({{"Plan1", {{"1", "2"}}}, {"Plan2", {{"100"}}}});
    auto name = [](const char* n, const char* range, std::optional<std::uint32_t> local = std::nullopt) {
        NamedRange r;
        r.name = n;
        r.range = range;
        r.local_sheet_id = local;
        return r;
    };
    std::vector<NamedRange> names{name("Taxa", "=Plan1!$B$1"),
                                  name("Local", "=10", 1),
                                  name("Local", "=20"),
                                  name("Quebrado", "=Sumiu!A1"),
                                  name("Texto", " ==  \"oi\" "),
                                  name("Lista", "{1,2}"),
                                  name("Ruim", "=1+")};
    // Chains of names referring to names: ElosA -> ElosB -> ... -> ElosJ -> Plan1!A1 (ten names)
    // and LongoA -> ... -> LongoK -> Plan1!A1 (eleven).
    auto chain = [&](const std::string& stem, int length) {
        for (int i = 0; i < length; ++i) {
            const std::string next = i + 1 < length ? "=" + stem + char('A' + i + 1) : "=Plan1!A1";
            names.push_back(name((stem + char('A' + i)).c_str(), next.c_str()));
        }
    };
    chain("Elos", 10);
    chain("Longo", 11);
    wb.named_ranges = make_named_ranges(std::move(names));
    const EvaluatorCase on_plan1[] = {
        {"Taxa*2", "4"},   {"taxa", "2"},       {"Local", "20"},  {"Quebrado", "#REF!"}, {"Texto", "\"oi\""},
        {"Lista+1", "{2,3}"}, {"Ruim", "#NAME?"}, {"Nada", "#NAME?"}, {"_xlfn.Taxa", "2"}, {"ElosA", "1"},
        {"LongoA", "#NAME?"},
    };
    check(wb, on_plan1, 0);
    const EvaluatorCase on_plan2[] = {{"Local", "10"}};
    check(wb, on_plan2, 1);
}

TEST(Evaluator, LetAndLambda) {
    const Workbook wb = testing::workbook({{"Plan1", {{"3"}}}});
    // 126 pairs of names PAA, PAB, ... bound to 0, 1, ...
    std::string let253 = "LET(";
    for (int i = 0; i < 126; ++i) {
        let253 += std::string("P") + char('A' + i / 26) + char('A' + i % 26) + ";" + std::to_string(i) + ";";
    }
    const std::string let255_full = let253 + "W;1;W)";
    let253 += "PEV)";
    const EvaluatorCase cases[] = {
        {"LET(x;2;y;x*3;x+y)", "8"},
        {"LET(x;1;x;x+1;x)", "2"},
        {"LET(x;1)", "#VALUE!"},
        {"LET(x;1;y;2)", "#VALUE!"},
        {let253.c_str(), "125"},
        {let255_full.c_str(), "#VALUE!"},
        {"LET(1;2;3)", "#NAME?"},
        {"LET(f;LAMBDA(a;b;a*b);f(3;4))", "12"},
        {"LET(f;LAMBDA(a;a);f(1;2))", "#VALUE!"},
        {"LET(f;LAMBDA(a;a);f)", "#CALC!"},
        {"LAMBDA(x;x*2)(21)", "42"},
        {"LAMBDA(x;LAMBDA(y;x+y))(1)(2)", "3"},
        // Curried: the inner arguments must match, and the inner body must itself be a lambda.
        {"LAMBDA(x;LAMBDA(y;x+y))(1;2)(3)", "#VALUE!"},
        {"LAMBDA(x;x)(1)(2)", "#VALUE!"},
        {"LET(f;LAMBDA(x;LAMBDA(y;x*y));f(2))", "#CALC!"},
        {"LAMBDA(x;x+1)", "#CALC!"},
        {"LET(k;10;f;LAMBDA(x;x+k);LET(k;100;f(1)))", "101"},
        {"LET(sum;5;SUM(1;2))", "3"},
        {"LET(sum;LAMBDA(a;b;a-b);SUM(5;2))", "3"},
        {"LET(x;1/0;5)", "5"},
        // A variable passed where a range may stand is read as its value, not looked up as a
        // defined name.
        {"LET(x;5;SUM(x;1))", "6"},
        {"LET(x;{1;2};SUM(x))", "3"},
        {"LET(x;5;COUNTA(x;x))", "2"},
        {"LET(x;4;y;9;GEOMEAN(x;y))", "6"},
        {"LET(x;\"a\";MAXA(x))", "#VALUE!"},
        {"LET(x;1/0;x+1)", "#DIV/0!"},
        {"LET(_xlpm.x;4;x*A1)", "12"},
        {"LAMBDA()(1)", "#VALUE!"},
        {"LAMBDA(7)()", "7"},
        {"NOME(1)", "#NAME?"},
        {"LET(g;5;g(1))", "#NAME?"},
        {"x(1)", "#NAME?"},
        {"LET(g;5;(g)(1))", "#VALUE!"},
        // Recursion through a binding stops at the depth limit with an error value.
        {"LET(f;LAMBDA(n;f(n+1));f(1))", "#CALC!"},
        // A recursion that branches stops as quickly, and the whole formula is #CALC!: once the
        // limit is hit nothing else of that evaluation runs.
        {"LET(f;LAMBDA(n;f(n+1)+f(n+1)*f(n+2));f(1))", "#CALC!"},
        {"IFERROR(LET(f;LAMBDA(n;f(n)+f(n));f(1));5)", "#CALC!"},
        {"LET(f;LAMBDA(n;IF(n=0;0;1+f(n-1)));f(100))", "100"},
    };
    check(wb, cases);
}

TEST(Evaluator, VariablesHideDefinedNamesInEveryArgumentReader) {
    // A1:A3 = 1, 3, 5 and B1:B3 = 2, <empty>, 6; the defined name X is the column A1:A3, so a
    // reader that looks a variable up as a defined name reads three rows and one column.
    Workbook wb = testing::workbook({{"Plan1", {{"1", "2"}, {"3", ""}, {"5", "6"}}}});
    NamedRange x;
    x.name = "x";
    x.range = "=Plan1!$A$1:$A$3";
    wb.named_ranges = make_named_ranges({x});
    const EvaluatorCase cases[] = {
        // Outside any LET the defined name is what the readers see.
        {"ROWS(x)", "3"},
        {"COLUMNS(x)", "1"},
        {"SUM(x)", "9"},
        {"VLOOKUP(5;x;1)", "5"},
        {"INDEX(x;2)", "3"},
        {"LET(y;1;ROWS(x))", "3"},
        // Inside it the variable wins, and is read as the value it holds.
        {"LET(x;{1,2;3,4};ROWS(x))", "2"},
        {"LET(x;{1,2;3,4};COLUMNS(x))", "2"},
        {"LET(x;5;SUM(x))", "5"},
        {"LET(x;1/0;INDEX(x;1))", "#DIV/0!"},
        // A table argument takes a variable as it takes an array.
        {"VLOOKUP(1;{1,2;3,4};2)", "2"},
        {"LET(x;{1,2;3,4};VLOOKUP(1;x;2))", "2"},
        {"LET(t;{1,2;3,4};VLOOKUP(1;t;2))", "2"},
        // A range-only argument refuses a variable as it refuses an array or a number.
        {"COUNTBLANK(5)", "#VALUE!"},
        {"LET(v;5;COUNTBLANK(v))", "#VALUE!"},
        {"LET(x;5;COUNTBLANK(x))", "#VALUE!"},
        // A variable bound to a range holds the range itself; a computed one holds an array.
        {"LET(r;A1:B3;ROWS(r))", "3"},
        {"LET(r;A1:B3*1;ROWS(r))", "3"},
        // Lambda parameters hide defined names the same way.
        {"LAMBDA(x;ROWS(x))({1;2;3;4})", "4"},
        {"LAMBDA(x;COUNTBLANK(x))(5)", "#VALUE!"},
        {"LET(f;LAMBDA(x;COLUMNS(x));f({1,2,3}))", "3"},
    };
    check(wb, cases);
}

TEST(Evaluator, ContextIsReusableAfterTheDepthLimit) {
    const Workbook wb = testing::workbook({{"Plan1", {}}});
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    auto tree = [](std::string_view text) { return *parse_formula(*tokenize(text, false)); };
    EXPECT_EQ(show(eval_node(tree("LET(f;LAMBDA(n;f(n));f(1))"), ctx)), "#CALC!");
    EXPECT_EQ(show(eval_node(tree("LET(x;2;x*3)"), ctx)), "6");
}

TEST(Evaluator, NestedNameChainsAreBounded) {
    Workbook wb = testing::workbook({{"Plan1", {}}});
    wb.named_ranges = make_named_ranges({[] {
        NamedRange r;
        r.name = "Eu";
        r.range = "=Eu+1";
        return r;
    }()});
    EXPECT_EQ(show(evaluate(wb, "Eu")), "#CALC!");
}

}  // namespace
}  // namespace ondrel::sheets::formula
