// The depreciation and counting functions, and the numeric answers of the information, type and
// lookup functions, against Gnumeric. Gnumeric computes in extended precision and reads some
// arguments differently; each row that differs on purpose says what we answer and why.
#include "formula_differential.hpp"

namespace ondrel::sheets::formula {
namespace {

// A: an ascending search vector   B: its results   C: an unsorted vector
const std::vector<std::vector<double>> kColumns = {
    {1, 2, 4},
    {10, 20, 40},
    {1, 5, 2},
};

const testing::DifferentialRow kRows[] = {
    {"DB(1000,100,5,1)"},
    {"DB(1000,100,5,2)"},
    {"DB(1000,100,5,5)"},
    {"DB(1000,100,5,1,7)"},
    {"DB(1000,100,5,5,7)"},
    {"DB(1000,100,5,6,7)"},
    {"DB(1000000,50000,10,3,3)"},
    {"DB(1000,0,5,3)"},
    {"DB(1000,1200,5,2)"},
    {"DB(0,0,5,1)"},
    {"DB(-1000,100,5,1)"},
    {"DDB(2400,300,10,1)"},
    {"DDB(2400,300,10,2)"},
    {"DDB(2400,300,10,10)"},
    {"DDB(2400,300,10,3,1.5)"},
    {"DDB(1000,0,5,5,1.5)"},
    {"DDB(1000,900,5,2)"},
    {"DDB(1000,1200,5,1)"},
    {"DDB(1000,0,1,1,4)"},
    {"DDB(2400,300,10,0.5)"},
    {"DDB(2400,300,10,11)"},
    {"DDB(2400,300,10,10.5)"},
    {"DDB(1000,0,5,1,0)"},
    {"SLN(30000,7500,10)"},
    {"SLN(-500,100,3)"},
    {"SYD(30000,7500,10,1)"},
    {"SYD(30000,7500,10,10)"},
    {"SYD(30000,7500,10,1.5)"},
    {"SYD(30000,7500,0,0)"},
    {"FACT(0)"},
    {"FACT(5)"},
    {"FACT(20)"},
    {"FACT(25)"},
    {"FACT(170)"},
    {"FACT(-1)"},
    {"COMBIN(5,2)"},
    {"COMBIN(5.9,2.9)"},
    {"COMBIN(0,0)"},
    {"COMBIN(60,30)"},
    {"COMBIN(100,50)"},
    {"COMBIN(2,5)"},
    {"COMBIN(-1,-2)"},
    {"PERMUT(5,2)"},
    {"PERMUT(5.9,2.9)"},
    {"PERMUT(10,10)"},
    {"PERMUT(170,170)"},
    {"PERMUT(0,0)"},
    {"PERMUT(2,5)"},
    {"PERMUT(1e15,1e15)"},
    {"QUOTIENT(-7,2)"},
    {"QUOTIENT(7.5,2)"},
    {"QUOTIENT(-7.5,-2)"},
    {"QUOTIENT(1e20,3)"},
    {"QUOTIENT(1,0)"},
    {"LOOKUP(3,A1:A3,B1:B3)"},
    {"LOOKUP(99,A1:A3,B1:B3)"},
    {"LOOKUP(0,A1:A3,B1:B3)"},
    {"LOOKUP(5,{1,2,4})"},
    {"LOOKUP(3,C1:C3)"},
    {"LOOKUP(2,{1,10;2,20;3,30})"},
    {"LOOKUP(2,{1,2,3;10,20,30})"},
    {"TYPE(1)"},
    {"TYPE(\"a\")"},
    {"TYPE(TRUE)"},
    {"TYPE(1/0)"},
    {"TYPE({1,2})"},
    {"N(TRUE)"},
    {"N(7)"},
    {"ERROR.TYPE(1/0)"},
    {"ERROR.TYPE(#N/A)"},
    {"ERROR.TYPE(#REF!)"},
    {"ISNUMBER(A1)"},
    {"ISERR(NA())"},
    {"ISERROR(NA())"},
    {"ISNA(NA())"},
    {"ISNONTEXT(1)"},
    {"ISLOGICAL(TRUE)"},
    {"ISTEXT(\"a\")"},

    // Division by a life of zero is #DIV/0!; only a zero life is refused.
    {"SLN(30000,7500,0)", "#DIV/0!"},
    {"SLN(30000,7500,-10)", "-2250"},
    // A period past the life, or a first year outside 1 to 12 months, is refused.
    {"SYD(30000,7500,10,11)", "#NUM!"},
    {"DB(1000,100,5,6)", "#NUM!"},
    {"DB(1000,100,5,7,7)", "#NUM!"},
    {"DB(1000,100,5,1,0)", "#NUM!"},
    {"DB(1000,100,5,1,13)", "#NUM!"},
    // Life and period are whole numbers of years: 5.9 and 1.9 are read as 5 and 1.
    {"DB(1000,100,5.9,1.9)", "369"},
    // A fractional period is the whole period it falls in (period 2.5 is the third), not a
    // blend of two periods.
    {"DDB(2400,300,10,1.5)", "384"},
    {"DDB(2400,300,10,2.5)", "307.2"},
    // FACT truncates its argument instead of extending the factorial to fractions.
    {"FACT(5.9)", "120"},
    {"FACT(-0.5)", "1"},
    // Results beyond the largest double are #NUM! (Gnumeric computes in extended precision);
    // COMBIN multiplies before it divides, so the last step overflows here.
    {"FACT(171)", "#NUM!"},
    {"PERMUT(171,171)", "#NUM!"},
    {"COMBIN(1030,515)", "#NUM!"},
    {"COMBIN(1029,514)", "#NUM!"},
    // N reads a text as 0, also one that spells a number.
    {"N(\"12\")", "0"},
    // A search vector longer than the result vector: the position found has no result.
    {"LOOKUP(4,A1:A3,B1:B2)", "#N/A"},
};

TEST(DepreciationCountingInterop, AgreesWithGnumeric) { testing::expect_gnumeric_agreement(kColumns, kRows); }

}  // namespace
}  // namespace ondrel::sheets::formula
