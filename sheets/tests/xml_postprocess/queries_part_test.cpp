// The queries part: saved queries with their sources and database, the cells that call the query
// function, escaping, and the entries the package gains or keeps.
#include "sheets/xml_postprocess/queries_part.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

const std::string kRoot = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><ondrelConsultas xmlns=")") +
                          std::string(kConsultasNamespace) + "\">";

TEST(QueriesPart, Xml) {
    ConsultaSalva c;
    c.id = "q1";
    c.nome = "Vendas & custos";
    c.sql = "SELECT *\r\nFROM t WHERE a < 'x'";
    c.aba = "A";
    c.celula = "B2";
    c.linhas = 10;
    c.fontes = {FonteDaConsulta{"t", TipoDaFonte::parquet, "dados/t.parquet", std::nullopt}};
    c.banco = OrigemDeBanco{"postgres", "db.local", std::nullopt, "vendas", "ana", std::nullopt, true};
    EXPECT_EQ(write_consultas_xml({c}, {}),
              kRoot + R"(<consulta id="q1" nome="Vendas &amp; custos" aba="A" celula="B2" linhas="10">)"
                      R"(<sql>SELECT *&#13;)" "\n" R"(FROM t WHERE a &lt; &apos;x&apos;</sql>)"
                      R"(<fonte nome="t" tipo="parquet" caminho="dados/t.parquet"/>)"
                      R"(<banco motor="postgres" servidor="db.local" nome="vendas" usuario="ana" aceitarCertificado="1"/>)"
                      R"(</consulta></ondrelConsultas>)");
    EXPECT_EQ(write_consultas_xml({}, {QueryFormula{"A", "C3", "CONSULTA(\"x\")", "C3:D9"}}),
              kRoot + R"(<formula aba="A" celula="C3" derrame="C3:D9">CONSULTA(&quot;x&quot;)</formula></ondrelConsultas>)");
    EXPECT_EQ(write_consultas_xml({}, {}), kRoot + "</ondrelConsultas>");
}

TEST(QueriesPart, PackageEntries) {
    Workbook wb;
    Sheet s;
    s.name = "A";
    s.rows_loaded = true;
    Cell cell(CellValue::number(1));
    cell.formula = "CONSULTA(\"SELECT 1\")";
    s.rows = RowList({Row{{Cell(CellValue::empty()), cell}}});
    wb.sheets.push_back(s);
    auto p = package({{"[Content_Types].xml", "<Types></Types>"}, {"xl/_rels/workbook.xml.rels", "<Relationships></Relationships>"}});
    ASSERT_TRUE(inject_consultas_part(p, wb));
    EXPECT_EQ(text(p, std::string(kConsultasItem)),
              kRoot + R"(<formula aba="A" celula="B1">CONSULTA(&quot;SELECT 1&quot;)</formula></ondrelConsultas>)");
    EXPECT_NE(text(p, "xl/_rels/workbook.xml.rels").find(R"(Id="rIdOndrelConsultas")"), std::string::npos);
    const std::string types = text(p, "[Content_Types].xml");
    EXPECT_NE(types.find(R"(<Override PartName="/customXml/itemOndrelConsultas.xml" ContentType="application/xml"/>)"),
              std::string::npos) << types;
    EXPECT_NE(types.find("/customXml/itemPropsOndrelConsultas.xml"), std::string::npos) << types;

    // An item already there is replaced where it stands; the content types are not touched.
    auto kept = package({{std::string(kConsultasItem), "old"}, {"[Content_Types].xml", "<Types></Types>"}});
    wb.consultas.push_back(ConsultaSalva{});
    ASSERT_TRUE(inject_consultas_part(kept, wb));
    EXPECT_NE(text(kept, std::string(kConsultasItem)).find("<consulta id=\"\""), std::string::npos);
    EXPECT_EQ(text(kept, "[Content_Types].xml").find("itemOndrelConsultas.xml\" ContentType=\"application/xml\""), std::string::npos);
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
