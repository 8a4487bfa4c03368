#include "ooxml/core_properties_edit.hpp"

#include "core/time/clock.hpp"
#include "ooxml/tests/package_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::ooxml {
namespace {

using testing::entries_of;
using testing::entry;
using testing::make_package;

using testing::kCoreHead;
using testing::kCoreTail;

TEST(CorePropertiesEdit, ReplacesOrAddsElementsAsText) {
    struct Case {
        std::string what;
        std::string in;
        CorePropertiesEdit edit;
        std::string out;
    };
    const Case cases[] = {
        {"title replaced in place", "<dc:title>Velho</dc:title>\n  <dc:creator>Ana</dc:creator>", {.title = "Novo"},
         "<dc:title>Novo</dc:title>\n  <dc:creator>Ana</dc:creator>"},
        {"attributes go with the old element", "<dc:title xml:lang=\"pt\">Velho</dc:title>", {.title = "Novo"},
         "<dc:title>Novo</dc:title>"},
        {"another prefix", "<d:title xmlns:d=\"http://purl.org/dc/elements/1.1/\">Velho</d:title>", {.title = "Novo"},
         "<dc:title>Novo</dc:title>"},
        {"empty-element subject", "<dc:subject/>", {.subject = "Vendas"}, "<dc:subject>Vendas</dc:subject>"},
        {"empty description", "<dc:description>x</dc:description>", {.description = ""}, "<dc:description></dc:description>"},
        {"missing elements added in order", "<dc:title>T</dc:title>", {.creator = "Ana", .keywords = "k"},
         "<dc:title>T</dc:title><dc:creator>Ana</dc:creator><cp:keywords>k</cp:keywords>"},
        {"escaping", "", {.title = "a<b & \"c\" 'd'\x01\nz"}, "<dc:title>a&lt;b &amp; &quot;c&quot; &apos;d&apos;\nz</dc:title>"},
        {"longer local name does not match", "<dc:titleExtra>x</dc:titleExtra>", {.title = "T"},
         "<dc:titleExtra>x</dc:titleExtra><dc:title>T</dc:title>"},
        {"end tag with a space is not found", "<dc:title>x</dc:title >", {.title = "T"},
         "<dc:title>x</dc:title ><dc:title>T</dc:title>"},
        {"tags inside comments, CDATA and instructions are not elements",
         "<!-- <dc:title> --><?pi <dc:title>?><![CDATA[<dc:title>]]><dc:title>x</dc:title>", {.title = "T"},
         "<!-- <dc:title> --><?pi <dc:title>?><![CDATA[<dc:title>]]><dc:title>T</dc:title>"},
        {"a root end tag inside a comment is not the root", "<!-- </cp:coreProperties> -->", {.creator = "Ana"},
         "<!-- </cp:coreProperties> --><dc:creator>Ana</dc:creator>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto out = set_core_properties_xml(kCoreHead + c.in + kCoreTail, c.edit);
        ASSERT_TRUE(out.has_value()) << out.error().message();
        EXPECT_EQ(*out, kCoreHead + c.out + kCoreTail);
    }
}

// Writers such as openpyxl bind dc and dcterms on each element, not on the root.
TEST(CorePropertiesEdit, BindsPrefixesTheRootDoesNotDeclare) {
    const std::string part =
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\">"
        "<dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\">Velho</dc:title></cp:coreProperties>";
    EXPECT_EQ(set_core_properties_xml(part, {.title = "Novo", .keywords = "k", .description = "d"}).value(),
              "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\">"
              "<dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\">Novo</dc:title><cp:keywords>k</cp:keywords>"
              "<dc:description xmlns:dc=\"http://purl.org/dc/elements/1.1/\">d</dc:description></cp:coreProperties>");
    const std::string default_namespace =
        "<coreProperties xmlns=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc='http://purl.org/dc/elements/1.1/'></coreProperties>";
    EXPECT_EQ(set_core_properties_xml(default_namespace, {.creator = "Ana", .keywords = "k"}).value(),
              "<coreProperties xmlns=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
              "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:creator>Ana</dc:creator>"
              "<cp:keywords xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\">k</cp:keywords>"
              "</coreProperties>");
}

TEST(CorePropertiesEdit, RefusesPartsItCannotEdit) {
    const std::string no_root = "<x:other><dc:title>x</dc:title></x:other>";
    auto missing_root = set_core_properties_xml(no_root, {.creator = "Ana"});
    ASSERT_FALSE(missing_root.has_value());
    EXPECT_EQ(missing_root.error().message(), "falha ao parsear core.xml: core.xml sem elemento raiz coreProperties");
    EXPECT_EQ(set_core_properties_xml(no_root, {.title = "T"}).value(),
              "<x:other><dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\">T</dc:title></x:other>");

    auto not_utf8 = set_core_properties_xml(kCoreHead + "<dc:title>caf\xff</dc:title>" + kCoreTail, {.title = "T"});
    ASSERT_FALSE(not_utf8.has_value());
    EXPECT_EQ(not_utf8.error().message(),
              "falha ao parsear core.xml: core.xml não é UTF-8: sequência inválida no byte " +
                  std::to_string(kCoreHead.size() + 13));

    EXPECT_EQ(set_core_properties_xml("\xff not even XML", {}).value(), "\xff not even XML");
    EXPECT_EQ(write_core_properties("not a zip", {}).value(), "not a zip");
}

TEST(CorePropertiesEdit, WritesIntoThePackage) {
    time::ManualClock clock(time::UtcTime{1'700'000'000, 0});
    auto entries = testing::minimal_docx();
    entries.emplace_back("docProps/core.xml", kCoreHead + "<dc:title>Velho</dc:title>" + kCoreTail);
    auto edited = write_core_properties(make_package(entries), {.title = "Novo"}, clock);
    ASSERT_TRUE(edited.has_value()) << edited.error().message();
    EXPECT_EQ(*entry(entries_of(*edited), "docProps/core.xml"), kCoreHead + "<dc:title>Novo</dc:title>" + kCoreTail);

    // A package without the part gets it, reachable from the package root.
    auto created = write_core_properties(make_package(testing::minimal_docx()), {.title = "T", .creator = "Ana"}, clock);
    ASSERT_TRUE(created.has_value()) << created.error().message();
    const auto out = entries_of(*created);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out.back().first, "docProps/core.xml");
    EXPECT_EQ(out.back().second, kCoreHead + "<dc:title>T</dc:title><dc:creator>Ana</dc:creator>" + kCoreTail);
    EXPECT_NE(entry(out, "_rels/.rels")->find("Target=\"docProps/core.xml\""), std::string::npos);
    EXPECT_NE(entry(out, "[Content_Types].xml")->find("PartName=\"/docProps/core.xml\""), std::string::npos);
}

}  // namespace
}  // namespace ondrel::ooxml
