#include "formula_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

using testing::show_tree;

std::string parse(std::string_view text) {
    auto tokens = tokenize(text, false);
    if (!tokens) return tokens.error().message();
    auto expr = parse_formula(std::move(*tokens));
    if (!expr) return expr.error().message();
    return show_tree(*expr);
}

TEST(Parser, TreesAndPrecedence) {
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"1+2*3", "Binary(Add, 1, Binary(Mul, 2, 3))"},
        {"(1+2)*3", "Binary(Mul, Binary(Add, 1, 2), 3)"},
        {"2^3^2", "Binary(Pow, Binary(Pow, 2, 3), 2)"},
        {"-2^2", "Binary(Pow, Unary(Neg, 2), 2)"},
        {"-2-2", "Binary(Sub, Unary(Neg, 2), 2)"},
        {"--1", "Unary(Neg, Unary(Neg, 1))"},
        {"-10%", "Unary(Neg, Unary(Percent, 10))"},
        {"10%%", "Unary(Percent, Unary(Percent, 10))"},
        {"1=1=1", "Binary(Eq, Binary(Eq, 1, 1), 1)"},
        {"A1&B1=C1", "Binary(Eq, Binary(Concat, CellRef(A1), CellRef(B1)), CellRef(C1))"},
        {"1<>2", "Binary(NotEq, 1, 2)"},
        {"SOMA(A1:B2;C3)", "Call SOMA[Range(A1:B2), CellRef(C3)]"},
        {"SE(A1;;2)", "Call SE[CellRef(A1), Missing, 2]"},
        {"AGORA()", "Call AGORA[]"},
        {"F(,)", "Call F[Missing, Missing]"},
        {"F(1;)", "Call F[1, Missing]"},
        {"F(1, 2;3)", "Call F[1, 2, 3]"},
        {"{1,2;3,4}", "Array[[1, 2]; [3, 4]]"},
        {"{}", "Array[]"},
        {"{1;2,3}", "Array[[1]; [2, 3]]"},
        {"{1+1,A1}", "Array[[Binary(Add, 1, 1), CellRef(A1)]]"},
        {"LAMBDA(x;x+1)(2)", "Apply(args [2], callee Call LAMBDA[Name X, Binary(Add, Name X, 1)])"},
        {"F(1)(2)(3)", "Apply(args [3], callee Apply(args [2], callee Call F[1]))"},
        {"TRUE()", "Apply(args [], callee TRUE)"},
        {"Plan1!A1:C3", "Range(Plan1!A1:Plan1!C3)"},
                {"Plan1:Plan3!A1:B2", "Range(Plan1:Plan3!A1:Plan1:Plan3!B2)"},
        {"verdadeiro", "TRUE"},
        {"Falso", "FALSE"},
        {"TRUEX", "Name TRUEX"},
        {"(A1)", "CellRef(A1)"},
        {"#N/D", "#N/A"},
        {"\"a\"&\"b\"", "Binary(Concat, \"a\", \"b\")"},
        {"A:C", "ColRange(A:C)"},
    };
    set_whole_column_references_for_testing(true);
    for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.tree) << c.text;
    set_whole_column_references_for_testing(std::nullopt);
}

TEST(Parser, RangeEndKeepsItsOwnSheet) {
    // As text, "A1:Plan2!B2" reads as a sheet range; the token sequence is what the parser sees.
    CellRefToken a;
    a.text = "A1";
    CellRefToken b;
    b.text = "B2";
    b.sheet = "Plan2";
    const auto expr = parse_formula({Token::cell(a), Token::op(TokenKind::Colon), Token::cell(b)});
    ASSERT_TRUE(expr);
    EXPECT_EQ(show_tree(*expr), "Range(A1:Plan2!B2)");
}

TEST(Parser, SyntaxMessages) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"A1:5", "erro de sintaxe: esperado célula após ':' em range, achou Some(Number(5.0))"},
        {"A1:", "erro de sintaxe: esperado célula após ':' em range, achou None"},
        {"SOMA(1 2)", "erro de sintaxe: esperado ',' ou ')' em args de SOMA, achou Some(Number(2.0))"},
        {"SOMA(1", "erro de sintaxe: esperado ',' ou ')' em args de SOMA, achou None"},
        {"(1", "erro de sintaxe: parêntese de agrupamento: EOF inesperado"},
        {"(1, 2)", "erro de sintaxe: parêntese de agrupamento: esperado RParen, achou Comma"},
        {"1)", "erro de sintaxe: tokens extras após expressão: [RParen]"},
        {"1:3", "erro de sintaxe: tokens extras após expressão: [Colon, Number(3.0)]"},
        {"", "erro de sintaxe: expressão esperada, EOF encontrado"},
        {"1+", "erro de sintaxe: expressão esperada, EOF encontrado"},
        {")", "erro de sintaxe: token inesperado em primary: RParen"},
        {"{1 2}", "erro de sintaxe: esperado ',', ';' ou '}' em array literal, achou Some(Number(2.0))"},
        {"F(1)(2 3)", "erro de sintaxe: esperado ',' ou ')' em aplicação de lambda, achou Some(Number(3.0))"},
        {"F(1)(,2)", "erro de sintaxe: token inesperado em primary: Comma"},
        {"F(1)(2", "erro de sintaxe: esperado ',' ou ')' em aplicação de lambda, achou None"},
        {"1 2", "erro de sintaxe: tokens extras após expressão: [Number(2.0)]"},
        {"\"x", "token inválido em pos 0: string sem aspas de fechamento"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.message) << c.text;
}

TEST(Parser, NestingLimitIsASyntaxErrorNotACrash) {
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(parse(deep), "erro de sintaxe: fórmula aninhada demais (mais de 200 níveis)");
    std::string calls;
    for (int i = 0; i < 50000; ++i) calls += "F(";
    EXPECT_EQ(parse(calls + "1"), "erro de sintaxe: fórmula aninhada demais (mais de 200 níveis)");
    EXPECT_EQ(parse(std::string(100000, '-') + "1"), "erro de sintaxe: fórmula aninhada demais (mais de 200 níveis)");
    EXPECT_EQ(parse(std::string(100000, '{')), "erro de sintaxe: fórmula aninhada demais (mais de 200 níveis)");
    EXPECT_EQ(parse("1" + std::string(100000, '%')), "erro de sintaxe: fórmula aninhada demais (mais de 200 níveis)");
    std::string applications = "F(1)";
    for (int i = 0; i < 50000; ++i) applications += "(1)";
    EXPECT_EQ(parse(applications), "erro de sintaxe: fórmula aninhada demais (mais de 200 níveis)");
    // Nesting within the limit parses.
    EXPECT_EQ(parse(std::string(60, '(') + "1" + std::string(60, ')')), "1");
    // Each call, parenthesis, array or sign is one level, so the message names what was passed.
    auto nested = [](std::string_view open, int levels, std::string_view close) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += open;
        text += "1";
        for (int i = 0; i < levels; ++i) text += close;
        return text;
    };
    for (const auto& [open, close] : {std::pair{"ABS(", ")"}, std::pair{"(", ")"}, std::pair{"{", "}"},
                                      std::pair{"-", ""}, std::pair{"SUM((", "))"}}) {
        const int per_level = std::string_view(open).size() == 5 ? 2 : 1;
        EXPECT_FALSE(parse(nested(open, 200 / per_level, close)).starts_with("erro")) << open;
        EXPECT_EQ(parse(nested(open, 200 / per_level + 1, close)),
                  "erro de sintaxe: fórmula aninhada demais (mais de 200 níveis)")
            << open;
    }
}

TEST(Parser, LongOperatorChainsAreNotNesting) {
    std::string chain = "1";
    for (int i = 0; i < 100000; ++i) chain += "+1";
    auto tokens = tokenize(chain, false);
    ASSERT_TRUE(tokens);
    auto expr = parse_formula(std::move(*tokens));
    ASSERT_TRUE(expr);
    const Workbook wb = testing::workbook({{"Plan1", {}}});
    EvalContext ctx;
    ctx.workbook = &wb;
    ctx.sheet = &wb.sheets[0];
    const auto value = eval_node(*expr, ctx);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->as_number(), 100001.0);
    const Expr copy = *expr;  // deep copy and destruction of the long chain stay off the stack
    EXPECT_TRUE(copy == *expr);
}

}  // namespace
}  // namespace ondrel::sheets::formula
