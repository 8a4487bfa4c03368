#include "formula_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrel::sheets::formula {
namespace {

using testing::evaluate;
using testing::show;

// A: cash flows -10000, 2750, 4250, 3250, 2750   B: their days 0, 60, 303, 411, 456
// C: -120000, 39000, 30000, 21000, 37000, 46000  D: 1, 2 (no outflow)   E: four days
class Financial : public ::testing::Test {
protected:
    Workbook wb_ = testing::workbook({{"Plan1",
                                       {{"-10000", "0", "-120000", "1", "0"},
                                        {"2750", "60", "39000", "2", "60"},
                                        {"4250", "303", "30000", "", "303"},
                                        {"3250", "411", "21000", "", "411"},
                                        {"2750", "456", "37000"},
                                        {"", "", "46000"}}}});

    double number(const char* formula) {
        const auto r = evaluate(wb_, formula);
        EXPECT_TRUE(r && r->is_number()) << formula << " gave " << show(r);
        return r && r->is_number() ? r->as_number() : NAN;
    }
};

TEST_F(Financial, ErrorsAndExactResults) {
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        {"NPER(0;0;100)", "#NUM!"},
        {"NPER(0;-10;100)", "10"},
        {"NPER(0;0;100;0;1/0)", "#DIV/0!"},  // the type is read even at a rate of 0
        {"NPER(0.1;-10;100;1000)", "#NUM!"},  // the ratio is negative
        {"NPER(1;2)", "#VALUE!"},
        {"NPER(\"x\";1/0;1)", "#VALUE!"},  // later arguments are not read
        {"RATE(10;0;0)", "#NUM!"},  // flat target: the slope is 0 at once
        {"RATE(10;0;100;100)", "#NUM!"},  // no real root
        {"TAXA(1;2)", "#VALUE!"},
        {"RATE(1;2;3;4;5;6;7)", "#VALUE!"},
        {"IPMT(0.1;0;12;1000)", "#NUM!"},
        {"IPMT(0.1;13;12;1000)", "#NUM!"},
        {"PPMT(0.1;0.9;12;1000)", "#NUM!"},  // truncated to period 0
        {"IPGTO(0.1;1;12)", "#VALUE!"},
        {"IPMT(0;3;12;1200)", "0"},
        {"PPMT(0;3;12;1200)", "-100"},
        {"IPMT(0.1;1;12;1000;0;1)", "0"},
        {"CUMIPMT(0.09/12;360;125000;5;4;0)", "#NUM!"},
        {"CUMIPMT(0.09/12;360;125000;0;4;0)", "#NUM!"},
        {"CUMPRINC(0.09/12;360;125000;1;361;0)", "#NUM!"},
        {"CUMIPMT(0.09/12;360;125000;1;4)", "#VALUE!"},
        {"CUMIPMT(0;12;1200;1;12;0)", "0"},
        {"PGTOCAPACUM(0;12;1200;1;6;0)", "-600"},
        {"EFFECT(0.1;0.5)", "#NUM!"},
        {"EFFECT(0;4)", "0"},
        {"EFFECT(-0.5;2)", "-0.4375"},
        {"EFETIVA(-1;2)", "#NUM!"},
        {"NOMINAL(-1.5;2)", "#NUM!"},
        {"NOMINAL(0.1)", "#VALUE!"},
        {"MIRR(D1:D2;0.1;0.12)", "#DIV/0!"},  // no outflow
        {"MIRR(C1:C1;0.1;0.12)", "#NUM!"},    // a single value
        {"MIRR(C1:C6;\"x\";0.12)", "#VALUE!"},
        {"MTIR(C1:C6;0.1)", "#VALUE!"},
        {"XIRR(A1:A5;E1:E4)", "#NUM!"},  // lists of different lengths
        {"XIRR(D1:D2;B1:B2)", "#NUM!"},  // no outflow
        {"XIRR(A1:A1;B1:B1)", "#NUM!"},  // one value
        {"XIRR(A1:A5;B1:B5;\"x\")", "#VALUE!"},
        {"XIRR(A1:A5)", "#VALUE!"},
        {"XNPV(-1;A1:A5;B1:B5)", "#NUM!"},
        {"XNPV(0.09;A1:A5;E1:E4)", "#NUM!"},
        {"XNPV(0.09;D3:D4;B1:B2)", "#NUM!"},  // no values
        {"XVPL(0.09;A1:A1;B1:B1)", "-10000"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(evaluate(wb_, c.formula)), c.result) << c.formula;
}

TEST_F(Financial, ApproximateResults) {
    const struct {
        const char* formula;
        double expected;
        double tolerance;
    } cases[] = {
        {"NPER(0.01;-100;1000)", 10.5886, 1e-4},
        {"NPER(0.01;-100;1000;0;1)", 10.4781, 1e-4},
        {"NPER(0.01;-100;1000;0;2)", 10.5886, 1e-4},
        {"RATE(48;-200;8000)", 0.0077015, 1e-7},
        {"RATE(48;-200;8000;0;0;0.5)", 0.0077015, 1e-7},
        {"IPMT(0.1/12;1;36;8000)", -66.67, 0.005},
        {"PPMT(0.1/12;1;36;8000)", -191.47, 0.005},
        {"PPMT(0.1/12;1;36;8000;0;1)", -256.00, 0.005},
        {"IPMT(0.1/12;2;36;8000;0;1)", -64.53, 0.005},
        {"PPMT(0.1/12;2;36;8000;0;1)", -191.47, 0.005},
        {"CUMIPMT(0.09/12;360;125000;13;24;0)", -11135.23, 0.005},
        {"CUMPRINC(0.09/12;360;125000;13;24;0)", -934.11, 0.005},
        {"EFFECT(0.0525;4)", 0.0535427, 1e-7},
        {"NOMINAL(0.053543;4)", 0.0525003, 1e-7},
        {"NOMINAL(0.1;2.9)", 2 * (std::sqrt(1.1) - 1), 1e-15},  // npery truncated to 2
        {"MIRR(C1:C6;0.1;0.12)", 0.126094, 1e-6},
        {"XIRR(A1:A5;B1:B5)", 0.373363, 1e-6},
        {"XIRR(A1:A5;B1:B5;-2)", 0.373363, 1e-6},  // a guess of -1 or less becomes 0.1
        {"XNPV(0.09;A1:A5;B1:B5)", 2086.65, 0.005},
    };
    for (const auto& c : cases) EXPECT_NEAR(number(c.formula), c.expected, c.tolerance) << c.formula;
}

TEST_F(Financial, PartsOfAPaymentAddUpAndRepayTheLoan) {
    // Over the whole life the principal parts repay the present value and the part of the future
    // value that the payments cover: all of it when paid at the end of each period; paid in
    // advance, the last payment comes one period early, so fv discounted by that period.
    const struct {
        const char* rate;
        int periods;
        double pv;
        double fv;
        const char* type;
    } cases[] = {
        {"0.09/12", 360, 125000, 0, "1"},
        {"0.09/12", 360, 125000, 0, "0"},
        {"0.1/12", 36, 8000, 500, "1"},
        {"0.1/12", 36, 8000, 500, "0"},
        {"0.05", 10, -2000, 300, "1"},
        {"-0.02", 12, 1000, 0, "1"},
        {"0.25", 5, 1000, -100, "2"},  // any type but 1 is the end of the period
        {"0", 12, 1200, 60, "1"},
    };
    for (const auto& c : cases) {
        const std::string rate = c.rate;
        const std::string loan = std::to_string(c.periods) + ";" + std::to_string(c.pv);
        const std::string tail = loan + ";" + std::to_string(c.fv) + ";" + c.type + ")";
        const double payment = number(("PMT(" + rate + ";" + tail).c_str());
        double interest_total = 0.0;
        double principal_total = 0.0;
        for (int per = 1; per <= c.periods; ++per) {
            const std::string args = rate + ";" + std::to_string(per) + ";" + tail;
            const double interest = number(("IPMT(" + args).c_str());
            const double principal = number(("PPMT(" + args).c_str());
            EXPECT_NEAR(interest + principal, payment, 1e-9 * std::fabs(payment)) << args;
            interest_total += interest;
            principal_total += principal;
        }
        const double growth = std::string(c.type) == "1" ? 1.0 + number(c.rate) : 1.0;
        const double repaid = -(c.pv + c.fv / growth);
        EXPECT_NEAR(principal_total, repaid, 1e-9 * std::fabs(c.pv)) << rate << ";" << tail;
        EXPECT_NEAR(interest_total + principal_total, c.periods * payment, 1e-9 * std::fabs(c.pv))
            << rate << ";" << tail;

        // The cumulative sums carry no future value: the principal is the loan itself.
        const std::string whole = rate + ";" + loan + ";1;" + std::to_string(c.periods) + ";" + c.type + ")";
        const double cumulative_principal = number(("CUMPRINC(" + whole).c_str());
        EXPECT_NEAR(cumulative_principal, -c.pv, 1e-9 * std::fabs(c.pv)) << whole;
        const double payment_without_fv = number(("PMT(" + rate + ";" + loan + ";0;" + c.type + ")").c_str());
        EXPECT_NEAR(number(("CUMIPMT(" + whole).c_str()) + cumulative_principal, c.periods * payment_without_fv,
                    1e-9 * std::fabs(c.pv))
            << whole;
    }
    // A period of 2.9 is period 2.
    EXPECT_EQ(number("IPMT(0.1/12;2.9;36;8000)"), number("IPMT(0.1/12;2;36;8000)"));
}

TEST_F(Financial, RateStopsNearAnExactRootOfZero) {
    // The root is exactly 0; the iteration stops once a step is below 1e-7.
    const double r = number("RATE(10;-100;1000)");
    EXPECT_LT(std::fabs(r), 1e-7);
    EXPECT_NE(r, 0.0);
}

TEST_F(Financial, IterationsStopAtTheirLimit) {
    // From these guesses Newton's method creeps toward the root: a few steps more than the limit
    // (50 for RATE, 100 for XIRR) give #NUM!, a few steps fewer the root.
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        {"RATE(100;0;-1;1E10;0;0.92)", "0.25892541179416745"},  // 47 steps
        {"RATE(100;0;-1;1E10;0;1.06)", "#NUM!"},                 // 54 steps
        {"XIRR({-1;1E20};{0;36500};-0.36)", "0.5848931924611136"},  // 96 steps
        {"XIRR({-1;1E20};{0;36500};-0.41)", "#NUM!"},               // 104 steps
    };
    for (const auto& c : cases) {
        const auto r = evaluate(wb_, c.formula);
        if (*c.result == '#') {
            EXPECT_EQ(show(r), c.result) << c.formula;
        } else {
            ASSERT_TRUE(r && r->is_number()) << c.formula << " gave " << show(r);
            EXPECT_NEAR(r->as_number(), std::stod(c.result), 1e-12) << c.formula;
        }
    }
}

TEST_F(Financial, LongSpansOfPeriodsAgreeWithTheirSummedHalves) {
    // Spans beyond 100000 periods take the closed form; two halves are each summed period by
    // period.
    for (const char* fn : {"CUMIPMT", "CUMPRINC"}) {
        for (const char* type : {"0", "1"}) {
            const std::string common = std::string(fn) + "(0.00001;300000;1000000;";
            const double whole = number((common + "1;150000;" + type + ")").c_str());
            const double first = number((common + "1;75000;" + type + ")").c_str());
            const double second = number((common + "75001;150000;" + type + ")").c_str());
            EXPECT_NEAR(whole, first + second, 1e-9 * std::fabs(whole)) << fn << " type " << type;
        }
    }
    // Over the whole life the closed form repays the loan, like the summed form.
    for (const char* type : {"0", "1"}) {
        const std::string formula = std::string("CUMPRINC(0.00001;300000;1000000;1;300000;") + type + ")";
        const double principal = number(formula.c_str());
        EXPECT_NEAR(principal, -1000000, 1e-3) << "type " << type;
    }
    // The longest span the arguments allow answers at once.
    EXPECT_TRUE(std::isfinite(number("CUMIPMT(1E-9;2147483647;1000;1;2147483647;0)")));
    EXPECT_EQ(show(evaluate(wb_, "CUMPRINC(0;2147483647;2147483647;1;2147483647;0)")), "-2147483647");
}

}  // namespace
}  // namespace ondrel::sheets::formula
