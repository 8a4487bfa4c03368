// Averages, counts, SUBTOTAL, percentiles, reference positions and extents, RANDBETWEEN, the
// annuity values FV and PV, and NETWORKDAYS, evaluated through the dispatcher.
#include "formula_fixture.hpp"
#include "function_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::sheets::formula {
namespace {

using testing::FunctionCase;
using testing::check_cases;

// A1:A3 = 1, 2, 4; B1:B3 = the text x, TRUE, empty; C1 the error #N/A; D1:D2 holidays
// 2024-01-02 and 2024-01-06 (a Saturday).
Workbook sheet() {
    return testing::workbook({{"Plan1", {{"1", "'x", "#N/A", "45293"}, {"2", "TRUE", "", "45297"}, {"4"}}}});
}

TEST(AggregateReference, AveragesAndCounts) {
    const FunctionCase cases[] = {
        {"COUNT(\"x\",4)", "1"},
        {"COUNT(1,NA())", "1"},  // errors are passed over
        {"CONT.NÚM(A1:B3)", "3"},
        {"CONT.NUM(A1:C3)", "3"},
        {"COUNT({1,\"a\",TRUE})", "1"},
        {"COUNT()", "0"},
        {"AVERAGE()", "#DIV/0!"},
        {"AVERAGE(\"x\",4)", "#VALUE!"},
        {"AVG(1,2)", "1.5"},
        {"MÉDIA(A1:B3)", "~2.3333333333333335"},
        {"MEDIA(A1:A3,\"5\",TRUE)", "2.6"},
        {"AVERAGE(B1:B3)", "#DIV/0!"},
        {"AVERAGE(A1:C1)", "#N/A"},
    };
    check_cases(sheet(), cases);
}

TEST(AggregateReference, Subtotal) {
    const FunctionCase cases[] = {
        {"SUBTOTAL(109,A1:A3)", "7"},
        {"SUBTOTAL(9,A1:A3)", "7"},
        {"SUBTOTAL(9,A1:A3,B1:B3)", "7"},
        {"SUBTOTAL(9,A1:A3,10)", "#VALUE!"},  // references only
        {"SUBTOTAL(1,A1:A3)", "~2.3333333333333335"},
        {"SUBTOTAL(101,B1:B3)", "#DIV/0!"},
        {"SUBTOTAL(2,A1:B3)", "3"},
        {"SUBTOTAL(102,A1:C3)", "3"},  // error cells passed over
        {"SUBTOTAL(3,A1:B3)", "5"},
        {"SUBTOTAL(103,A1:C3)", "6"},
        {"SUBTOTAL(4,A1:A3)", "4"},
        {"SUBTOTAL(104,A1:A3)", "4"},
        {"SUBTOTAL(5,A1:A3)", "1"},
        {"SUBTOTAL(105,B1:B3)", "0"},
        {"SUBTOTAL(5.9,A1:A3)", "1"},
        {"SUBTOTAL(4,\"x\")", "#VALUE!"},
        {"SUBTOTAL(4,A1:C1)", "#N/A"},
        {"SUBTOTAL(6,A1:A3)", "8"},
        {"SUBTOTAL(7,A1:A3)", "~1.5275252316519468"},
        {"SUBTOTAL(8,A1:A3)", "~1.247219128924647"},
        {"SUBTOTAL(10,A1:A3)", "~2.3333333333333335"},
        {"SUBTOTAL(12,A1:A3)", "#VALUE!"},
        {"SUBTOTAL(9,A1:C3)", "#N/A"},
        {"SUBTOTAL(111,A1:A3)", "~1.5555555555555556"},
        {"SUBTOTAL(0,A1:A3)", "#VALUE!"},
        {"SUBTOTAL(1E300,A1:A3)", "#VALUE!"},
        {"SUBTOTAL(-109,A1:A3)", "#VALUE!"},
        {"SUBTOTAL(\"x\",A1:A3)", "#VALUE!"},
        {"SUBTOTAL(#N/A,A1:A3)", "#N/A"},
        {"SUBTOTAL(9)", "#VALUE!"},
    };
    check_cases(sheet(), cases);
}

TEST(AggregateReference, Percentiles) {
    const FunctionCase cases[] = {
        {"PERCENTILE({1;2;3;4},0.25)", "1.75"},
        {"PERCENTILE.INC({5},1)", "5"},
        {"PERCENTIL({1;2},1.5)", "#NUM!"},
        {"PERCENTILE({1;2},-0.1)", "#NUM!"},
        {"PERCENTILE({4;1;2},0.5)", "2"},
        {"PERCENTILE(A1:B3,1)", "4"},
        {"PERCENTILE(B1:B3,0.5)", "#NUM!"},
        {"PERCENTILE(A1:C1,0.5)", "#N/A"},
        {"PERCENTILE(\"x\",0.5)", "#VALUE!"},
        {"PERCENTILE(A1:A3,\"x\")", "#VALUE!"},
        // No numbers is reported before p is read.
        {"PERCENTILE(B1:B3,\"x\")", "#NUM!"},
        {"PERCENTILE(A1:A3)", "#VALUE!"},
        {"PERCENTILE(A1:A3,0.5,1)", "#VALUE!"},
    };
    check_cases(sheet(), cases);
}

TEST(AggregateReference, PositionsAndExtents) {
    Workbook wb = sheet();
    wb.named_ranges = make_named_ranges({[] {
        NamedRange r;
        r.name = "Bloco";
        r.range = "=Plan1!$A$1:$C$4";
        return r;
    }()});
    const FunctionCase cases[] = {
        {"ROW(C5)", "5"},
        {"COLUMN(B2:D9)", "2"},
        {"COL(D9:B2)", "2"},
        {"LIN(B9:D2)", "2"},
        {"ROW(Plan2!$C$7)", "7"},
        {"ROW()", "#VALUE!"},
        {"ROW(A:A)", "#VALUE!"},
        {"ROW(Bloco)", "#VALUE!"},
        {"COLUMN(1+1)", "#VALUE!"},
        {"ROW(A1,A2)", "#VALUE!"},
        {"ROWS(B5:A2)", "4"},
        {"COLUMNS(B5:A2)", "2"},
        {"LINS(C3)", "1"},
        {"COLS(Bloco)", "3"},
        {"ROWS(Bloco)", "4"},
        {"ROWS({1;2;3})", "3"},
        {"COLUMNS({1;2;3})", "1"},
        {"COLUMNS(1)", "#VALUE!"},
        {"ROWS(Sumido)", "#VALUE!"},
        {"ROWS()", "#VALUE!"},
    };
    check_cases(wb, cases);
}

TEST(AggregateReference, RandbetweenDrawsFromTheSeed) {
    // Seed 0 gives the first SplitMix64 output 0xE220A8397B1DCDAF; the result is the bottom plus
    // that draw modulo the span.
    EvalContext seeded;
    seeded.rand_seed = 0;
    const FunctionCase cases[] = {
        {"RANDBETWEEN(0,9)", "5"},
        {"RANDBETWEEN(1,6)", "2"},
        {"RANDBETWEEN(-1000000,1000000)", "-527244"},
        {"RANDBETWEEN(1,1)", "1"},
        {"RANDBETWEEN(0.5,1.5)", "1"},
        {"RANDBETWEEN(5,1)", "#NUM!"},
        {"RANDBETWEEN(1.2,1.8)", "#NUM!"},
        {"RANDBETWEEN(\"x\",1/0)", "#VALUE!"},
        {"RANDBETWEEN(1,1/0)", "#DIV/0!"},
        {"RANDBETWEEN(1)", "#VALUE!"},
        {"RANDBETWEEN(1,2,3)", "#VALUE!"},
    };
    testing::check_cases(testing::empty_workbook(), cases, seeded);

    // Every 64-bit integer in the span: the span wraps to 0 and the draw itself is the offset from
    // the lowest integer, 0xE220A8397B1DCDAF - 2^63.
    const auto whole_range = testing::evaluate_file_form(testing::empty_workbook(), "RANDBETWEEN(-1E300,1E300)", seeded);
    ASSERT_TRUE(whole_range.has_value());
    ASSERT_TRUE(whole_range->is_number());
    EXPECT_EQ(whole_range->as_number(), 7070836379803831727.0);

    // Unseeded draws stay inside the span and differ from call to call.
    bool saw_low = false;
    bool saw_high = false;
    for (int i = 0; i < 200; ++i) {
        const auto r = testing::evaluate_file_form(testing::empty_workbook(), "RANDBETWEEN(-1,1)");
        ASSERT_TRUE(r.has_value() && r->is_number());
        const double v = r->as_number();
        ASSERT_TRUE(v == -1.0 || v == 0.0 || v == 1.0) << v;
        saw_low = saw_low || v == -1.0;
        saw_high = saw_high || v == 1.0;
    }
    EXPECT_TRUE(saw_low && saw_high);
}

TEST(AggregateReference, FutureAndPresentValues) {
    const FunctionCase cases[] = {
        {"FV(0,10,-100)", "1000"},
        {"PV(0,10,-100,0,1)", "1000"},
        {"FV(0.1,1,-100,0,1)", "~110"},
        {"VF(0.1,2,-100)", "~210"},
        {"VP(0.1,2,-100)", "~173.5537190082644"},
        {"FV(0.05,10,-100,-1000)", "~2886.683880332326"},
        {"PV(0,10,-100,500)", "500"},
        // The type counts only as a fifth argument, and only a type that truncates to 1.
        {"FV(0.1,1,-100,0,2)", "~100"},
        {"FV(0.1,1,-100,0,1.9)", "~110"},
        {"FV(0.1,1,-100,0)", "~100"},
        {"FV(0,1)", "#VALUE!"},
        {"FV(0,1,2,3,4,5)", "#VALUE!"},
        {"PV(\"x\",1,1/0)", "#VALUE!"},
        {"PV(0,1,1,#N/A)", "#N/A"},
    };
    check_cases(sheet(), cases);
}

TEST(AggregateReference, Networkdays) {
    // 45292 is Monday 1 January 2024, 45298 Sunday 7 January 2024.
    const FunctionCase cases[] = {
        {"NETWORKDAYS(45292,45298)", "5"},
        {"DIATRABALHOTOTAL(45298,45292)", "-5"},
        {"NETWORKDAYS(45292.9,45298.9)", "5"},
        {"NETWORKDAYS(45292,45298,45293)", "4"},
        // A holiday on a weekend day or listed twice is not taken off again.
        {"NETWORKDAYS(45292,45298,D1:D2)", "4"},
        {"NETWORKDAYS(45292,45298,{45293;45293;45297})", "4"},
        {"NETWORKDAYS(45298,45298)", "0"},
        {"NETWORKDAYS(45292,45292+7*52000-1)", "260000"},
        // Day numbers below 1 have no weekday: they are working days unless they are holidays.
        {"NETWORKDAYS(-2,0)", "3"},
        {"NETWORKDAYS(-2,0,-1)", "2"},
        {"NETWORKDAYS(45292,\"x\")", "#VALUE!"},
        {"NETWORKDAYS(45292,45298,\"x\")", "#VALUE!"},
        {"NETWORKDAYS(45292,45298,C1)", "#N/A"},
        {"NETWORKDAYS(45292)", "#VALUE!"},
        {"NETWORKDAYS(45292,45298,1,2)", "#VALUE!"},
    };
    check_cases(sheet(), cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
