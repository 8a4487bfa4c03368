// Operators and one-value functions over arrays and ranges, broadcasting, IF over arrays, the
// aggregates that read the arrays they make, and LET and LAMBDA as files write them.
#include "formula_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace ondrel::sheets::formula {
namespace {

using testing::FormulaCase;

// A1:A10 = 1, 5, 3, 7, 5, -2, 9, 4, 3, 6; B1:B5 = "a", "bb", "ccc", <empty>, "x".
Workbook sample() {
    return testing::workbook({{"Plan1",
                               {{"1", "'a"},
                                {"5", "'bb"},
                                {"3", "'ccc"},
                                {"7", ""},
                                {"5", "'x"},
                                {"-2"},
                                {"9"},
                                {"4"},
                                {"3"},
                                {"6"}}}});
}

TEST(ArrayEvaluation, OperatorsAndFunctionsGoElementByElement) {
    const FormulaCase cases[] = {
        {"-{1,-2}", "{-1,2}"},
        {"{10,20}%", "{0.1,0.2}"},
        {"-A1:A3", "{-1;-5;-3}"},
        {"1/{1,0}", "{1,#DIV/0!}"},
        {"ABS({-1,\"a\"})", "{1,#VALUE!}"},
        {"ROUND(A1:A3/3;2)", "{0.33;1.67;1}"},
        {"ROUND(2/3;{0,1,2})", "{1,0.7,0.67}"},
        {"LEN(UPPER(B1:B3))", "{1;2;3}"},
        {"ISNUMBER(B3:B4)", "{FALSE;FALSE}"},
        {"ISBLANK(B3:B4)", "{FALSE;TRUE}"},
        {"LEFT(B1:B3;{1,2})", "{\"a\",\"a\";\"b\",\"bb\";\"c\",\"cc\"}"},
        {"DATE(2024;{1,2};1)", "{45292,45323}"},
        {"NOT({0,1})", "{TRUE,FALSE}"},
        {"IF({1,0,1};\"y\";\"n\")", "{\"y\",\"n\",\"y\"}"},
        {"IF({TRUE,FALSE};{1,2};{3,4})", "{1,4}"},
        {"IF({TRUE,FALSE};1)", "{1,FALSE}"},
        {"IF(A1:A2>2;\"big\";A1:A2)", "{1;\"big\"}"},
        {"IFERROR(1/{0,2};\"-\")", "{\"-\",0.5}"},
        {"IFNA({1,#N/A};0)", "{1,0}"},
        // A scalar condition still reads only the branch it takes.
        {"IF(TRUE;1;1/0)", "1"},
        {"IF(FALSE;{1,2};LEN(B1:B2))", "{1;2}"},
    };
    testing::expect_results(sample(), cases);
}

TEST(ArrayEvaluation, ShapesBroadcast) {
    const FormulaCase cases[] = {
        {"{1,2}+{10;20}", "{11,12;21,22}"},
        {"{1,2;3,4}*{10,100}", "{10,200;30,400}"},
        {"{1,2;3,4}*{10;100}", "{10,20;300,400}"},
        {"{1,2,3}+{1,2}", "{2,4,#N/A}"},
        {"{1;2;3}&{\"a\";\"b\"}", "{\"1a\";\"2b\";#N/A}"},
        {"{1,2}+{1,2;3,4;5,6}", "{2,4;4,6;6,8}"},
        {"{1,2;3,4}+{1,2,3;4,5,6}", "{2,4,#N/A;7,9,#N/A}"},
        {"A1:A2+{10,20}", "{11,21;15,25}"},
        {"POWER({2;3};{1,2})", "{2,4;3,9}"},
        {"MOD({7,8,9};{2,3})", "{1,2,#N/A}"},
    };
    testing::expect_results(sample(), cases);
}

TEST(ArrayEvaluation, AggregatesReadTheArrays) {
    set_whole_column_references_for_testing(true);
    const FormulaCase cases[] = {
        {"MAX(IF(A1:A10<5;A1:A10))", "4"},
        {"SUM(--(A1:A10=5))", "2"},
        {"SUM(LEN(B1:B10))", "7"},
        {"MIN(ABS(A1:A10-4,5))", "0.5"},
        {"COUNT(1/(A1:A10-3))", "8"},
        {"SUM(1/(A1:A10-3))", "#DIV/0!"},
        {"AND(A1:A3>0)", "TRUE"},
        {"AND(A1:A10>0)", "FALSE"},
        {"OR(A1:A10>8)", "TRUE"},
        {"XOR(A1:A3>2)", "FALSE"},
        {"AND({1,\"x\"})", "TRUE"},
        {"OR({0,#N/A})", "#N/A"},
        {"SUMPRODUCT((A1:A10>5)*A1:A10)", "22"},
        {"FILTER(A:A;A:A>5)", "{7;9;6}"},
        {"TEXTJOIN(\",\";1;FILTER(A:A;A:A>5))", "\"7,9,6\""},
        {"TEXTJOIN(\",\";1;IF(A1:A4>2;B1:B4;\"\"))", "\"bb,ccc\""},
    };
    testing::expect_results(sample(), cases);
    set_whole_column_references_for_testing(std::nullopt);
}

TEST(ArrayEvaluation, RangesToTheGridEdgeStopAtTheUsedArea) {
    // Ranges that reach the last row or column are read as far as the sheet holds cells; any
    // other range keeps every position, blank ones beyond the stored cells included.
    const FormulaCase cases[] = {
        {"SUMPRODUCT(A1:XFD1048576)", "41"},
        {"SUMPRODUCT((A1:A1048576>5)*A1:A1048576)", "22"},
        {"SUM(A1:A1048576*2)", "82"},
        {"ROWS(A1:A1048576*1)", "10"},
        {"COLUMNS(A1:XFD1*1)", "2"},
        {"SUM(LEN(B1:XFD1048576))", "7"},
        {"SUM(--(A1:A20=\"\"))", "10"},
        {"ROWS(A5:A1048576+0)", "6"},
        {"ROWS(Z50:Z1048576&\"\")", "1"},
    };
    testing::expect_results(sample(), cases);
}

TEST(ArrayEvaluation, VariablesHoldReferences) {
    Workbook wb = sample();
    NamedRange column;
    column.name = "Coluna";
    column.range = "=Plan1!$A$1:$A$3";
    wb.named_ranges = make_named_ranges({column});
    const FormulaCase cases[] = {
        {"LET(r;A1:A10;SUM(r))", "41"},
        {"LET(r;A1:A10;ISREF(r))", "TRUE"},
        {"LET(r;A1:A10;ROWS(r))", "10"},
        {"LET(r;A1:A10;INDEX(r;4))", "7"},
        {"LET(r;A1:A10;r*2)", "{2;10;6;14;10;-4;18;8;6;12}"},
        {"LET(c;A2;c+1)", "6"},
        {"LET(r;A1:A3;s;r;COUNT(s))", "3"},
        {"LAMBDA(x;SUM(x))(A1:A3)", "9"},
        {"LAMBDA(x;ROWS(x))(Coluna)", "3"},
        {"LET(r;Coluna;MAX(r))", "5"},
        {"Coluna*10", "{10;50;30}"},
        {"LET(v;A1:A3*1;ISREF(v))", "FALSE"},
    };
    testing::expect_results(wb, cases);
}

TEST(ArrayEvaluation, LambdaAndLetAsFilesWriteThem) {
    const FormulaCase cases[] = {
        {"_xlfn.LET(_xlpm.f;_xlfn.LAMBDA(_xlpm.a;_xlpm.b;_xlpm.a*_xlpm.b);_xlpm.f(3;4))", "12"},
        {"_xlfn.LAMBDA(_xlpm.x;_xlpm.x*2)(21)", "42"},
        {"_xlfn.LET(_xlpm.x;2;_xlfn.LAMBDA(_xlpm.y;_xlpm.x+_xlpm.y)(_xlpm.x))", "4"},
        {"_xlfn.LET(_xlpm.g;_xlfn.LAMBDA(_xlpm.n;_xlpm.n+1);g(1))", "2"},
        {"LET(SUM;LAMBDA(a;b;a*b);SUM(3;4))", "12"},
        {"LET(taxa;LAMBDA(x;x*2);taxa(5))", "10"},
    };
    testing::expect_results(sample(), cases);
}

TEST(ArrayEvaluation, ExponentialRecursionEndsWithCalc) {
    const auto start = std::chrono::steady_clock::now();
    const FormulaCase cases[] = {
        {"LET(f;LAMBDA(n;IF(n=0;0;f(n-1)+f(n-1)));f(60))", "#CALC!"},
        // The budget is per evaluation: the next one starts afresh.
        {"LET(f;LAMBDA(n;IF(n=0;1;f(n-1)+f(n-1)));f(10))", "1024"},
    };
    testing::expect_results(sample(), cases);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace ondrel::sheets::formula
