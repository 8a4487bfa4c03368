#include "sheets/consulta/colunas.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ondrel::sheets::consulta {
namespace {

TEST(ColunasTextos, LettersOfColumns) {
    const std::pair<std::uint64_t, std::string_view> cases[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [index, letters] : cases) EXPECT_EQ(letras_da_coluna(index), letters) << index;
}

TEST(ColunasTextos, HeaderIdentifiers) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"Preço Unitário", "preco_unitario"},
        {"  Valor (R$) ", "valor_r"},
        {"Ação", "acao"},
        {"A  B", "a_b"},
        {"-x-", "x"},
        {"2024", "_2024"},
        {"1º lugar", "_1_lugar"},
        {"Σ total", "total"},
        {"ß-Straße", "stra_e"},
        {"ÀÇÑÜü", "acnuu"},
        {"Æon", "on"},
        {"", std::nullopt},
        {"___", std::nullopt},
        {"%%%", std::nullopt},
    };
    for (const auto& [header, id] : cases) EXPECT_EQ(identificador_de_cabecalho(header), id) << header;
}

TEST(ColunasTextos, DateTimesToSqlAndBack) {
    const std::pair<std::string_view, std::string_view> to_sql[] = {
        {"2024-03-05T00:00:00", "2024-03-05"},
        {"2024-03-05T14:30:00.250Z", "2024-03-05 14:30:00"},
        {"2024-03-05T14:30", "2024-03-05 14:30"},
        {"2024-03-05T00:00", "2024-03-05"},
        {"2024-03-05", "2024-03-05"},
    };
    for (const auto& [iso, sql] : to_sql) EXPECT_EQ(data_hora_para_sql(iso), sql) << iso;

    const std::pair<std::string_view, CellValue> back[] = {
        {"2024-03-05", CellValue::datetime("2024-03-05T00:00:00")},
        {"2024-03-05 14:30:00", CellValue::datetime("2024-03-05T14:30:00")},
        {"2024-03-05 99:99:99", CellValue::datetime("2024-03-05T99:99:99")},
        {"2024-02-29", CellValue::datetime("2024-02-29T00:00:00")},
        {"2024-02-30", CellValue::string("2024-02-30")},
        {"2023-02-29", CellValue::string("2023-02-29")},
        {"2024-3-05", CellValue::string("2024-3-05")},
        {"2024-03-05T14:30:00", CellValue::string("2024-03-05T14:30:00")},
        {"2024-03-05 14:30", CellValue::string("2024-03-05 14:30")},
        {"2024-01-15x", CellValue::string("2024-01-15x")},
    };
    for (const auto& [text, value] : back) EXPECT_EQ(texto_para_data_hora(std::string(text)), value) << text;
}

TEST(ColunasTextos, QuotedIdentifiers) {
    EXPECT_EQ(aspas_de_identificador("Preço \"x\""), "\"Preço \"\"x\"\"\"");
    EXPECT_EQ(aspas_de_identificador(""), "\"\"");
}

TEST(ColunasTextos, SqlValuesOfCells) {
    const std::pair<CellValue, ValorSql> cases[] = {
        {CellValue::number(3.0), std::int64_t{3}},
        {CellValue::number(-3.0), std::int64_t{-3}},
        {CellValue::number(3.5), 3.5},
        {CellValue::number(1e16), 1e16},
        {CellValue::number(8999999999999999.0), std::int64_t{8999999999999999}},
        {CellValue::number(9e15), 9e15},
        {CellValue::boolean(true), std::int64_t{1}},
        {CellValue::boolean(false), std::int64_t{0}},
        {CellValue::empty(), std::monostate{}},
        {CellValue::string("x"), std::string("x")},
        {CellValue::error("#DIV/0!"), std::string("#DIV/0!")},
        {CellValue::datetime("2024-01-15T12:00:00"), std::string("2024-01-15 12:00:00")},
    };
    for (const auto& [cell, value] : cases) EXPECT_EQ(valor_sql(cell), value) << cell.text();

    EXPECT_EQ(valor_serial(CellValue::datetime("2024-01-15T12:00:00"), false), ValorSql(45306.5));
    EXPECT_EQ(valor_serial(CellValue::datetime("1904-01-02T06:00:00"), true), ValorSql(1.25));
    EXPECT_EQ(valor_serial(CellValue::datetime("15/01/2024"), false), ValorSql(std::monostate{}));
    EXPECT_EQ(valor_serial(CellValue::number(7), false), ValorSql(7.0));
    EXPECT_EQ(valor_serial(CellValue::string("7"), false), ValorSql(std::monostate{}));
}

// Rows from a compact notation: "s:" text, "n:" number, "d:" date-time, "" empty.
std::vector<Row> linhas(std::vector<std::vector<std::string>> grid) {
    std::vector<Row> rows;
    for (const auto& line : grid) {
        Row row;
        for (const std::string& c : line) {
            if (c.starts_with("s:")) {
                row.cells.emplace_back(CellValue::string(c.substr(2)));
            } else if (c.starts_with("n:")) {
                row.cells.emplace_back(CellValue::number(std::stod(c.substr(2))));
            } else if (c.starts_with("d:")) {
                row.cells.emplace_back(CellValue::datetime(c.substr(2)));
            } else {
                row.cells.emplace_back(CellValue::empty());
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string apelidos_texto(const PlanoDeColunas& p) {
    std::string out;
    for (const Apelido& a : p.apelidos) {
        if (!out.empty()) out += ' ';
        out += a.nome + "=" + letras_da_coluna(a.coluna) + (a.serial ? "*" : "");
    }
    return out;
}

std::string ambiguos_texto(const PlanoDeColunas& p) {
    std::string out;
    for (const NomeAmbiguo& a : p.ambiguos) {
        if (!out.empty()) out += ' ';
        out += a.nome + "@" + a.aba + "[";
        for (std::size_t i = 0; i < a.colunas.size(); ++i) out += (i ? "," : "") + a.colunas[i];
        out += "]";
    }
    return out;
}

std::string fisicas_texto(const PlanoDeColunas& p) {
    std::string out;
    for (const std::string& c : p.colunas_fisicas) out += (out.empty() ? "" : " ") + c;
    return out;
}

TEST(PlanoDeColunas, HeadersAliasesAndAmbiguities) {
    const struct {
        std::string_view caso;
        std::vector<std::vector<std::string>> grid;
        std::uint64_t max_col;
        bool cabecalho;
        std::string_view fisicas;
        std::string_view apelidos;
        std::string_view ambiguos;
    } cases[] = {
        {"one row of texts is data", {{"s:a", "s:b"}}, 0, false, "A B", "", ""},
        {"text and number is no header", {{"s:Nome", "n:1"}, {"s:x", "n:2"}}, 0, false, "A B", "", ""},
        {"blank texts are no header", {{"s: ", ""}, {"n:1", "n:2"}}, 0, false, "A B", "", ""},
        {"plain header", {{"s:Preço Unitário", "s:Qtd"}, {"n:1", "n:2"}}, 0, true, "A B",
         "preco_unitario=A qtd=B", ""},
        {"same identifier twice", {{"s:Nome", "s:x", "s:nome"}, {"n:1", "n:2", "n:3"}}, 0, true, "A B C",
         "x=B coluna_A=A coluna_C=C", "nome@Aba[A,C]"},
        {"own letter dropped", {{"s:x", "s:b"}, {"n:1", "n:2"}}, 0, true, "A B", "x=A", ""},
        {"letter of another column", {{"s:b", "s:y"}, {"n:1", "n:2"}}, 0, true, "A B",
         "y=B coluna_A=A coluna_B=B", "b@Aba[A,B]"},
        {"letters beyond the sheet", {{"s:zz", "s:y", "s:w"}, {"n:1", "n:2", "n:3"}}, 0, true, "A B C",
         "zz=A y=B w=C", ""},
        {"date column gets a companion", {{"s:Quando", "s:Nota"}, {"d:2024-01-15T00:00:00", "s:a"}, {"s:x", "s:b"}},
         0, true, "A B A_serial", "a_serial=A* quando=A quando_serial=A* nota=B", ""},
        {"trailing empty columns dropped", {{"n:1", "", ""}, {"n:2"}}, 10, false, "A", "", ""},
        {"empty sheet has one column", {}, 0, false, "A", "", ""},
    };
    for (const auto& c : cases) {
        const auto rows = linhas(c.grid);
        const auto plan = plano_de_colunas(rows, c.max_col, {}, "Aba");
        ASSERT_TRUE(plan) << c.caso;
        EXPECT_EQ(plan->cabecalho, c.cabecalho) << c.caso;
        EXPECT_EQ(fisicas_texto(*plan), c.fisicas) << c.caso;
        EXPECT_EQ(apelidos_texto(*plan), c.apelidos) << c.caso;
        EXPECT_EQ(ambiguos_texto(*plan), c.ambiguos) << c.caso;
    }
}

TEST(PlanoDeColunas, RawPlanOfADataSource) {
    // Every slot of the recorded width is listed, with its date flag; ambiguities carry no sheet.
    const auto raw = colunas_da_fonte(linhas({{"s:Quando", "s:b", "s:Quando"}, {"d:2024-01-15T00:00:00", "n:1", "n:2"}}), 4);
    EXPECT_TRUE(raw.cabecalho);
    EXPECT_EQ(raw.colunas, (std::vector<ColunaDaFonte>{{"A", true}, {"B", false}, {"C", false}, {"D", false}}));
    ASSERT_EQ(raw.ambiguos.size(), 1u);
    EXPECT_EQ(raw.ambiguos[0], (NomeAmbiguo{"quando", "", {"A", "C"}}));
    PlanoDeColunas as_plan;
    as_plan.apelidos = raw.apelidos;
    EXPECT_EQ(apelidos_texto(as_plan), "a_serial=A* quando_serial=A* coluna_A=A coluna_C=C");
}

TEST(PlanoDeColunas, ExcludedAreasReadAsEmpty) {
    // The header of column B lies in a query's output area: only column A is headed.
    const auto rows = linhas({{"s:Nome", "s:Saida"}, {"n:1", "n:2"}, {"n:3", ""}});
    const AreaDeConsulta area{"Aba", 0, 1, 5, 1};
    const auto plan = plano_de_colunas(rows, 0, std::span(&area, 1), "Aba");
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->cabecalho);
    EXPECT_EQ(apelidos_texto(*plan), "nome=A");
    EXPECT_TRUE(linha_tem_conteudo(rows[2], 2, 2, std::span(&area, 1)));
    const auto only_excluded = linhas({{"", "n:9"}});
    EXPECT_FALSE(linha_tem_conteudo(only_excluded[0], 1, 2, std::span(&area, 1)));
}

TEST(PlanoDeColunas, WidthLimitAndViewAliases) {
    std::vector<std::string> wide(1900, "n:1");
    auto plan = plano_de_colunas(linhas({wide}), 0, {}, "Aba");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->largura, 1900u);
    wide.push_back("n:1");
    EXPECT_EQ(plano_de_colunas(linhas({wide}), 0, {}, "Aba").error(), 1901u);

    // 1,000 headed columns: 1,000 letters and 1,000 aliases fill a 2,000-column view exactly;
    // with a tighter limit the aliases beyond it are named as left out.
    std::vector<std::string> header;
    std::vector<std::string> data;
    for (int i = 0; i < 1000; ++i) {
        header.push_back("s:campo " + std::to_string(i));
        data.push_back("n:" + std::to_string(i));
    }
    plan = plano_de_colunas(linhas({header, data}), 0, {}, "Aba");
    ASSERT_TRUE(plan);
    auto view = apelidos_da_visao(*plan, 2000);
    EXPECT_EQ(view.oferecidos.size(), 1000u);
    EXPECT_TRUE(view.deixados.empty());
    view = apelidos_da_visao(*plan, 1990);
    EXPECT_EQ(view.oferecidos.size(), 990u);
    ASSERT_EQ(view.deixados.size(), 10u);
    EXPECT_EQ(view.deixados.front(), "campo_990");
    EXPECT_EQ(view.oferecidos.front(), std::make_pair(std::string("A"), std::string("campo_0")));
}

}  // namespace
}  // namespace ondrel::sheets::consulta
