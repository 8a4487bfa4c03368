// Operators and one-value functions over ranges and arrays, IF over arrays and the aggregates
// that read the arrays they make, against Gnumeric: the same formulas over the same cells agree.
// Gnumeric evaluates a formula element by element only as an array formula, so every row is
// given to it as one. Where Gnumeric lacks a function (FILTER), the row gives the formula that
// computes the same quantity there.
#include "formula_differential.hpp"

#include "sheets/formula/reference.hpp"

namespace ondrel::sheets::formula {
namespace {

// A: numbers with repeats, a negative one and two that are 3 (so that 1/(A-3) has errors)
// B: texts with a gap
const std::vector<std::vector<const char*>> kColumns = {
    {"1", "5", "3", "7", "5", "-2", "9", "4", "3", "6"},
    {"'a", "'bb", "'ccc", "", "'x"},
};

const testing::DifferentialRow kRows[] = {
    // Operators.
    {"SUM(--(A1:A10=5))"},
    {"SUM(-{1,-2})"},
    {"INDEX(-{1,-2},1,2)"},
    {"SUM(A1:A3*{1,10})"},
    {"SUM({1,2}+{10;20})"},
    {"INDEX(1/(A1:A10-3),3,1)"},
    {"SUMPRODUCT((A1:A10>5)*A1:A10)"},
    {"SUM((A1:A10>2)*(A1:A10<7))"},
    {"INDEX(A1:A3&B1:B3,2,1)"},
    // One-value functions over ranges and arrays.
    {"SUM(LEN(B1:B10))"},
    {"MIN(ABS(A1:A10-4.5))"},
    {"SUM(ROUND(A1:A10/3,2))"},
    {"SUM(--ISTEXT(B1:B10))"},
    {"SUM(--ISNUMBER(B1:B10))"},
    {"SUMPRODUCT(--(LEFT(B1:B5,1)=\"b\"))"},
    {"SUM(DATE(2024,{1,2},1))"},
    // IF and IFERROR choose per element.
    {"MAX(IF(A1:A10<5,A1:A10))"},
    {"INDEX(IF({1,0,1},\"y\",\"n\"),1,2)"},
    {"SUM(IF(A1:A10>4,A1:A10,0))"},
    {"SUM(IFERROR(1/(A1:A10-3),0))"},
    {"COUNT(1/(A1:A10-3))"},
    // Logical aggregates over arrays.
    {"AND(A1:A3>0)"},
    {"AND(A1:A10>0)"},
    {"OR(A1:A10>8)"},
    // FILTER over the used rows, and the filtered values joined.
    {"SUM(FILTER(A1:A10,A1:A10>5))", "", "SUM(IF(A1:A10>5,A1:A10))"},
    {"TEXTJOIN(\",\",1,FILTER(A1:A10,A1:A10>5))", "", "TEXTJOIN(\",\",1,IF(A1:A10>5,A1:A10,\"\"))"},
    {"SUM(FILTER(A:A,A:A>5))", "", "SUM(IF(A1:A10>5,A1:A10))"},

    // Intended differences.
    // Arrays of different sizes combine into the larger shape, #N/A where one has no element
    // (both programs cut the result to the smaller shape instead).
    {"INDEX({1,2,3}+{1,2},1,3)", "#N/A"},
    // A column and a row stretch to each other also inside a function (LibreOffice gives 15;
    // Gnumeric refuses the pair).
    {"SUM(MOD(A1:A10,{2,3}))", "15"},
};

TEST(ArrayFormulasInterop, AgreesWithGnumeric) {
    set_whole_column_references_for_testing(true);
    testing::expect_gnumeric_agreement(kColumns, kRows, true);
    set_whole_column_references_for_testing(std::nullopt);
}

}  // namespace
}  // namespace ondrel::sheets::formula
