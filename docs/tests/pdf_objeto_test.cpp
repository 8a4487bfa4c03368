// PDF syntax: tokens, numbers, strings, names, the parser's references, dictionaries and nesting
// limit, the small accessors and the error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::name;
using testing::parse_text;
using testing::parsed;
using testing::string;
using Array = PdfObject::Array;

PdfObject integer(std::int64_t v) { return PdfObject{v}; }
PdfObject real(double v) { return PdfObject{v}; }
PdfObject ref(std::uint32_t n, std::uint16_t g) { return PdfObject{ObjRef{n, g}}; }
PdfObject null() { return PdfObject{}; }

// Every object of a text, in order (the way a content stream's operands are read).
std::vector<PdfObject> all_objects(std::string_view text) {
    std::vector<PdfObject> out;
    PdfLexer lx{text, 0, nullptr};
    for (PdfToken t = next_token(lx); t.kind != PdfToken::Kind::End; t = next_token(lx)) {
        auto object = parse_object(lx, std::move(t), 0);
        EXPECT_TRUE(object.has_value());
        out.push_back(object ? *object : PdfObject{});
    }
    return out;
}

TEST(PdfSyntax, NumbersFollowTheLenientRules) {
    struct Case {
        std::string_view text;
        std::vector<PdfObject> expected;
    };
    const Case cases[] = {
        {"-.5", {real(-0.5)}},
        {"1.2.3", {real(1.23)}},
        {"12-3", {real(123.0)}},
        {"--5", {real(-5.0)}},
        {"+-", {real(0.0)}},
        {"+", {real(0.0)}},
        {"-", {real(0.0)}},
        {".", {real(0.0)}},
        {"99999999999999999999", {real(1e20)}},
        {"007", {integer(7)}},
        {"1e5", {integer(1), null()}},  // no exponents: e5 is a keyword
        {"9223372036854775807", {integer(INT64_MAX)}},
        {"9223372036854775808", {real(9223372036854775808.0)}},
        {"-9223372036854775808", {integer(INT64_MIN)}},
        {"+17", {integer(17)}},
        {"123456789012345", {integer(123456789012345)}},
    };
    for (const auto& c : cases) EXPECT_EQ(all_objects(c.text), c.expected) << c.text;
}

TEST(PdfSyntax, StringsAndNamesDecodeTheirEscapes) {
    struct Case {
        std::string_view text;
        PdfObject expected;
    };
    const Case cases[] = {
        {"(a(b)c)", string("a(b)c")},
        {"(a\\)b)", string("a)b")},
        {"(\\101\\1010)", string("AA0")},
        {"(\\777)", string("\xFF")},
        {"(\\q\\n\\t\\\\)", string("q\n\t\\")},
        {"(abc", string("abc")},
        {"(a\\\r\nb)", string("ab")},
        {"(a\\\nb\\\rc)", string("abc")},
        {"(line\r\nend)", string("line\r\nend")},
        {"(tail\\", string("tail")},
        {"<48 65 6C6C 6F>", string("Hello")},
        {"<414>", string("\x41\x40")},
        {"<4g1>", string("\x41")},
        {"<41", string("\x41")},
        {"/A#42", name("AB")},
        {"/A#4 ", name("A#4")},
        {"/A#", name("A#")},
        {"/#00", name(std::string(1, '\0'))},
        {"/ ", name("")},
        {"/a\x80\xFF", name("a\x80\xFF")},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

TEST(PdfSyntax, ParserBuildsReferencesArraysAndKeywords) {
    struct Case {
        std::string_view text;
        std::vector<PdfObject> expected;
    };
    const Case cases[] = {
        {"1 0 R", {ref(1, 0)}},
        {"[1 2]", {PdfObject{Array{integer(1), integer(2)}}}},
        {"[1 2 R]", {PdfObject{Array{ref(1, 2)}}}},
        {"[-1 0 R]", {PdfObject{Array{integer(-1), integer(0), null()}}}},
        {"1 65536 R", {integer(1), integer(65536), null()}},
        {"4294967296 0 R", {ref(4294967295u, 0)}},
        {"[1 2 >> 3", {PdfObject{Array{integer(1), integer(2), integer(3)}}}},
        {"true false null True", {PdfObject{true}, PdfObject{false}, null(), null()}},
        {") { } obj stream", {null(), null(), null(), null(), null()}},
        {"]", {null()}},
    };
    for (const auto& c : cases) EXPECT_EQ(all_objects(c.text), c.expected) << c.text;
}

TEST(PdfSyntax, DictionariesKeepTheLastValueAndIterateInByteOrder) {
    auto value_of = [](std::string_view text, std::string_view key) {
        const PdfObject object = parsed(text);
        const PdfDict* dict = object.as_dict();
        EXPECT_NE(dict, nullptr) << text;
        const PdfObject* value = dict ? dict_get(*dict, key) : nullptr;
        return value ? std::optional<PdfObject>(*value) : std::nullopt;
    };
    EXPECT_EQ(value_of("<< /A 1 /A 2 >>", "A"), integer(2));
    EXPECT_EQ(value_of("<< /A >>", "A"), null());
    EXPECT_EQ(value_of("<< 1 /A 2 >>", "A"), integer(2));
    EXPECT_EQ(value_of("<< /A [1 /B 2", "A"), PdfObject(Array{integer(1), name("B"), integer(2)}));
    EXPECT_EQ(value_of("<< /A 1 /B", "B"), null());
    EXPECT_EQ(value_of("<< /A 1", "B"), std::nullopt);

    const PdfObject object = parsed("<< /b 1 /a 2 /B 3 /\xE9 4 /ab 5 >>");
    std::vector<std::string> keys;
    for (const auto& entry : object.as_dict()->entries()) keys.push_back(entry.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b", "\xE9"}));

    PdfDict dict;
    dict.set("z", integer(1));
    dict.set("a", integer(2));
    dict.set("z", integer(3));
    EXPECT_EQ(dict.size(), 2u);
    EXPECT_EQ(*dict.get("z"), integer(3));
}

TEST(PdfSyntax, NestingDeeperThanTheLimitFails) {
    auto nested = [](int arrays, std::string_view inner) {
        return std::string(static_cast<std::size_t>(arrays), '[') + std::string(inner) +
               std::string(static_cast<std::size_t>(arrays), ']');
    };
    struct Case {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {nested(65, ""), true},
        {nested(66, ""), false},
        {nested(65, "1"), false},
        {std::string(33, '[') + "<< /A " + nested(31, "") + " >>" + std::string(33, ']'), true},
        {std::string(33, '[') + "<< /A " + nested(32, "") + " >>" + std::string(33, ']'), false},
        {nested(100000, ""), false},
    };
    for (const auto& c : cases) {
        auto result = parse_text(c.text);
        EXPECT_EQ(result.has_value(), c.ok) << c.text.substr(0, 80);
        if (!result) {
            EXPECT_EQ(result.error().message(), "PDF malformado: aninhamento de objetos além do limite");
        }
    }
}

TEST(PdfSyntax, TokenizerSkipsCommentsAndEndsRepeatedly) {
    PdfLexer lx{"% comment\r\n/A%x\n>x", 0, nullptr};
    std::vector<PdfToken::Kind> kinds;
    for (int i = 0; i < 5; ++i) kinds.push_back(next_token(lx).kind);
    using K = PdfToken::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Name, K::Keyword, K::Keyword, K::End, K::End}));
    PdfLexer only_comment{"%no end", 0, nullptr};
    EXPECT_EQ(next_token(only_comment).kind, K::End);
    EXPECT_EQ(only_comment.pos, 7u);
}

TEST(PdfSyntax, AccessorsAnswerNothingRatherThanFail) {
    EXPECT_EQ(read_rect(parsed("[612 792 0 0]")), (PdfRect{0, 0, 612, 792}));
    EXPECT_EQ(read_rect(parsed("[0 0 612]")), std::nullopt);
    EXPECT_EQ(read_rect(parsed("[0 0 612 /x 9]")), (PdfRect{0, 0, 612, 0}));
    EXPECT_EQ(read_rect(parsed("<< >>")), std::nullopt);

    EXPECT_EQ(as_integer(real(2.9)), 2);
    EXPECT_EQ(as_integer(real(-2.9)), -2);
    EXPECT_EQ(as_integer(real(1e300)), INT64_MAX);
    EXPECT_EQ(as_integer(name("x")), std::nullopt);
    EXPECT_EQ(as_integer(real(std::nan(""))), std::nullopt);

    EXPECT_EQ(find_endstream("abcendstream", 0), 3u);
    EXPECT_EQ(find_endstream("endstrea", 0), std::nullopt);
    EXPECT_EQ(find_endstream("xendstream", 2), std::nullopt);
}

TEST(PdfSyntax, ErrorsShowTheirPortugueseTexts) {
    const std::pair<PdfError, std::string_view> cases[] = {
        {PdfError::nao_e_pdf(), "o arquivo não é um PDF"},
        {PdfError::malformado("x"), "PDF malformado: x"},
        {PdfError::senha(), "o PDF é protegido por senha"},
        {PdfError::senha_errada(), "a senha do PDF está errada"},
        {PdfError::sem_texto(), "o PDF não tem texto (é uma imagem)"},
        {PdfError::grande_demais(), "o PDF passa do tamanho que o Ondrel converte"},
        {PdfError::tempo_esgotado(), "a conversão do PDF passou do tempo limite"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
}

TEST(PdfSyntax, ObjectBudgetEndsAHugeArray) {
    // 8 million zeros: far fewer than the count limit, but their memory passes the cap.
    std::string text = "[";
    for (int i = 0; i < 8'000'000; ++i) text += "0 ";
    PdfBudget budget;
    PdfLexer lx{text, 0, &budget};
    auto result = parse_object(lx, next_token(lx), 0);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), PdfError::grande_demais());
    EXPECT_TRUE(budget.exhausted);
    PdfLexer again{"1", 0, &budget};
    EXPECT_FALSE(parse_object(again, next_token(again), 0).has_value());
}

}  // namespace
}  // namespace ondrel::docs::pdf
