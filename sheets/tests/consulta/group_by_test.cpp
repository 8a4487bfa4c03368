#include "sheets/consulta/group_by.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::consulta {
namespace {

std::optional<AchadoDeGroupBy> verificar(std::string_view sql) {
    const auto tokens = lexico_sql(sql);
    EXPECT_TRUE(tokens) << sql;
    if (!tokens) return std::nullopt;
    return verificar_group_by(sql, *tokens);
}

TEST(GroupBy, PassingStatements) {
    const std::string_view cases[] = {
        "SELECT a FROM t",
        "SELECT a AS x, SUM(b) FROM t GROUP BY x",
        "SELECT a, SUM(b) FROM t GROUP BY 1",
        "SELECT a, SUM(x) OVER () FROM t",
        "SELECT SUM(x) OVER (PARTITION BY a ORDER BY b) FROM t",
        "SELECT a, (SELECT MAX(b) FROM u) FROM t",
        "SELECT COUNT(*) FROM t",
        "SELECT regiao, SUM(valor) FROM v GROUP BY regiao ORDER BY SUM(valor) DESC",
        "SELECT regiao, SUM(valor) AS s FROM v GROUP BY regiao HAVING s > 1 ORDER BY regiao",
        "SELECT upper(a), COUNT(*) FROM t GROUP BY upper(a)",
        "SELECT a total, COUNT(*) FROM t GROUP BY total",
        "SELECT 'x', COUNT(*) FROM t",
        "SELECT a, COUNT(*) FILTER (WHERE b > 0) FROM t GROUP BY a",
        "SELECT a FROM t UNION SELECT COUNT(*) FROM u",
    };
    for (std::string_view sql : cases) EXPECT_EQ(verificar(sql), std::nullopt) << sql;
}

TEST(GroupBy, FindingsWithProposals) {
    const struct {
        std::string_view sql;
        std::string_view coluna;
        std::size_t inicio;
        std::optional<std::string> sugestao;
        std::optional<std::string> clausula;
    } cases[] = {
        {"SELECT regiao, vendedor, SUM(valor) FROM v GROUP BY regiao", "vendedor", 15,
         "SELECT regiao, vendedor, SUM(valor) FROM v GROUP BY regiao, vendedor", "GROUP BY regiao, vendedor"},
        // +1 is an expression, not an ordinal (SQLite reads it the same way)
        {"SELECT a, SUM(b) FROM t GROUP BY +1", "a", 7, "SELECT a, SUM(b) FROM t GROUP BY a", "GROUP BY a"},
        {"SELECT a, COUNT(*) FROM t", "a", 7, "SELECT a, COUNT(*) FROM t GROUP BY a", "GROUP BY a"},
        {"SELECT a, COUNT(*) FROM t;", "a", 7, "SELECT a, COUNT(*) FROM t GROUP BY a;", "GROUP BY a"},
        {"SELECT a, COUNT(*) FROM t ORDER BY a", "a", 7, "SELECT a, COUNT(*) FROM t GROUP BY a ORDER BY a",
         "GROUP BY a"},
        {"SELECT *, COUNT(*) FROM t", "*", 7, std::nullopt, std::nullopt},
        {"SELECT v.nome, SUM(v.x) FROM v", "v.nome", 9, "SELECT v.nome, SUM(v.x) FROM v GROUP BY v.nome",
         "GROUP BY v.nome"},
        {"SELECT regiao, SUM(valor) FROM v GROUP BY Regiao", "regiao", 7,
         "SELECT regiao, SUM(valor) FROM v GROUP BY regiao", "GROUP BY regiao"},
        {"SELECT a, SUM(b) FROM t GROUP BY a ORDER BY c", "c", 44, "SELECT a, SUM(b) FROM t GROUP BY a ORDER BY c",
         "GROUP BY a"},
        {"SELECT x FROM (SELECT a, MAX(b) AS x FROM t)", "a", 22,
         "SELECT x FROM (SELECT a, MAX(b) AS x FROM t GROUP BY a)", "GROUP BY a"},
    };
    for (const auto& c : cases) {
        const auto found = verificar(c.sql);
        ASSERT_TRUE(found) << c.sql;
        EXPECT_EQ(found->coluna, c.coluna) << c.sql;
        EXPECT_EQ(found->inicio, c.inicio) << c.sql;
        EXPECT_EQ(found->fim, c.inicio + (c.coluna == "v.nome" ? 4 : c.coluna.size())) << c.sql;
        EXPECT_EQ(found->sugestao, c.sugestao) << c.sql;
        EXPECT_EQ(found->clausula_sugerida, c.clausula) << c.sql;
    }
}

}  // namespace
}  // namespace ondrel::sheets::consulta
