// The queries part: written and read back byte for byte, read leniently where the format allows
// and not at all when damaged, formulas put back into their cells, and the part through a whole
// save and open.
#include "sheets/consulta/persistencia.hpp"

#include "core/time/clock.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include "sheets/parte_do_ondrel.hpp"
#include "sheets/reader/reader.hpp"
#include "sheets/tests/formula/formula_fixture.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ondrel::sheets::consulta {
namespace {

const std::string kRaiz = "<ondrelConsultas xmlns=\"" + std::string(kQueriesPart.namespace_uri) + "\">";

ConsultaSalva consulta_completa() {
    return ConsultaSalva{"q1",
                         "Vendas <Sul> & 'metas'",
                         "SELECT *\r\nFROM vendas\tWHERE a < 3 AND b = 'x' & \"y\"\r",
                         "Resumo",
                         "B2",
                         "2026-12-17T10:00:00Z",
                         12,
                         0,
                         {FonteDaConsulta{"metas", TipoDaFonte::csv, "dados/metas.csv", "/srv/dados/metas.csv"},
                          FonteDaConsulta{"base", TipoDaFonte::sqlite, "b.db", std::nullopt}},
                         OrigemDeBanco{"postgres", "db.local", 5432, "vendas", "ana", "exigir", true}};
}

Cell celula_de_consulta(std::string formula, std::optional<std::string> derrame) {
    Cell c(CellValue::number(1));
    c.formula = std::move(formula);
    if (derrame) c.array_formula_mut() = ArrayFormula{*derrame};
    return c;
}

Workbook livro_com_consultas() {
    Workbook w = formula::testing::workbook({{"Resumo", {{"x"}, {"", "y"}}}, {"Outra", {{"1"}}}});
    w.consultas = {consulta_completa(), ConsultaSalva{"q2", "", "", "Outra", "A1", std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt}};
    std::vector<Row>& linhas = w.sheets[0].rows.make_mut();
    linhas[1].cells[1] = celula_de_consulta("CONSULTA(\"select '<a>' from Outra\")", "B2:C4");
    linhas[0].cells[0] = celula_de_consulta("SQLQUERY(\"select 1\")", std::nullopt);
    return w;
}

TEST(ParteDeConsultas, WrittenAndReadBackExactly) {
    const Workbook w = livro_com_consultas();
    const std::string parte = escrever_consultas(w);
    EXPECT_TRUE(parte.starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)" + kRaiz)) << parte;
    EXPECT_EQ(parte.find('\r'), std::string::npos);
    EXPECT_NE(parte.find("SELECT *&#13;\nFROM vendas\tWHERE a &lt; 3 AND b = &apos;x&apos; &amp; &quot;y&quot;&#13;</sql>"),
              std::string::npos)
        << parte;
    EXPECT_NE(parte.find(R"(<banco motor="postgres" servidor="db.local" nome="vendas" usuario="ana" porta="5432" tls="exigir" aceitarCertificado="1"/>)"),
              std::string::npos)
        << parte;
    EXPECT_NE(parte.find(R"(<consulta id="q2" nome="" aba="Outra" celula="A1"><sql></sql></consulta>)"), std::string::npos) << parte;

    const auto lido = ler_consultas(parte);
    ASSERT_TRUE(lido.has_value()) << lido.error();
    EXPECT_EQ(lido->consultas, w.consultas);
    const std::vector<FormulaDeConsulta> formulas = {
        {"Resumo", "A1", "SQLQUERY(\"select 1\")", std::nullopt},
        {"Resumo", "B2", "CONSULTA(\"select '<a>' from Outra\")", "B2:C4"},
    };
    EXPECT_EQ(lido->formulas, formulas);
    EXPECT_EQ(coletar_formulas_de_consulta(w), formulas);
}

TEST(ParteDeConsultas, LenientReading) {
    const auto q = [](std::string atributos, std::string dentro) {
        return "<consulta id=\"q\" nome=\"n\" aba=\"A\" celula=\"A1\"" + atributos + ">" + dentro + "</consulta>";
    };
    const auto base = [](std::optional<std::uint32_t> linhas = std::nullopt) {
        return ConsultaSalva{"q", "n", "", "A", "A1", std::nullopt, linhas, std::nullopt, {}, std::nullopt};
    };
    struct Caso {
        std::string nome;
        std::string corpo;
        std::vector<ConsultaSalva> consultas;
    };
    ConsultaSalva com_banco = base();
    com_banco.banco = OrigemDeBanco{"m2", "s2", std::nullopt, "", "", std::nullopt, false};
    ConsultaSalva com_fonte = base();
    com_fonte.fontes = {FonteDaConsulta{"f", TipoDaFonte::parquet, "", std::nullopt}};
    ConsultaSalva com_sql = base();
    com_sql.sql = "a\nb";
    const Caso casos[] = {
        {"sinal de mais", q(" linhas=\"+12\"", "<sql/>"), {base(12)}},
        {"negativo", q(" linhas=\"-1\"", ""), {base()}},
        {"acima de 32 bits", q(" linhas=\"4294967296\"", ""), {base()}},
        {"vazio", q(" linhas=\"\"", ""), {base()}},
        {"tipo em maiúsculas", q("", "<fonte nome=\"f\" tipo=\"CSV\" caminho=\"c\"/>"), {base()}},
        {"fonte com fim", q("", "<fonte nome=\"f\" tipo=\"csv\" caminho=\"c\"></fonte>"), {base()}},
        {"fonte sem caminho", q("", "<fonte nome=\"f\" tipo=\"parquet\"/>"), {com_fonte}},
        {"fonte fora de consulta", "<fonte nome=\"f\" tipo=\"csv\" caminho=\"c\"/>", {}},
        {"consulta vazia", "<consulta id=\"q\" nome=\"n\" aba=\"A\" celula=\"A1\"/>", {}},
        {"dois bancos, porta grande, certificado true",
         q("", "<banco motor=\"m1\" servidor=\"s1\"/><banco motor=\"m2\" servidor=\"s2\" porta=\"70000\" aceitarCertificado=\"true\"/>"),
         {com_banco}},
        {"CDATA perdido", q("", "<sql><![CDATA[select 1]]></sql>"), {base()}},
        {"prefixo e entidades", "<c:consulta xmlns:c=\"u\" c:id=\"q\" nome=\"n\" aba=\"A\" celula=\"A1\"><c:sql>a&#10;b</c:sql></c:consulta>",
         {com_sql}},
        {"consulta aberta no fim", "<consulta id=\"q\">", {}},
    };
    for (const Caso& c : casos) {
        const auto lido = ler_consultas(kRaiz + c.corpo + (c.corpo.ends_with("\">") ? "" : "</ondrelConsultas>"));
        ASSERT_TRUE(lido.has_value()) << c.nome << ": " << lido.error();
        EXPECT_EQ(lido->consultas, c.consultas) << c.nome;
    }
    // An attribute keeps an entity it does not know; a formula takes its text.
    const auto lido = ler_consultas(kRaiz + "<formula aba=\"a&x;\" celula=\"C3\">CONSULTA(\"x\")</formula></ondrelConsultas>");
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->formulas, (std::vector<FormulaDeConsulta>{{"a&x;", "C3", "CONSULTA(\"x\")", std::nullopt}}));
}

TEST(ParteDeConsultas, DamagedPartsFailWhole) {
    const std::pair<std::string, bool> casos[] = {
        {kRaiz + "<consulta id=\"q\"><sql>x</consulta></ondrelConsultas>", true},  // mismatched end tag
        {kRaiz + "<consulta", true},
        {kRaiz + "<consulta id=\"q\"><sql>a &bogus; b</sql></consulta></ondrelConsultas>", false},
    };
    for (const auto& [parte, mal_formada] : casos) {
        const auto lido = ler_consultas(parte);
        ASSERT_FALSE(lido.has_value()) << parte;
        EXPECT_EQ(lido.error().starts_with("customXml de consultas: "), mal_formada) << lido.error();
    }
}

TEST(ParteDeConsultas, FormulasGoBackIntoTheirCells) {
    Workbook w = formula::testing::workbook({{"Dados", {{"1"}, {"2"}, {"3"}}}, {"Fria", {{"1"}}, false}});
    w.sheets[0].rows.make_mut()[0].cells[0] = celula_de_consulta("ANTIGA()", "A1:B2");
    const std::vector<FormulaDeConsulta> formulas = {
        {"dados", "B10", "CONSULTA(\"a\")", "B10:C12"},    // sheet found ignoring case; rows grow
        {"Dados", "a1:a1", "CONSULTA(\"b\")", std::nullopt},  // a range's top-left; the old spill goes
        {"Sumiu", "A1", "CONSULTA(\"c\")", std::nullopt},
        {"Dados", "não é ref", "CONSULTA(\"d\")", std::nullopt},
        {"Dados", "XFE1", "CONSULTA(\"e\")", std::nullopt},
        {"Dados", "A1048577", "CONSULTA(\"f\")", std::nullopt},
        {"Fria", "A1", "CONSULTA(\"g\")", std::nullopt},
    };
    aplicar_formulas_de_consulta(w, formulas);
    const auto& linhas = w.sheets[0].rows.get();
    ASSERT_EQ(linhas.size(), 10U);
    ASSERT_EQ(linhas[9].cells.size(), 2U);
    EXPECT_EQ(linhas[9].cells[1].formula, "CONSULTA(\"a\")");
    EXPECT_EQ(linhas[9].cells[1].array_formula(), ArrayFormula{"B10:C12"});
    EXPECT_EQ(linhas[0].cells[0].formula, "CONSULTA(\"b\")");
    EXPECT_FALSE(linhas[0].cells[0].array_formula().has_value());
    EXPECT_EQ(linhas[0].cells[0].value, CellValue::number(1));  // the value stays as read
    EXPECT_FALSE(w.sheets[1].rows.get()[0].cells[0].formula.has_value());
}

std::shared_ptr<const std::string> salvo(const Workbook& w) {
    auto bytes = writer::write_workbook(w);
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().message());
    return std::make_shared<const std::string>(bytes ? *bytes : std::string());
}

std::vector<std::string> nomes_do_pacote(const std::string& bytes) {
    std::vector<std::string> nomes;
    auto pacote = zip::Archive::open_view(bytes);
    EXPECT_TRUE(pacote.has_value());
    if (pacote) {
        for (const zip::Entry& e : pacote->entries()) nomes.push_back(e.name);
    }
    return nomes;
}

std::string entrada(const std::string& bytes, std::string_view nome) {
    auto pacote = zip::Archive::open_view(bytes);
    if (!pacote) return "";
    return zip::read_zip_entry(*pacote, nome).value_or("");
}

// The same package with each entry renamed and each text edited by `trocas` (applied in order).
std::string reescrito(const std::string& bytes, const std::vector<std::pair<std::string, std::string>>& trocas) {
    zip::Writer zip(time::system_clock());
    for (const std::string& nome : nomes_do_pacote(bytes)) {
        std::string novo_nome = nome;
        std::string texto = entrada(bytes, nome);
        for (const auto& [de, para] : trocas) {
            for (std::size_t at = texto.find(de); at != std::string::npos; at = texto.find(de, at + para.size())) texto.replace(at, de.size(), para);
            if (novo_nome.find(de) != std::string::npos) novo_nome.replace(novo_nome.find(de), de.size(), para);
        }
        EXPECT_TRUE(zip.add(novo_nome, texto));
    }
    return *zip.finish();
}

TEST(ParteDeConsultas, ThroughSaveAndOpen) {
    const Workbook w = livro_com_consultas();
    const auto bytes = salvo(w);
    auto aberto = reader::read_workbook(bytes, std::nullopt);
    ASSERT_TRUE(aberto.has_value());
    EXPECT_EQ(aberto->consultas, w.consultas);
    EXPECT_EQ(coletar_formulas_de_consulta(*aberto), coletar_formulas_de_consulta(w));
    // The sheet itself holds only the query cell's value.
    EXPECT_EQ(entrada(*bytes, "xl/worksheets/sheet1.xml").find("CONSULTA"), std::string::npos);

    // Nothing to keep: no part. Query cells only: formulas only.
    Workbook sem_nada = formula::testing::workbook({{"A", {{"1"}}}});
    EXPECT_EQ(entrada(*salvo(sem_nada), std::string(kQueriesPart.part_path)), "");
    Workbook so_celulas = w;
    so_celulas.consultas.clear();
    const std::string parte = entrada(*salvo(so_celulas), std::string(kQueriesPart.part_path));
    EXPECT_EQ(parte.find("<consulta"), std::string::npos);
    EXPECT_NE(parte.find("<formula"), std::string::npos);

    // Saved by another program under other names: found, and saved again once, under ours.
    const std::string outro = reescrito(*bytes, {{"itemPropsOndrelConsultas", "itemProps7"},
                                                 {"itemOndrelConsultas", "item7"},
                                                 {"rIdOndrelConsultas", "rId77"}});
    ASSERT_EQ(entrada(outro, kQueriesPart.part_path), "");
    auto reaberto = reader::read_workbook(std::make_shared<const std::string>(outro), std::nullopt);
    ASSERT_TRUE(reaberto.has_value());
    EXPECT_EQ(reaberto->consultas, w.consultas);
    const std::string de_novo = *salvo(*reaberto);
    std::size_t itens = 0;
    for (const std::string& nome : nomes_do_pacote(de_novo)) {
        EXPECT_EQ(nome.find("item7"), std::string::npos) << nome;
        EXPECT_EQ(nome.find("itemProps7"), std::string::npos) << nome;
        itens += nome.starts_with("customXml/item") && !nome.starts_with("customXml/itemProps") ? 1 : 0;
    }
    EXPECT_EQ(itens, 1U);
    const std::string rels = entrada(de_novo, "xl/_rels/workbook.xml.rels");
    EXPECT_EQ(rels.find("item7"), std::string::npos) << rels;
    EXPECT_NE(rels.find("customXml/itemOndrelConsultas.xml"), std::string::npos) << rels;
    EXPECT_EQ(entrada(de_novo, "[Content_Types].xml").find("itemProps7"), std::string::npos);

    // A damaged part: the workbook opens, without queries or their formulas.
    const std::string danificado = reescrito(*bytes, {{"<sql>", "<sql>&bogus;"}});
    auto sem_consultas = reader::read_workbook(std::make_shared<const std::string>(danificado), std::nullopt);
    ASSERT_TRUE(sem_consultas.has_value());
    EXPECT_TRUE(sem_consultas->consultas.empty());
    EXPECT_TRUE(coletar_formulas_de_consulta(*sem_consultas).empty());
    // Another namespace: not ours.
    const std::string alheio = reescrito(*bytes, {{"itemOndrelConsultas", "item5"}, {"schemas/2026/consultas", "schemas/x"}});
    EXPECT_TRUE(carregar_consultas_do_pacote(alheio).consultas.empty());

    // A scenarios part under another name has no writer yet: it is kept through open and save.
    const std::string cenarios = reescrito(*bytes, {{"itemPropsOndrelConsultas", "itemProps7"},
                                                    {"itemOndrelConsultas", "item7"},
                                                    {"rIdOndrelConsultas", "rId77"},
                                                    {"ondrelConsultas", "ondrelScenarios"},
                                                    {"schemas/2026/consultas", "schemas/2026/scenarios"}});
    auto com_cenarios = reader::read_workbook(std::make_shared<const std::string>(cenarios), std::nullopt);
    ASSERT_TRUE(com_cenarios.has_value());
    EXPECT_TRUE(com_cenarios->consultas.empty());
    EXPECT_NE(entrada(*salvo(*com_cenarios), "customXml/item7.xml").find("<ondrelScenarios"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::sheets::consulta
