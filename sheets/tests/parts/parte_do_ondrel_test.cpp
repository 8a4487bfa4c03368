// The own custom XML parts: the scaffolding written around an item, the finder's root test, and
// the removal at open of a copy kept under another name.
#include "sheets/parte_do_ondrel.hpp"

#include "core/time/clock.hpp"
#include "core/zip/package.hpp"
#include "core/zip/writer.hpp"
#include "sheets/writer/package_entries.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::sheets {
namespace {

using Entradas = std::vector<std::pair<std::string, std::string>>;

std::string pacote_de(const Entradas& entradas) {
    zip::Writer zip(time::system_clock());
    for (const auto& [nome, bytes] : entradas) EXPECT_TRUE(zip.add(nome, bytes)) << nome;
    return *zip.finish();
}

std::size_t ocorrencias(std::string_view texto, std::string_view trecho) {
    std::size_t n = 0;
    for (std::size_t at = texto.find(trecho); at != std::string_view::npos; at = texto.find(trecho, at + 1)) ++n;
    return n;
}

const std::string kNs(kQueriesPart.namespace_uri);

TEST(ParteDoOndrel, RootTest) {
    const std::pair<std::string, bool> casos[] = {
        {R"(<?xml version="1.0"?><!-- x --><ns0:ondrelConsultas xmlns:ns0=")" + kNs + R"("/>)", true},
        {"<ondrelConsultas xmlns=\"" + kNs + "\"><consulta/></ondrelConsultas>", true},
        {"<ondrelConsultas xmlns=\"https://outro/schemas/2026/consultas\"/>", false},
        {"<ondrelScenarios xmlns=\"" + kNs + "\"/>", false},
        {"<raiz><ondrelConsultas xmlns=\"" + kNs + "\"/></raiz>", false},  // only the first element counts
        {"<!--" + std::string(520, 'x') + "--><ondrelConsultas xmlns=\"" + kNs + "\"/>", false},
        {"sem marcação", false},
    };
    for (const auto& [cabeca, esperado] : casos) EXPECT_EQ(has_root_element(kQueriesPart, cabeca), esperado) << cabeca;
}

TEST(ParteDoOndrel, FinderLooksAtCustomItemsOnly) {
    const std::string raiz = "<ondrelConsultas xmlns=\"" + kNs + "\"/>";
    struct Caso {
        std::string nome;
        Entradas entradas;
        std::optional<std::string> esperado;
    };
    const Caso casos[] = {
        {"nome usual, conteúdo qualquer", {{"customXml/item1.xml", raiz}, {"customXml/itemOndrelConsultas.xml", "<x/>"}},
         "customXml/itemOndrelConsultas.xml"},
        {"outro nome", {{"customXml/itemProps3.xml", "<ds:datastoreItem/>"}, {"customXml/item3.xml", raiz}},
         "customXml/item3.xml"},
        {"fora de customXml ou em _rels", {{"customXml/_rels/item3.xml", raiz}, {"CustomXml/item3.xml", raiz}, {"xl/item3.xml", raiz}},
         std::nullopt},
    };
    for (const Caso& c : casos) {
        const std::string bytes = pacote_de(c.entradas);
        auto pacote = zip::Archive::open_view(bytes);
        ASSERT_TRUE(pacote.has_value());
        EXPECT_EQ(find_own_custom_xml_part(*pacote, kQueriesPart), c.esperado) << c.nome;
    }
}

TEST(ParteDoOndrel, ScaffoldingIsWrittenOnce) {
    for (const bool com_tipos : {true, false}) {
        Entradas entradas = {{"xl/_rels/workbook.xml.rels",
                              R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                              R"(<Relationship Id="rId1" Type="t" Target="worksheets/sheet1.xml"/></Relationships>)"}};
        if (com_tipos) {
            entradas.emplace_back("[Content_Types].xml",
                                  R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"></Types>)");
        }
        auto pacote = writer::PackageEntries::read(pacote_de(entradas));
        ASSERT_TRUE(pacote.has_value());
        ASSERT_TRUE(add_custom_xml_part(*pacote, kQueriesPart).has_value());
        ASSERT_TRUE(add_custom_xml_part(*pacote, kQueriesPart).has_value());

        const auto props = pacote->text("customXml/itemPropsOndrelConsultas.xml");
        ASSERT_TRUE(props && *props);
        EXPECT_NE((*props)->find(R"(ds:itemID="{0B2C6F1E-6A39-4C8E-9D3B-7E5A1C2F6669}")"), std::string::npos);
        EXPECT_NE((*props)->find(R"(<ds:schemaRef ds:uri=")" + kNs + "\"/>"), std::string::npos);
        const auto rels = pacote->text("customXml/_rels/itemOndrelConsultas.xml.rels");
        ASSERT_TRUE(rels && *rels);
        EXPECT_NE((*rels)->find(R"(Target="itemPropsOndrelConsultas.xml")"), std::string::npos);
        const auto livro = pacote->text("xl/_rels/workbook.xml.rels");
        ASSERT_TRUE(livro && *livro);
        EXPECT_EQ(ocorrencias(**livro, R"(Id="rIdOndrelConsultas")"), 1U) << **livro;
        EXPECT_EQ(ocorrencias(**livro, R"(Target="../customXml/itemOndrelConsultas.xml")"), 1U) << **livro;
        const auto tipos = pacote->text("[Content_Types].xml");
        ASSERT_TRUE(tipos.has_value());
        EXPECT_EQ(*tipos != nullptr, com_tipos);
        if (com_tipos) {
            EXPECT_EQ(ocorrencias(**tipos, R"(PartName="/customXml/itemPropsOndrelConsultas.xml")"), 1U) << **tipos;
        }
        const auto nomes = pacote->names();
        EXPECT_EQ(std::count(nomes.begin(), nomes.end(), "customXml/itemPropsOndrelConsultas.xml"), 1);
        EXPECT_FALSE(pacote->contains("customXml/itemOndrelConsultas.xml"));  // the item is the caller's
    }
}

Bytes bytes_de(std::string_view texto) { return Bytes(texto.begin(), texto.end()); }

TEST(ParteDoOndrel, CopyUnderAnotherNameIsDropped) {
    const std::string item = "<ondrelConsultas xmlns=\"" + kNs + "\"></ondrelConsultas>";
    const std::string item_rels = R"(<Relationships><Relationship Id="rId1" Type="x" Target="itemProps2.xml"/></Relationships>)";
    const std::string bytes = pacote_de({{"customXml/item2.xml", item},
                                         {"customXml/_rels/item2.xml.rels", item_rels},
                                         {"customXml/itemProps2.xml", "<ds:datastoreItem/>"},
                                         {"customXml/item1.xml", "<outra/>"}});
    const std::string ligacao = R"(<Relationship Id="rId9" Type="c" Target="../customXml/item2.xml"/>)";
    const std::string outra = R"(<Relationship Id="rId8" Type="c" Target="../customXml/item1.xml"/>)";
    PreservedParts guardadas;
    guardadas.parts = {{"customXml/item2.xml", bytes_de(item)},
                       {"customXml/_rels/item2.xml.rels", bytes_de(item_rels)},
                       {"customXml/itemProps2.xml", bytes_de("<ds:datastoreItem/>")},
                       {"customXml/item1.xml", bytes_de("<outra/>")}};
    guardadas.content_types = {{"/customXml/itemProps2.xml", "p"}, {"customXml/item2.xml", "x"}, {"/customXml/item1.xml", "x"}};
    guardadas.extra_relationships = {{"xl/_rels/workbook.xml.rels", {ligacao, outra}}};

    PreservedParts intactas = guardadas;
    reconcile_own_custom_part(intactas, bytes, kScenariosPart);  // no such part: nothing changes
    EXPECT_EQ(intactas, guardadas);

    reconcile_own_custom_part(guardadas, bytes, kQueriesPart);
    EXPECT_EQ(guardadas.parts.size(), 1U);
    EXPECT_TRUE(guardadas.parts.contains("customXml/item1.xml"));
    EXPECT_EQ(guardadas.content_types, (std::unordered_map<std::string, std::string>{{"/customXml/item1.xml", "x"}}));
    EXPECT_EQ(guardadas.extra_relationships.at("xl/_rels/workbook.xml.rels"), std::vector<std::string>{outra});
}

}  // namespace
}  // namespace ondrel::sheets
