// The payment, cash-flow, regression and financial functions against Gnumeric: the same formulas
// over the same cells, recalculated by ssconvert, agree to a relative 1e-9. Where our results
// differ by design, the row says what we answer and why; Gnumeric's answer is printed for the
// record but not asserted.
#include "formula_differential.hpp"

namespace ondrel::sheets::formula {
namespace {

// Data columns A to G, rows 1 to 8.
// A: cash flows   B: dated values   C: their dates   D: MIRR flows   E: y   F: x   G: sample
const std::vector<std::vector<double>> kColumns = {
    {-1000, 300, 400, 500, 200},
    {-10000, 2750, 4250, 3250, 2750},
    {39448, 39508, 39751, 39859, 39904},
    {-120000, 39000, 30000, 21000, 37000, 46000},
    {2, 4.5, 6.1, 8.3, 9.9},
    {1, 2, 3, 4, 5},
    {2, 4, 4, 4, 5, 5, 7, 9},
    {1, 2},
};

const testing::DifferentialRow kRows[] = {
    {"PMT(0.1,2,100)"},
    {"PMT(0.05/12,360,200000)"},
    {"PMT(0.05/12,360,200000,10000,1)"},
    {"PMT(0,10,1000)"},
    {"PMT(-0.02,10,1000,50)"},
    {"NPV(0.1,A2:A5)+A1"},
    {"NPV(0.08,A1:A5)"},
    {"NPV(0.1,110)"},
    {"NPV(0.03,1,2,3)"},
    {"IRR(A1:A5)"},
    {"IRR(A1:A5,0.3)"},
    {"IRR(B1:B5)"},
    {"IRR(D1:D6)"},
    {"VAR(G1:G8)"},
    {"STDEV(G1:G8)"},
    {"SLOPE(E1:E5,F1:F5)"},
    {"INTERCEPT(E1:E5,F1:F5)"},
    {"STEYX(E1:E5,F1:F5)"},
    {"STEYX(E1:E4,F1:F4)"},
    {"SLOPE(F1:F5,E1:E5)"},
    {"NPER(0.01,-100,1000)"},
    {"NPER(0.01,-100,1000,0,1)"},
    {"NPER(0.05/12,-500,20000,1000)"},
    {"NPER(0,-10,100)"},
    {"NPER(-0.01,-100,1000)"},
    {"RATE(48,-200,8000)"},
    {"RATE(360,-1073.64,200000)"},
    {"RATE(24,-250,5000,100,1)"},
    {"RATE(24,-250,5000,100,0,0.05)"},
    {"IPMT(0.1/12,1,36,8000)"},
    {"IPMT(0.05/12,120,360,200000,10000)"},
    {"PPMT(0.1/12,1,36,8000)"},
    {"CUMIPMT(0.09/12,360,125000,13,24,0)"},
    {"CUMIPMT(0.09/12,360,125000,1,1,1)"},
    {"CUMPRINC(0.09/12,360,125000,13,24,0)"},
    {"IPMT(0.1/12,2,36,8000,0,1)"},
    {"IPMT(0.05/12,120,360,200000,10000,1)"},
    {"PPMT(0.1/12,2,36,8000,0,1)"},
    {"PPMT(0.05/12,120,360,200000,10000,1)"},
    {"CUMIPMT(0.09/12,360,125000,2,360,1)"},
    {"CUMPRINC(0.09/12,360,125000,1,360,1)"},
    {"NOMINAL(0.053543,4)"},
    {"NOMINAL(0.1,12)"},
    {"EFFECT(0.0525,4)"},
    {"EFFECT(0.1,365)"},
    {"EFFECT(0.1,4.9)"},
    {"MIRR(D1:D6,0.1,0.12)"},
    {"MIRR(A1:A5,0.05,0.07)"},
    {"XIRR(B1:B5,C1:C5)"},
    {"XIRR(B1:B5,C1:C5,0.5)"},
    {"XNPV(0.09,B1:B5,C1:C5)"},
    {"XNPV(0.05,A1:A5,C1:C5)"},
    {"IPMT(0.1,0,12,1000)"},
    {"EFFECT(0.1,0.5)"},
    {"MIRR(F1:F5,0.1,0.12)"},
    // No periods: no payment.
    {"PMT(0.1,0,100)"},
    // Neither rate nor payment: #NUM!, where a division by zero is what goes wrong.
    {"NPER(0,0,100)", "#NUM!"},
    // Rates down to -100 % are accepted by the conversions.
    {"EFFECT(-0.5,2)", "-0.4375"},
    {"NOMINAL(-0.5,2)", "-0.5857864376269049"},
    // A payment type other than 0 and 1 means the end of the period, also for the cumulative sums.
    {"CUMIPMT(0.09/12,360,125000,13,24,2)", "-11135.232130750845"},
    // A guess is taken as given, even below -100 %; Newton's method then finds this root.
    {"RATE(10,-150,1000,0,0,-0.5)", "-1.7747673346766006"},
    // Lists of different lengths: #NUM! for XIRR, #N/A for the paired readers.
    {"XIRR(B1:B5,C1:C4)", "#NUM!"},
    {"SLOPE(E1:E5,F1:F4)", "#N/A"},
    // The standard error needs three pairs.
    {"STEYX(H1:H2,F1:F2)", "#DIV/0!"},
};

TEST(FinancialInterop, AgreesWithGnumeric) { testing::expect_gnumeric_agreement(kColumns, kRows); }

}  // namespace
}  // namespace ondrel::sheets::formula
