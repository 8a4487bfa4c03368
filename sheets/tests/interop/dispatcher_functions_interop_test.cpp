// The logical, text, aggregate, reference, annuity, arithmetic and error-handling functions of
// the dispatcher against Gnumeric: the same formulas over the same cells, recalculated by
// ssconvert, give the same results. Where our results differ by design, the row says what we
// answer and why; Gnumeric's answer is printed for the record but not asserted.
#include "formula_differential.hpp"

namespace ondrel::sheets::formula {
namespace {

// A: a sample with a zero and a negative number   B: holidays (2 January 2024, Saturday
// 6 January 2024, 15 January 2024)   C: 1 to 4
const std::vector<std::vector<double>> kColumns = {
    {3, -2.5, 7, 0, 10, 4.25},
    {45293, 45297, 45306},
    {1, 2, 3, 4},
};

using Row = testing::DifferentialRow;

const Row kRows[] = {
    // Logical and text functions.
    {"IF(A1>2,\"big\",\"small\")"},
    {"IF(0,1)"},
    {"IF(A4,1,2)"},
    {"IF(TRUE,1,1/0)"},
    {"OR(0,0)"},
    {"OR(A1,A4)"},
    // OR stops at the first argument that decides.
    {"OR(TRUE,NA())", "TRUE"},
    {"PI()"},
    {"T(\"abc\")"},
    {"T(12)"},
    {"LEN(\"ação\")"},
    {"LEN(12.5)"},
    {"MID(\"abcdef\",3,2)"},
    {"MID(\"abc\",10,2)"},
    {"MID(\"abc\",2,1E20)"},
    {"MID(\"abc\",0,1)"},
    {"UPPER(\"straße ação\")"},
    {"CONCATENATE(\"a\",A1,\"b\")"},
    {"CONCAT(1.5,TRUE,\"x\")"},
    // A text condition is #VALUE!, whatever it says.
    {"IF(\"TRUE\",1,2)", "#VALUE!"},
    // A text other than the empty text and "false" is true.
    {"OR(0,\"abc\")", "TRUE"},
    {"OR(\"False\",0)"},
    // NUMBERVALUE is not a function of the other program.
    {"NUMBERVALUE(\"1.234,5\",\",\",\".\")", "1234.5"},
    {"NUMBERVALUE(\"2.5E3\")", "2500"},
    // Aggregates, references and annuities.
    {"AVERAGE(A1:A6)"},
    // A text given directly counts when it reads as a number, and is #VALUE! otherwise.
    {"AVERAGE(A1:A6,\"5\")", "3.8214285714285716"},
    {"COUNT(A1:C6)"},
    {"COUNT(\"x\",4)"},
    {"AVERAGE(\"x\",4)", "#VALUE!"},
    {"SUBTOTAL(1,A1:A6)"},
    {"SUBTOTAL(2,A1:C6)"},
    {"SUBTOTAL(3,A1:C6)"},
    {"SUBTOTAL(4,A1:A6)"},
    {"SUBTOTAL(5,A1:A6)"},
    {"SUBTOTAL(9,A1:A6,C1:C4)"},
    {"SUBTOTAL(6,A1:A6)"},
    {"SUBTOTAL(7,A1:A6)"},
    {"SUBTOTAL(8,A1:A6)"},
    {"SUBTOTAL(10,A1:A6)"},
    {"SUBTOTAL(11,A1:A6,C1:C4)"},
    // A function number outside 1 to 11 and 101 to 111 is #VALUE! (Gnumeric answers #NUM!).
    {"SUBTOTAL(12,A1:A6)", "#VALUE!"},
    // 101 to 111 leave hidden rows out (there are none here), as in LibreOffice; Gnumeric does
    // not offer them.
    {"SUBTOTAL(109,A1:A6)", "21.75"},
    {"PERCENTILE(A1:A6,0.3)"},
    {"PERCENTILE(A1:A6,1)"},
    {"PERCENTILE(C1:C4,0.25)"},
    {"PERCENTILE(A1:A6,1.5)"},
    // PERCENTILE.INC is not a function of the other program.
    {"PERCENTILE.INC(A1:A6,0.3)", "1.5"},
    {"ROW(C5)"},
    {"COLUMN(B2:D9)"},
    {"ROWS(B5:A2)"},
    {"COLUMNS(A1:D1)"},
    {"FV(0.05,10,-100,-1000)"},
    {"FV(0.1,1,-100,0,1)"},
    {"FV(0,10,-100)"},
    // Only a type that truncates to 1 means payments in advance; 2 means the end of the period.
    {"FV(0.01,12,-50,200,2)", "408.76014463345496"},
    {"PV(0.08/12,240,-500)"},
    {"PV(0,10,-100,0,1)"},
    {"PV(0.05,5,-100,-1000,1)"},
    {"NETWORKDAYS(45292,45298)"},
    // An end before the start counts negatively.
    {"NETWORKDAYS(45298,45292)", "-5"},
    {"NETWORKDAYS(45292,45350,B1:B3)"},
    {"NETWORKDAYS(45350,45292,B1:B3)", "-41"},
    {"NETWORKDAYS(45292.9,45298.9)"},
    {"NETWORKDAYS(100,1000)"},
    {"NETWORKDAYS(1,30)"},
    // Arithmetic and logical functions.
    {"ABS(-2.5)"},
    {"INT(-2.5)"},
    {"MOD(-3,2)"},
    {"MOD(3,-2)"},
    {"MOD(7.5,2)"},
    {"MOD(5,0)"},
    {"ODD(2.1)"},
    {"ODD(-2)"},
    {"ODD(0)"},
    {"EVEN(-0.5)"},
    {"EVEN(0)"},
    {"EVEN(1)"},
    {"LOG(8,2)"},
    {"LOG(100)"},
    {"LOG(5,1)"},
    {"LOG(0)"},
    {"LOG(5,-2)"},
    {"GCD(12,18.9)"},
    // All zeros: the divisor is 0.
    {"GCD(0,0)", "0"},
    {"GCD(-4,2)"},
    {"LCM(4,6)"},
    {"LCM(C1:C4)"},
    // A zero ends LCM before later numbers are checked.
    {"LCM(0,-1)", "0"},
    {"MAX(A1:A6)"},
    {"MIN(A1:A6)"},
    {"MAX(-5,-3)"},
    {"SUM(A1:A6)"},
    // Texts and booleans given directly are read as numbers.
    {"SUM(A1:A6,\"2\",TRUE)", "24.75"},
    {"AND(TRUE,1)"},
    // AND stops at the first false argument.
    {"AND(FALSE,1/0)", "FALSE"},
    {"AND(1/0,FALSE)"},
    // The truth of a text: false when empty or "false", true otherwise.
    {"AND(TRUE,\"false\")", "FALSE"},
    {"AND(1,\"\")", "FALSE"},
    {"NOT(A4)"},
    {"NOT(\"\")", "TRUE"},
    {"NOT(\"abc\")", "FALSE"},
    {"XOR(TRUE,1,1)"},
    {"XOR(TRUE,FALSE)"},
    {"XOR(TRUE,\"x\",0)", "FALSE"},
    {"IFS(A1>5,1,A1>2,2)"},
    {"IFS(1/0,1,TRUE,2)"},
    {"IFS(FALSE,1,1/0,2)"},
    {"IFS(TRUE,1,1/0,2)"},
    // No true condition is #N/A (Gnumeric answers #VALUE!).
    {"IFS(FALSE,1)", "#N/A"},
    // Text joining and error handling.
    {"IFERROR(1/0,\"x\")"},
    {"IFERROR(5,1/0)"},
    {"IFERROR(NA(),A1)"},
    {"REPLACE(\"abcdef\",3,2,\"XY\")"},
    {"REPLACE(\"abc\",10,1,\"Z\")"},
    {"REPLACE(\"abc\",4,1,\"Z\")"},
    {"REPLACE(\"ação\",2,1,\"x\")"},
    {"REPLACE(\"abc\",2,1E20,\"X\")"},
    // A negative count removes nothing.
    {"REPLACE(\"abc\",2,-1,\"X\")", "aXbc"},
    {"REPLACE(\"abc\",0.5,1,\"Z\")"},
    {"TEXTJOIN(\"-\",TRUE,\"a\",\"\",\"b\")"},
    {"TEXTJOIN(\"-\",FALSE,\"a\",\"\",\"b\")"},
    {"TEXTJOIN(\", \",TRUE,C1:C4)"},
    // The ignore-empty flag reads a text by its truth: "0" is true.
    {"TEXTJOIN(\"-\",\"0\",\"a\",\"\",\"b\")", "a-b"},
};

TEST(DispatcherFunctionsInterop, AgreesWithGnumeric) { testing::expect_gnumeric_agreement(kColumns, kRows); }

}  // namespace
}  // namespace ondrel::sheets::formula
