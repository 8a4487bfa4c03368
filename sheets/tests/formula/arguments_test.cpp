#include "formula_fixture.hpp"

#include "sheets/formula/arguments.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/references.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ondrel::sheets::formula {
namespace {

using testing::show;

// Evaluates the arguments of "F(...)" with a reader: the call's argument nodes, parsed once.
class Readers : public ::testing::Test {
protected:
    void SetUp() override {
        set_whole_column_references_for_testing(true);
        // Plan1: A1 3 (text), A2 4, A3 empty, A4 TRUE, A5 #DIV/0!, B1 "x", C3 7 (sparse rows)
        wb_ = testing::workbook({
            {"Plan1", {{"'3", "x"}, {"4"}, {"", "", "7"}, {"TRUE"}, {"#DIV/0!"}}},
            {"Plan2", {{"10"}, {"@2024-01-15T12:00:00"}}},
            {"Plan3", {{"100"}, {"'não"}}},
            {"Fria", {{"1"}}, false},
        });
        NamedRange global;
        global.name = "Faixa";
        global.range = "=Plan1!$A$1:$A$2";
        NamedRange number;
        number.name = "Dez";
        number.range = "=10";
        NamedRange cell_name;
        cell_name.name = "Celula";
        cell_name.range = "=Plan1!A1";
        NamedRange local;
        local.name = "Faixa";
        local.range = "=Plan2!A1:A2";
        local.local_sheet_id = 1;
        wb_.named_ranges = make_named_ranges({global, number, cell_name, local});
    }
    void TearDown() override { set_whole_column_references_for_testing(std::nullopt); }

    std::vector<Expr> args(std::string_view call) {
        auto tokens = tokenize(call, false);
        EXPECT_TRUE(tokens) << call;
        auto expr = parse_formula(std::move(*tokens));
        EXPECT_TRUE(expr) << call;
        return expr->as<CallExpr>()->args;
    }
    EvalContext ctx(std::size_t sheet = 0) {
        EvalContext c;
        c.workbook = &wb_;
        c.sheet = &wb_.sheets[sheet];
        return c;
    }
    std::string numbers(std::string_view call, bool skip_bad_text = false, std::size_t sheet = 0) {
        const auto a = args(call);
        const auto r = collect_numbers(a, ctx(sheet), skip_bad_text);
        if (!r) return std::string(error_text(r.error()));
        std::string out;
        for (double n : *r) out += (out.empty() ? "" : " ") + number_to_text(n);
        return "[" + out + "]";
    }

    Workbook wb_;
};

TEST_F(Readers, CollectNumbersByArgumentForm) {
    const struct {
        const char* call;
        bool skip;
        const char* out;
    } cases[] = {
        {"F(\"3\"; 4)", false, "[3 4]"},
        {"F(A1; 4)", false, "[4]"},                // a referenced text is skipped
        {"F(A1:A2)", false, "[4]"},
        {"F(TRUE; 1)", false, "[1 1]"},
        {"F(A4)", false, "[]"},                    // a referenced bool is skipped
        {"F({1,TRUE,\"2\"})", false, "[1]"},
        {"F(\"1,5\")", false, "#VALUE!"},          // direct text reads the plain form only
        {"F(1; \"x\"; 2)", true, "[1 2]"},
        {"F(1; \"x\")", false, "#VALUE!"},
        {"F(1; NA())", true, "#N/A"},
        {"F(1; #N/A)", true, "#N/A"},
        {"F(A1:A5)", false, "#DIV/0!"},
        {"F(A1:C3)", false, "[4 7]"},
        {"F(A:A)", false, "#DIV/0!"},
        {"F(C:C)", false, "[7]"},
        {"F(Nada)", false, "#NAME?"},
        {"F(Faixa)", false, "[4]"},
        {"F(Celula)", false, "[]"},                // a name resolving to a cell with text
        {"F(Dez; Dez)", false, "[10 10]"},
        {"F(Sumiu!A1:A2)", false, "#REF!"},
        {"F(Fria!A1:A2)", false, "#REF!"},
        {"F(Plan1:Plan3!A1)", false, "[10 100]"},  // a 3-D span: one cell per sheet
        {"F(Plan2:Plan3!A1:A2)", false, "[10 45306.5 100]"},
        {"F(Plan1:Fria!A1)", false, "#REF!"},
        {"F(Plan1:Sumiu!A1)", false, "#REF!"},
        {"F(A1:XFD1048576)", false, "#DIV/0!"},
        {"F(B1:XFD1048576)", false, "[7]"},
        {"F()", false, "[]"},
        {"F(;)", false, "[0 0]"},
    };
    for (const auto& c : cases) EXPECT_EQ(numbers(c.call, c.skip), c.out) << c.call;
    EXPECT_EQ(numbers("F(Faixa)", false, 1), "[10 45306.5]");  // the local name wins on its own sheet
    const auto none = first_arg_numbers(args("F(B1; 5)"), ctx());
    EXPECT_EQ(none.error(), ErrorValue::Num);
}

TEST_F(Readers, SingleArgumentsAndCoercion) {
    const auto a = args("F(2.9; -0.5; -0; 1E30; \"12,5%\"; A5; {1,2}; B1)");
    EXPECT_EQ(arg_whole_number(a, 0, ctx()).value(), 2u);
    EXPECT_EQ(arg_whole_number(a, 1, ctx()).error(), ErrorValue::Value);
    EXPECT_EQ(arg_whole_number(a, 2, ctx()).value(), 0u);
    EXPECT_EQ(arg_whole_number(a, 3, ctx()).value(), UINT64_MAX);
    EXPECT_EQ(arg_number(a, 4, ctx()).value(), 0.125);
    EXPECT_EQ(arg_number(a, 5, ctx()).error(), ErrorValue::DivZero);
    EXPECT_EQ(arg_number(a, 6, ctx()).error(), ErrorValue::Spill);
    EXPECT_EQ(arg_number(a, 20, ctx()).error(), ErrorValue::Value);
    EXPECT_EQ(arg_text_at(a, 0, ctx()).value(), "2.9");
    EXPECT_EQ(arg_text_at(a, 6, ctx()).error(), ErrorValue::Spill);

    const struct {
        EvalValue v;
        const char* text;
        bool truth;
    } cases[] = {
        {EvalValue::text(" TRUE "), "\" TRUE \"", true}, {EvalValue::text("yes"), "\"yes\"", false},
        {EvalValue::text("1"), "\"1\"", true},           {EvalValue::number(std::nan("")), "NaN", true},
        {EvalValue::number(3), "3", true},                {EvalValue::number(-0.0), "0", false},
        {EvalValue::boolean(true), "TRUE", true},        {EvalValue::empty(), "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(to_bool(c.v), c.truth) << testing::show(c.v);
    EXPECT_EQ(to_text(EvalValue::boolean(true)).value(), "TRUE");
    EXPECT_EQ(to_text(EvalValue::number(3.0)).value(), "3");
    EXPECT_EQ(to_text(EvalValue::array({{EvalValue::number(1)}})).error(), ErrorValue::Spill);
    EXPECT_EQ(to_text(EvalValue::error(ErrorValue::Name)).error(), ErrorValue::Name);
}

TEST_F(Readers, LookupComparisons) {
    using V = EvalValue;
    EXPECT_TRUE(value_equals_cell(V::text("ABC"), CellValue::string("abc")));
    EXPECT_FALSE(value_equals_cell(V::text("É"), CellValue::string("é")));
    EXPECT_TRUE(value_equals_cell(V::number(5), CellValue::string(" 5 ")));
    EXPECT_TRUE(value_equals_cell(V::text("5"), CellValue::number(5)));
    EXPECT_FALSE(value_equals_cell(V::boolean(true), CellValue::number(1)));
    EXPECT_TRUE(value_equals_cell(V::empty(), CellValue::empty()));
    EXPECT_FALSE(value_equals_cell(V::error(ErrorValue::NotAvailable), CellValue::error("#N/A")));

    EXPECT_TRUE(value_matches_cell(V::text("a*"), CellValue::string("Alpha")));
    EXPECT_TRUE(value_matches_cell(V::text("~*"), CellValue::string("*estrela")));
    EXPECT_FALSE(value_matches_cell(V::text("~*"), CellValue::string("estrela")));
    EXPECT_TRUE(value_matches_cell(V::text("b?"), CellValue::string("Bolo")));
    EXPECT_TRUE(value_matches_cell(V::text("á*"), CellValue::string("ÁGUA")));
    EXPECT_FALSE(value_matches_cell(V::number(5), CellValue::string("5*")));

    EXPECT_EQ(compare_value_with_cell(V::text("b"), CellValue::string("A")), std::partial_ordering::greater);
    EXPECT_EQ(compare_value_with_cell(V::text("ab"), CellValue::string("abc")), std::partial_ordering::less);
    EXPECT_EQ(compare_value_with_cell(V::number(3), CellValue::string("x")), std::partial_ordering::unordered);
    EXPECT_EQ(compare_value_with_cell(V::text("10"), CellValue::number(9)), std::partial_ordering::greater);
    EXPECT_EQ(compare_value_with_cell(V::number(std::nan("")), CellValue::number(9)),
              std::partial_ordering::unordered);
    EXPECT_EQ(compare_cells(CellValue::string("B"), CellValue::string("a")), std::partial_ordering::greater);
    EXPECT_EQ(compare_cells(CellValue::number(1), CellValue::string("a")), std::partial_ordering::unordered);
}

TEST_F(Readers, RangeArgumentsAndReferences) {
    auto matrix = [&](std::string_view call, std::size_t index = 0) {
        const auto a = args(call);
        const auto r = arg_range_matrix(a, index, ctx());
        if (!r) return std::string(error_text(r.error()));
        std::string out;
        for (const auto& row : *r) {
            out += "[";
            for (const auto& c : row) out += show(cell_to_value(c)) + ";";
            out += "]";
        }
        return out;
    };
    EXPECT_EQ(matrix("F(B2:A1)"), "[\"3\";\"x\";][4;<empty>;]");
    EXPECT_EQ(matrix("F(A1)"), "#VALUE!");
    EXPECT_EQ(matrix("F({1,2})"), "#VALUE!");
    EXPECT_EQ(matrix("F(Faixa)"), "[\"3\";][4;]");
    EXPECT_EQ(matrix("F(Dez)"), "#VALUE!");
    EXPECT_EQ(matrix("F(Nada)"), "#NAME?");
    EXPECT_EQ(matrix("F(C:C)"), "[<empty>;][<empty>;][7;][<empty>;][<empty>;]");
    EXPECT_EQ(matrix("F(Sumiu!A1:A2)"), "#REF!");
    // Too many positions to hold one value each: the whole sheet is read as far as it holds cells.
    EXPECT_EQ(matrix("F(A1:XFD1048576)"),
              "[\"3\";\"x\";<empty>;][4;<empty>;<empty>;][<empty>;<empty>;7;][TRUE;<empty>;<empty>;][#DIV/0!;<empty>;<empty>;]");
    EXPECT_EQ(matrix("F()"), "#VALUE!");

    auto vector = [&](std::string_view call) {
        const auto r = arg_vector(args(call), 0, ctx());
        return r ? std::to_string(r->size()) : std::string(error_text(r.error()));
    };
    EXPECT_EQ(vector("F(A1:A5)"), "5");
    EXPECT_EQ(vector("F(A1:E1)"), "5");
    EXPECT_EQ(vector("F(A1:B2)"), "#VALUE!");
    EXPECT_EQ(vector("F({1;2;3})"), "3");

    const auto span = sheet_span_cells(args("F(Plan1:Plan3!A2)")[0].as<CellRefToken>() ? *args("F(Plan1:Plan3!A2)")[0].as<CellRefToken>() : CellRefToken{}, ctx());
    ASSERT_TRUE(span);
    EXPECT_EQ(span->size(), 3u);
    EXPECT_EQ((*span)[1], CellValue::number(45306.5));

    const auto top_left = reference_top_left(args("F(C7:B2)")[0]);
    EXPECT_EQ(top_left, (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
    EXPECT_FALSE(reference_top_left(args("F(1)")[0]));
}

TEST(CellRefs, ParseAndColumns) {
    using P = std::pair<std::uint64_t, std::uint64_t>;
    const struct {
        const char* text;
        std::optional<P> pos;
    } cases[] = {
        {"A1", P{0, 0}},   {"b10", P{9, 1}}, {"aa3", P{2, 26}}, {"XFD1048576", P{1048575, 16383}},
        {"ZZZZ1048577", P{1048576, 475253}}, {"$A$1", std::nullopt}, {"A0", std::nullopt},
        {"1A", std::nullopt}, {"A1B", std::nullopt}, {"A", std::nullopt}, {"12", std::nullopt},
        {"Sheet1!A1", std::nullopt}, {"A 1", std::nullopt}, {"", std::nullopt},
        {"A99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_cell_ref(c.text), c.pos) << c.text;
    EXPECT_EQ(col_letters_to_index("xfd"), 16383u);
    EXPECT_EQ(col_letters_to_index("A1"), std::nullopt);
    EXPECT_EQ(col_letters_to_index(""), std::nullopt);
    EXPECT_EQ(col_letters_to_index(std::string(20, 'Z')), std::nullopt);

    const EvalValue grid = EvalValue::array({{EvalValue::number(1), EvalValue::number(2)}, {EvalValue::number(3)}});
    EXPECT_EQ(show(array_operand_element(grid, 1, 1)), "#N/A");
    EXPECT_EQ(show(array_operand_element(grid, 0, 1)), "2");
    EXPECT_EQ(show(array_operand_element(EvalValue::number(9), 5, 7)), "9");
}

}  // namespace
}  // namespace ondrel::sheets::formula
