#include "sheets/formula/tokenizer.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::formula {
namespace {

// The token list in its debug rendering, or "ERR <message> @<pos>".
std::string lex(std::string_view text, bool argument_commas = false) {
    const auto tokens = tokenize(text, argument_commas);
    if (!tokens) return "ERR " + tokens.error().text + " @" + std::to_string(tokens.error().pos);
    return debug_string(std::span<const Token>(*tokens));
}

std::string cell(const char* text, bool col_abs = false, bool row_abs = false, const char* sheet = nullptr,
                 const char* sheet_end = nullptr) {
    CellRefToken r;
    r.text = text;
    r.col_absolute = col_abs;
    r.row_absolute = row_abs;
    if (sheet) r.sheet = sheet;
    if (sheet_end) r.sheet_end = sheet_end;
    return debug_string(Token::cell(r));
}

std::string cols(const char* a, const char* b, bool abs_a = false, bool abs_b = false, const char* sheet = nullptr) {
    ColRangeToken r;
    r.col_inicio = a;
    r.col_fim = b;
    r.inicio_absoluta = abs_a;
    r.fim_absoluta = abs_b;
    if (sheet) r.sheet = sheet;
    return debug_string(Token::columns(r));
}

class Tokenizer : public ::testing::Test {
protected:
    void SetUp() override { set_whole_column_references_for_testing(true); }
    void TearDown() override { set_whole_column_references_for_testing(std::nullopt); }
};

TEST_F(Tokenizer, TokenKindsInBothForms) {
    const struct {
        const char* text;
        bool argument_commas;
        std::string expected;
    } cases[] = {
        {"1,5", false, "[Number(1.5)]"},
        {"SOMA(1,5)", true, "[Ident(\"SOMA\"), LParen, Number(1.0), Comma, Number(5.0), RParen]"},
        {"SOMA(1,5;2)", true, "[Ident(\"SOMA\"), LParen, Number(1.5), Semicolon, Number(2.0), RParen]"},
        {"-2^2", false, "[Minus, Number(2.0), Caret, Number(2.0)]"},
        {"10%", false, "[Number(10.0), Percent]"},
        {"+-*/^%&(),;{}:= < > <= >= <>", false,
         "[Plus, Minus, Star, Slash, Caret, Percent, Ampersand, LParen, RParen, Comma, Semicolon, LBrace, RBrace, "
         "Colon, Eq, Lt, Gt, Lte, Gte, NotEq]"},
        {"\"a\"\"b\" & \"\"", false, "[Str(\"a\\\"b\"), Ampersand, Str(\"\")]"},
        {"ABCD12", false, "[" + cell("ABCD12") + "]"},
        {"a1", false, "[" + cell("A1") + "]"},
        {"$b$3", false, "[" + cell("B3", true, true) + "]"},
        {"A$1", false, "[" + cell("A1", false, true) + "]"},
        {"A$1(", false, "[" + cell("A1", false, true) + ", LParen]"},
        {"LOG10(", false, "[Ident(\"LOG10\"), LParen]"},
        {"A1B2", false, "[Ident(\"A1B2\")]"},
        {"'Minha ''aba'''!C3", false, "[" + cell("C3", false, false, "Minha 'aba'") + "]"},
        {"'a:b'!A1", false, "[" + cell("A1", false, false, "a:b") + "]"},
        {"Plan1:Plan3!A1", false, "[" + cell("A1", false, false, "Plan1", "Plan3") + "]"},
        {"Dados:Resumo!$B$2", false, "[" + cell("B2", true, true, "Dados", "Resumo") + "]"},
        {"Plan1!A1:B2", false, "[" + cell("A1", false, false, "Plan1") + ", Colon, " + cell("B2") + "]"},
        {"[2]Dados!B4", false, "[" + cell("B4", false, false, "[2]Dados") + "]"},
        {"A:C", false, "[" + cols("A", "C") + "]"},
        {"$A:$XFD", false, "[" + cols("A", "XFD", true, true) + "]"},
        {"Plan1!A:C", false, "[" + cols("A", "C", false, false, "Plan1") + "]"},
        {"R2C3", false, "[" + cell("C2", true, true) + "]"},
        {"r[1]c[1]", false, "[" + cell("B2") + "]"},
        {"RC", false, "[" + cell("A1") + "]"},
        {"R5C", false, "[" + cell("A5", false, true) + "]"},
        {"ROUND(1)", false, "[Ident(\"ROUND\"), LParen, Number(1.0), RParen]"},
        {"verdadeiro", false, "[Ident(\"VERDADEIRO\")]"},
        {"_xlfn.CONCAT", false, "[Ident(\"_XLFN.CONCAT\")]"},
        {"média(x)", false, "[Ident(\"MÉDIA\"), LParen, Ident(\"X\"), RParen]"},
        {"#n/d", false, "[ErroLiteral(NotAvailable)]"},
        {"#DIV/0!+#VALOR!", false, "[ErroLiteral(DivZero), Plus, ErroLiteral(Value)]"},
        {"#NÚM!", false, "[ErroLiteral(Num)]"},
        {"=1", false, "[Eq, Number(1.0)]"},
        {"0.1234567890123456789", false, "[Number(0.123456789012345)]"},
        {"1E20", false, "[Number(1e20)]"},
        {".5e-7", false, "[Number(5e-8)]"},
        {"1.", false, "[Number(1.0)]"},
        {"  \t\r\n ", false, "[]"},
        {"", false, "[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(lex(c.text, c.argument_commas), c.expected) << c.text;
}

TEST_F(Tokenizer, FailuresNameTheTokenStart) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"1+\"abc", "ERR string sem aspas de fechamento @2"},
        {"1.2.3", "ERR número com múltiplos pontos decimais @0"},
        {"2*1..2", "ERR número com múltiplos pontos decimais @2"},
        {"SOMA.", "ERR número malformado @4"},
        {".x", "ERR número malformado @0"},
        {"1e", "ERR expoente sem dígitos após 'e'/'E' @0"},
        {"3+1E+", "ERR expoente sem dígitos após 'e'/'E' @2"},
        {"1e5e2", "ERR expoente duplicado em literal numérico @0"},
        {"'abc", "ERR sheet entre aspas sem fechamento @0"},
        {"'abc''", "ERR sheet entre aspas sem fechamento @0"},
        {"'", "ERR sheet entre aspas sem fechamento @0"},
        {"'abc'A1", "ERR sheet entre aspas sem `!` após fechamento @0"},
        {"'abc'", "ERR sheet entre aspas sem `!` após fechamento @0"},
        {"R[-1]C", "ERR caractere inesperado: [ @1"},
        {"1+#NULO!", "ERR caractere inesperado: # @2"},
        {"€5", "ERR caractere inesperado: € @0"},
        {"[x]A!B1", "ERR caractere inesperado: [ @0"},
        {"$1", "ERR $ sem letras de coluna @0"},
        {"$A", "ERR $ sem dígitos de linha @0"},
        {"Plan1!", "ERR cellref após '!' vazio @0"},
        {"Plan1!7", "ERR cellref após '!' sem letras de coluna @0"},
        {"Plan1!Total", "ERR cellref após '!' sem dígitos de linha @0"},
        {"1+'x y'!$Q", "ERR $ sem dígitos de linha @2"},
    };
    for (const auto& c : cases) EXPECT_EQ(lex(c.text), c.expected) << c.text;
}

TEST_F(Tokenizer, WholeColumnSwitch) {
    EXPECT_EQ(lex("A:C"), "[" + cols("A", "C") + "]");
    set_whole_column_references_for_testing(false);
    EXPECT_EQ(lex("A:C"), "[Ident(\"A\"), Colon, Ident(\"C\")]");
    EXPECT_EQ(lex("$A:$C"), "ERR $ sem dígitos de linha @0");
}

TEST(WholeColumnSwitch, ReadFromTheVariable) {
    const struct {
        std::optional<std::string_view> value;
        bool on;
    } cases[] = {{std::nullopt, true}, {"", true},     {"  ", true},   {"no", true},     {"1", true},
                 {"0", false},         {" OFF ", false}, {"False", false}, {"\u00a0off\t", false},
                 {std::string_view("\xff"), true}};
    for (const auto& c : cases) EXPECT_EQ(whole_column_switch_from(c.value), c.on) << (c.value ? *c.value : "(unset)");
}

TEST_F(Tokenizer, ReferenceReaders) {
    auto whole = [](std::string_view t) {
        const auto r = parse_whole_column(t);
        return r ? debug_string(Token::columns(std::get<ColRangeToken>(r->token))) + "/" + std::to_string(r->length)
                 : "none";
    };
    EXPECT_EQ(whole("a:c"), cols("A", "C") + "/3");
    EXPECT_EQ(whole("B:B+1"), cols("B", "B") + "/3");
    EXPECT_EQ(whole("A1:B2"), "none");
    EXPECT_EQ(whole("ABCD:E"), "none");
    EXPECT_EQ(whole("A:B2"), "none");
    EXPECT_EQ(whole("Abc:Def!A1"), "none");
    EXPECT_EQ(whole("A:"), "none");

    auto after_bang = [](std::string_view t) {
        const auto r = parse_reference_after_bang(t);
        if (!r.ref) return std::string(r.failure);
        return debug_string(Token::cell(std::get<CellRefToken>(r.ref->token))) + "/" + std::to_string(r.ref->length);
    };
    EXPECT_EQ(after_bang("B$7+1"), cell("B7", false, true) + "/3");
    EXPECT_EQ(after_bang("7"), "cellref após '!' sem letras de coluna");
    EXPECT_EQ(after_bang(""), "cellref após '!' vazio");

    auto r1c1 = [](std::string_view t) {
        const auto r = parse_r1c1_reference(t);
        return r ? debug_string(Token::cell(std::get<CellRefToken>(r->token))) : std::string("none");
    };
    EXPECT_EQ(r1c1("r2c3"), cell("C2", true, true));
    EXPECT_EQ(r1c1("R1C1"), cell("A1", true, true));
    EXPECT_EQ(r1c1("R[0]C[0]"), cell("A1"));
    EXPECT_EQ(r1c1("R1C27"), cell("AA1", true, true));
    EXPECT_EQ(r1c1("R1C703"), cell("AAA1", true, true));
    for (const char* none : {"R99999999999999999999C1", "R[-1]C", "ROUND", "RATE", "RRI", "RCX", "rcode", "RC[-1]"}) {
        EXPECT_EQ(r1c1(none), "none") << none;
    }

    const auto end = parse_sheet_range_end("Plan1:Plan3!A1", 5);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->sheet_end, "Plan3");
    EXPECT_EQ(end->after_bang, 12u);
    EXPECT_FALSE(parse_sheet_range_end("Plan1:3Plan!A1", 5));
    EXPECT_FALSE(parse_sheet_range_end("Plan1:Plan3", 5));
}

TEST(ErrorLiterals, FromText) {
    const struct {
        const char* text;
        std::optional<ErrorValue> kind;
    } cases[] = {
        {"#N/A", ErrorValue::NotAvailable}, {"#n/d", ErrorValue::NotAvailable}, {"#REF!", ErrorValue::Ref},
        {"#NÚM!", ErrorValue::Num},         {"#num!", ErrorValue::Num},         {"#NOME?", ErrorValue::Name},
        {"#CALC!", ErrorValue::Calc},       {"#valor!", ErrorValue::Value},     {"#DIV/0!", ErrorValue::DivZero},
        {"#SPILL!", ErrorValue::Spill},     {"#NULL!", std::nullopt},           {"#CIRC!", std::nullopt},
        {"", std::nullopt},                 {"#núm!", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(error_literal_from_text(c.text), c.kind) << c.text;
}

TEST(TokenDebug, Numbers) {
    const struct {
        double n;
        const char* text;
    } cases[] = {{1, "1.0"},      {0.5, "0.5"},   {1e16, "1e16"}, {1.5e16, "1.5e16"}, {1e-5, "1e-5"},
                 {-2.5e-7, "-2.5e-7"}, {1e15, "1000000000000000.0"}, {0.0001, "0.0001"}, {0, "0.0"}};
    for (const auto& c : cases) EXPECT_EQ(debug_number(c.n), c.text);
}

TEST(FormulaLength, LongerTextsAreRefusedBeforeTheyAreRead) {
    const std::string refused = "erro de sintaxe: fórmula longa demais (mais de 8.192 caracteres)";
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {"1" + std::string(8191, ' '), true},
        {"1" + std::string(8192, ' '), false},
        // Characters, not bytes: 8,190 two-byte letters in a text.
        {"\"" + [] { std::string s; for (int i = 0; i < 8190; ++i) s += "é"; return s; }() + "\"", true},
        {std::string(2'000'000, '1'), false},
    };
    for (const auto& c : cases) {
        const auto tokens = tokenize_formula(c.text, false);
        EXPECT_EQ(tokens.has_value(), c.accepted) << c.text.size();
        if (!c.accepted && !tokens) {
            EXPECT_EQ(tokens.error().message(), refused);
        }
    }
}

}  // namespace
}  // namespace ondrel::sheets::formula
