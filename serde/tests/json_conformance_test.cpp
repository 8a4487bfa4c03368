// Which texts the JSON parser takes and what it makes of them, and which it refuses, where, and why.
#include "serde/json.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ostream>
#include <string>

namespace ondrel::serde {
namespace {

struct Accepted {
    std::string text;
    std::string written;  // compact text of the parsed tree
    friend void PrintTo(const Accepted& c, std::ostream* os) { *os << c.text.substr(0, 60); }
};

class JsonAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(JsonAccepts, ParsesTo) {
    const auto& c = GetParam();
    const auto parsed = parse_json(c.text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
    EXPECT_EQ(to_json_text(*parsed), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonAccepts,
    testing::Values(
        Accepted{"null", "null"}, Accepted{" \t\r\n true \n", "true"}, Accepted{"false", "false"},
        Accepted{"[ 1 , 2 ]", "[1,2]"}, Accepted{"[]", "[]"}, Accepted{"{}", "{}"}, Accepted{"[[],{}]", "[[],{}]"},
        // Keys come out sorted by bytes; the last of repeated keys wins.
        Accepted{R"({"b":1,"a":2,"b":3})", R"({"a":2,"b":3})"},
        Accepted{R"({"b":{"z":1,"y":2},"B":0,"":1})", R"({"":1,"B":0,"b":{"y":2,"z":1}})"},
        Accepted{R"({"é":1,"e":2,"z":3})", R"({"e":2,"z":3,"é":1})"},
        // Escapes are decoded; the writer escapes only what it must.
        Accepted{R"("a\/b\"c\\d\b\f\n\r\t")", R"("a/b\"c\\d\b\f\n\r\t")"},
        Accepted{R"("\u00e9\u00E9\ud83d\ude00")", "\"éé😀\""}, Accepted{R"("\u0001\u001F")", R"("\u0001\u001f")"},
        Accepted{"\"ação 😀\"", "\"ação 😀\""}, Accepted{"\"\x7f\"", "\"\x7f\""},
        // Numbers: unsigned, negative within 64 bits, otherwise floats.
        Accepted{"0", "0"}, Accepted{"18446744073709551615", "18446744073709551615"},
        Accepted{"18446744073709551616", "1.8446744073709552e+19"},
        Accepted{"-9223372036854775808", "-9223372036854775808"},
        Accepted{"-9223372036854775809", "-9.223372036854776e+18"}, Accepted{"-0", "-0.0"},
        Accepted{"-0.0", "-0.0"}, Accepted{"1.0", "1.0"}, Accepted{"1E2", "100.0"}, Accepted{"1e+2", "100.0"},
        Accepted{"0.1", "0.1"}, Accepted{"2.5e-7", "2.5e-7"}, Accepted{"123456789012345678901234567890", "1.2345678901234568e+29"},
        Accepted{"0.30000000000000004", "0.30000000000000004"}, Accepted{"1e-400", "0.0"},
        Accepted{"-1e-400", "-0.0"}, Accepted{"1.7976931348623157e308", "1.7976931348623157e+308"},
        Accepted{"4.9406564584124654e-324", "5e-324"},
        Accepted{"3.141592653589793238462643383279", "3.141592653589793"},
        Accepted{std::string(1024, '[') + std::string(1024, ']'), std::string(1024, '[') + std::string(1024, ']')}));

struct Refused {
    std::string text;
    std::string reason;
    std::size_t line;
    std::size_t column;
    friend void PrintTo(const Refused& c, std::ostream* os) { *os << c.text.substr(0, 60); }
};

class JsonRefuses : public testing::TestWithParam<Refused> {};

TEST_P(JsonRefuses, WithReasonAndPosition) {
    const auto& c = GetParam();
    const auto parsed = parse_json(c.text);
    ASSERT_FALSE(parsed.has_value()) << to_json_text(*parsed);
    EXPECT_EQ(parsed.error().reason, c.reason);
    EXPECT_EQ(parsed.error().line, c.line);
    EXPECT_EQ(parsed.error().column, c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonRefuses,
    testing::Values(
        Refused{"", "o texto acaba onde se esperava um valor", 1, 1},
        Refused{"   ", "o texto acaba onde se esperava um valor", 1, 4},
        Refused{"[1,]", "caractere inesperado onde se esperava um valor", 1, 4},
        Refused{R"({"a":1,})", "esperava uma chave entre aspas", 1, 8},
        Refused{"{a:1}", "esperava uma chave entre aspas", 1, 2},
        Refused{R"({"a" 1})", "esperava ':' depois da chave", 1, 6},
        Refused{"[1 2]", "esperava ',' ou ']'", 1, 4}, Refused{R"({"a":1 "b":2})", "esperava ',' ou '}'", 1, 8},
        Refused{"[1", "o texto acaba dentro de um array ou objeto", 1, 3},
        Refused{"[1] x", "texto depois do fim do valor JSON", 1, 5}, Refused{"{}}", "texto depois do fim do valor JSON", 1, 3},
        Refused{"01", "texto depois do fim do valor JSON", 1, 2}, Refused{"1.", "número inválido", 1, 1},
        Refused{"-", "número inválido", 1, 1}, Refused{"1e", "número inválido", 1, 1},
        Refused{"[1.e5]", "número inválido", 1, 2},
        Refused{".5", "caractere inesperado onde se esperava um valor", 1, 1},
        Refused{"+1", "caractere inesperado onde se esperava um valor", 1, 1},
        Refused{"1e400", "número fora do intervalo de um double", 1, 1},
        Refused{"-1e400", "número fora do intervalo de um double", 1, 1},
        Refused{"tru", "valor JSON inválido", 1, 1}, Refused{"nul", "valor JSON inválido", 1, 1},
        Refused{"True", "caractere inesperado onde se esperava um valor", 1, 1},
        Refused{"NaN", "caractere inesperado onde se esperava um valor", 1, 1},
        Refused{"\"abc", "o texto acaba dentro de uma string", 1, 5},
        Refused{"\"a\x01\"", "caractere de controle sem escape numa string", 1, 3},
        Refused{"\"a\nb\"", "caractere de controle sem escape numa string", 1, 3},
        // Bad UTF-8 in strings: a stray byte, a cut sequence, an overlong form, an encoded surrogate.
        Refused{"\"ab\xff\"", "UTF-8 inválido numa string", 1, 4},
        Refused{"\"\xc3\"", "UTF-8 inválido numa string", 1, 2},
        Refused{"\"\xc0\x80\"", "UTF-8 inválido numa string", 1, 2},
        Refused{"\"\xed\xa0\x80\"", "UTF-8 inválido numa string", 1, 2},
        Refused{"\"\\n\xff\"", "UTF-8 inválido numa string", 1, 4},
        Refused{"\xff", "caractere inesperado onde se esperava um valor", 1, 1},
        // Escapes: lone surrogates either way round, short and malformed \u, unknown letters.
        Refused{R"("\ud800")", "surrogate alto isolado num escape \\u", 1, 2},
        Refused{R"("\ud800\u0041")", "surrogate alto isolado num escape \\u", 1, 2},
        Refused{R"("x\udc00")", "surrogate baixo isolado num escape \\u", 1, 3},
        Refused{R"("\u12")", "escape \\u incompleto", 1, 2},
        Refused{R"("\u12g4")", "escape \\u com dígito hexadecimal inválido", 1, 2},
        Refused{R"("\x")", "escape inválido numa string", 1, 2},
        // Positions count lines from 1 and columns in characters.
        Refused{"[\n  1,\n  x]", "caractere inesperado onde se esperava um valor", 3, 3},
        Refused{"[\"é\", x]", "caractere inesperado onde se esperava um valor", 1, 7},
        Refused{std::string(1025, '['), "aninhamento de arrays e objetos fundo demais", 1, 1025},
        Refused{std::string(600, '[') + std::string(600, '{'), "esperava uma chave entre aspas", 1, 602}));

TEST(JsonParse, DepthLimitIsAnOption) {
    EXPECT_TRUE(parse_json("[[[]]]", {.max_depth = 3}).has_value());
    const auto deep = parse_json("[[[[]]]]", {.max_depth = 3});
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error().message(), "aninhamento de arrays e objetos fundo demais na linha 1, coluna 4");
}

TEST(JsonParse, AsWrittenKeepsOrderAndRepeatedKeys) {
    const auto parsed = parse_json(R"({"b":1,"a":{"y":1,"x":2},"b":3})", {.keep_text_order = true});
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(parsed->keys_sorted());
    EXPECT_EQ(to_json_text(*parsed), R"({"b":1,"a":{"y":1,"x":2},"b":3})");
    EXPECT_EQ((*parsed)["b"], Json(3));
    std::string canonical;
    write_json_canonical(canonical, *parsed);
    EXPECT_EQ(canonical, R"({"a":{"x":2,"y":1},"b":3})");
}

TEST(JsonParse, NumbersKeepTheirForm) {
    const auto parsed = parse_json(R"([5, -5, 5.0, 5e0, 18446744073709551616])");
    ASSERT_TRUE(parsed.has_value());
    const auto items = parsed->items();
    EXPECT_EQ(items[0].kind(), JsonKind::UInt);
    EXPECT_EQ(items[1].kind(), JsonKind::NegInt);
    EXPECT_EQ(items[2].kind(), JsonKind::Float);
    EXPECT_EQ(items[3].kind(), JsonKind::Float);
    EXPECT_EQ(items[4].kind(), JsonKind::Float);
    EXPECT_NE(items[0], items[2]);
}

// Every double survives writing and reading back, whichever path the reader takes for it.
TEST(JsonParse, FloatsRoundTrip) {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value = std::bit_cast<double>(state);
        if (i % 2 == 0) value = static_cast<double>(state % 1000000) / 1000.0;  // short decimals
        if (!std::isfinite(value)) continue;
        const std::string text = to_json_text(Json(value));
        const auto parsed = parse_json(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed->as_f64()), std::bit_cast<std::uint64_t>(value)) << text;
    }
}

}  // namespace
}  // namespace ondrel::serde
