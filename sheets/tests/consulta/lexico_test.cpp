#include "sheets/consulta/lexico.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondrel::sheets::consulta {
namespace {

// One letter per kind, then the token's text: "p:select t:it's".
std::string lexico_resumo(std::string_view sql) {
    const auto tokens = lexico_sql(sql);
    if (!tokens) return "erro@" + std::to_string(tokens.error());
    std::string out;
    for (const TokenSql& t : *tokens) {
        static constexpr char kKinds[] = "pitnoa";
        if (!out.empty()) out += ' ';
        out += kKinds[static_cast<int>(t.tipo)];
        out += ':' + t.texto;
    }
    return out;
}

TEST(LexicoSql, TokenKindsAndTexts) {
    const struct {
        std::string_view sql;
        std::string_view tokens;
    } cases[] = {
        {"select 'it''s'", "p:select t:it's"},
        {R"("a""b")", R"(i:a"b)"},
        {"`x``y`", "i:x`y"},
        {"[Minha Aba]", "i:Minha Aba"},
        {"preço ação", "p:preço p:ação"},
        {"a -- comment", "p:a"},
        {"a /* open", "p:a"},
        {"a /*/ b */ c", "p:a p:c"},
        {"1e-5 0x1F 1_000 .5 1.2.3 12abc", "n:1e-5 n:0x1F n:1_000 n:.5 n:1.2.3 n:12abc"},
        {"a . b", "p:a o:. p:b"},
        {"?1 ? :nome $x @p", "a:?1 a:? a::nome a:$x a:@p"},
        {"$1", "o:$ n:1"},
        {"::", "o:: o::"},
        {"a<=b a<>b x->y", "p:a o:<= p:b p:a o:<> p:b p:x o:-> p:y"},
        {"->>", "o:-> o:>"},
        {"a\vb", "p:a o:\v p:b"},
        {"a;;", "p:a o:; o:;"},
        {"select 'aberto", "erro@7"},
        {"select x from 'abc", "erro@14"},
        {"select [x", "erro@7"},
        {"\"x", "erro@0"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lexico_resumo(c.sql), c.tokens) << c.sql;
}

TEST(LexicoSql, SpansCoverDelimiters) {
    const auto tokens = lexico_sql("select 'it''s', [a b]");
    ASSERT_TRUE(tokens);
    ASSERT_EQ(tokens->size(), 4u);
    EXPECT_EQ((*tokens)[1].inicio, 7u);
    EXPECT_EQ((*tokens)[1].fim, 14u);
    EXPECT_EQ((*tokens)[3].inicio, 16u);
    EXPECT_EQ((*tokens)[3].fim, 21u);
}

TEST(LexicoSql, KeywordsAreBareWordsOnly) {
    const auto tokens = lexico_sql(R"(Select "select")");
    ASSERT_TRUE(tokens);
    EXPECT_TRUE(eh_palavra_chave((*tokens)[0], "SELECT"));
    EXPECT_FALSE(eh_palavra_chave((*tokens)[1], "SELECT"));
}

TEST(SqlTemPalavra, FindsWholeTokensOutsideLiteralsAndComments) {
    const struct {
        std::string_view sql;
        std::string_view word;
        std::optional<std::size_t> at;
    } cases[] = {
        {"SELECT Valor FROM t", "valor", 7},
        {"SELECT 'valor', valor FROM t", "valor", 16},
        {"select valor from t", "VALOR", 7},
        {"SELECT valor FROM t", "val", std::nullopt},
        {"SELECT [Nome] FROM t", "nome", 7},
        {"SELECT x -- valor", "valor", std::nullopt},
        {"SELECT 'aberto", "aberto", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(sql_tem_palavra(c.sql, c.word), c.at) << c.sql;
}

}  // namespace
}  // namespace ondrel::sheets::consulta
