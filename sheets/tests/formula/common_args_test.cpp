#include "formula_fixture.hpp"

#include "sheets/formula/common_args.hpp"
#include "sheets/formula/common_dispatcher.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::evaluate;
using testing::show;

std::vector<Expr> call_args(std::string_view call) {
    auto tokens = tokenize(call, false);
    EXPECT_TRUE(tokens) << call;
    auto expr = parse_formula(std::move(*tokens));
    EXPECT_TRUE(expr) << call;
    return expr->as<CallExpr>()->args;
}

class CommonReaders : public ::testing::Test {
protected:
    // A: 1, "t", 3, 7, 9        B: 4, 5, 6, 8, 10, 11
    // C: 4, 5, #DIV/0!           D: #N/A, "t"          E: 1, <empty>
    // F: 1, 2 / 3, 4 (a 2x2 block in F:G)
    Workbook wb_ = testing::workbook({{"Plan1",
                                       {{"1", "4", "4", "#N/A", "1", "1", "2"},
                                        {"'t", "5", "5", "'t", "", "3", "4"},
                                        {"3", "6", "#DIV/0!"},
                                        {"7", "8"},
                                        {"9", "10"},
                                        {"", "11"}}}});

    EvalContext ctx() {
        EvalContext c;
        c.workbook = &wb_;
        c.sheet = &wb_.sheets[0];
        return c;
    }
    std::string pairs(std::string_view call) {
        const auto a = call_args(call);
        const auto r = read_number_pairs(a, 0, 1, ctx());
        if (!r) return std::string(error_text(r.error()));
        std::string out;
        for (const NumberPair& p : *r) out += fmt_pair(p);
        return out;
    }
    std::string matrix(std::string_view call) {
        const auto a = call_args(call);
        const auto r = read_number_matrix(a, 0, ctx());
        if (!r) return std::string(error_text(r.error()));
        return show(matrix_to_array(*r));
    }
    static std::string fmt_pair(const NumberPair& p) {
        return "(" + number_to_text(p.x) + "," + number_to_text(p.y) + ")";
    }
};

TEST_F(CommonReaders, NumberPairs) {
    const struct {
        const char* call;
        const char* pairs;
    } cases[] = {
        // x from the second argument, y from the first; a text position is dropped.
        {"F(A1:A3;B1:B3)", "(4,1)(6,3)"},
        // Sizes differ: #N/A even though every cell is a number.
        {"F(A3:A5;B1:B4)", "#N/A"},
        {"F(A1:A5;B1:B6)", "#N/A"},
        // An error in the second list is found at its position.
        {"F(A1:A3;C1:C3)", "#DIV/0!"},
        // At one position an error in the first list wins over one in the second.
        {"F(D1:D2;D1:D2)", "#N/A"},
        // An error in the first list wins even where the second holds no number.
        {"F(D1:D2;E1:E2)", "#N/A"},
        // An empty or text x drops the position; so does a text y.
        {"F(B1:B2;E1:E2)", "(1,4)"},
        {"F(D2:D2;A1:A1)", ""},
        // Array literals and blocks are read row by row.
        {"F({1;2;3};{10;20;30})", "(10,1)(20,2)(30,3)"},
        {"F(F1:G2;A1:B2)", "(1,1)(4,2)(5,4)"},
        // A single cell is not a range argument.
        {"F(A1;B1)", "#VALUE!"},
    };
    for (const auto& c : cases) EXPECT_EQ(pairs(c.call), c.pairs) << c.call;
}

TEST_F(CommonReaders, NumberMatrix) {
    const struct {
        const char* call;
        const char* matrix;
    } cases[] = {
        {"F(5)", "{5}"},
        {"F(F1:G2)", "{1,2;3,4}"},
        {"F({1,2;3,4})", "{1,2;3,4}"},
        {"F(E1:E2)", "#VALUE!"},   // an empty cell is no number
        {"F(D1:D2)", "#N/A"},      // the first bad cell decides: an error before a text
        {"F(A1:A2)", "#VALUE!"},   // a text cell
        {"F(-5)", "#VALUE!"},      // not a number literal, and not a range either
        {"F(Sumiu!A1:A2)", "#REF!"},
    };
    for (const auto& c : cases) EXPECT_EQ(matrix(c.call), c.matrix) << c.call;
}

TEST(CommonDispatcher, HandlesOnlySecondTableNames) {
    const Workbook wb = testing::workbook({{"Plan1", {{"2", "1"}, {"4", "2"}, {"6", "3"}}}});
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    const auto args = call_args("F(A1:A3;B1:B3)");
    // Names of the first table never reach the second, implemented or not.
    for (const char* name : {"SUBTOTAL", "NETWORKDAYS", "WORKDAY", "PERCENTILE.INC", "PMT", "SUM", "TEXT"}) {
        EXPECT_FALSE(call_common_function(name, args, ctx).has_value()) << name;
    }
    // Thirteen bytes, unknown and Portuguese names are not members.
    for (const char* name : {"PERCENTRANK.I", "NOSUCH", "INCLINACAO", ""}) {
        EXPECT_FALSE(call_common_function(name, args, ctx).has_value()) << name;
    }
    const auto slope = call_common_function("SLOPE", args, ctx);
    ASSERT_TRUE(slope.has_value());
    EXPECT_EQ(show(*slope), "2");

    // Through call_function, in both languages and with the file prefix.
    for (const char* formula : {"SLOPE(A1:A3;B1:B3)", "INCLINAÇÃO(A1:A3;B1:B3)", "inclinacao(A1:A3;B1:B3)",
                                "_xlfn.SLOPE(A1:A3;B1:B3)"}) {
        EXPECT_EQ(show(evaluate(wb, formula)), "2") << formula;
    }
}

}  // namespace
}  // namespace ondrel::sheets::formula
