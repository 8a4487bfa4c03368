#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/fidelity.hpp"
#include "core/zip/archive.hpp"
#include "docs/api/write_docx.hpp"
#include "docs/caches/document_caches.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/preservation/preserved_entries.hpp"
#include "package_lint.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::preservation {
namespace preserved_entries_test {

using namespace wml::testing;

constexpr std::string_view kTypesHead =
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";

std::map<std::string, std::string> entries_of(std::string_view package_bytes) {
    std::map<std::string, std::string> out;
    auto archive = zip::Archive::open_view(package_bytes);
    if (!archive) return out;
    for (const zip::Entry& entry : archive->entries()) out[entry.name] = read_docx_entry(*archive, entry.name).value();
    return out;
}

std::vector<std::string> names_of(const caches::PreservedEntries& entries) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : entries) out.push_back(name);
    return out;
}

TEST(PreservedEntries, HeaderFooterPartNames) {
    const std::vector<std::pair<std::string_view, bool>> cases = {
        {"word/header.xml", true},           {"word/header1.xml", true},          {"word/footer12.xml", true},
        {"word/_rels/footer12.xml.rels", true}, {"word/_rels/header.xml.rels", true}, {"word/header1a.xml", false},
        {"word/headerX.xml", false},         {"word/Header1.xml", false},         {"word/footer1.xml.rels", false},
        {"word/_rels/header1.xml", false},   {"word/header", false},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(is_header_footer_part(name), expected) << name;
}

TEST(PreservedEntries, ExtractionKeepsWhatTheModelCannotHold) {
    const std::string source = package(
        "<w:p/>", relationship("rId5", "image", "media/body.png"),
        {{"Word/Theme/theme1.xml", "<a:theme/>"},
         {"customXml/item1.xml", "<dados/>"},
         {"word/embeddings/oleObject1.bin", "OLE"},
         {"word/settings.xml", "<w:settings/>"},
         {"word/styles.xml", "<w:styles/>"},
         {"word/header1.xml", "<w:hdr/>"},
         {"word/header1a.xml", "<w:hdr/>"},
         {"word/_rels/header1.xml.rels", relationships(relationship("rId1", "image", "media/logo.png"))},
         {"word/media/logo.png", "LOGO"},
         {"word/media/body.png", "BODY"},
         {"_xmlsignatures/sig1.xml", "<Signature/>"}});
    auto extracted = extract_preserved_entries(source);
    ASSERT_TRUE(extracted.has_value());
    const std::vector<std::string> expected = {
        "Word/Theme/theme1.xml",  "[Content_Types].xml", "_rels/.rels",       "_xmlsignatures/sig1.xml",
        "customXml/item1.xml",    "word/_rels/document.xml.rels", "word/_rels/header1.xml.rels",
        "word/embeddings/oleObject1.bin", "word/header1.xml", "word/media/logo.png", "word/settings.xml"};
    EXPECT_EQ(names_of(*extracted), expected);
    EXPECT_EQ(extracted->at("word/media/logo.png"), "LOGO");
    EXPECT_FALSE(extract_preserved_entries("isto não é um zip").has_value());
}

// Fonts stay only with a table that reaches them; without that knowledge an embedding table and
// every font part go, and a table that embeds nothing stays without its relationships.
TEST(PreservedEntries, EmbeddedFontRule) {
    struct Case {
        std::string name;
        std::string table;
        bool table_kept;
    };
    const std::vector<Case> cases = {
        {"sem embed", "<w:fonts><w:font w:name=\"Arial\"/></w:fonts>", true},
        {"com embed", "<w:fonts><w:font w:name=\"X\"><w:embedRegular r:id=\"rId1\"/></w:font></w:fonts>", false},
    };
    for (const Case& c : cases) {
        const std::string source = package("<w:p/>", "",
                                           {{"word/fontTable.xml", c.table},
                                            {"word/_rels/fontTable.xml.rels", relationships(relationship("rId1", "font", "fonts/font1.odttf"))},
                                            {"word/fonts/font1.odttf", "FONT"}});
        auto extracted = extract_preserved_entries(source).value();
        EXPECT_EQ(extracted.contains("word/fontTable.xml"), c.table_kept) << c.name;
        EXPECT_FALSE(extracted.contains("word/_rels/fontTable.xml.rels")) << c.name;
        EXPECT_FALSE(extracted.contains("word/fonts/font1.odttf")) << c.name;
    }
    // Without a table no font part is kept.
    auto bare = extract_preserved_entries(package("<w:p/>", "", {{"word/fonts/a.odttf", "F"}})).value();
    EXPECT_FALSE(bare.contains("word/fonts/a.odttf"));
}

std::string writer_package() {
    return zip_of({{"[Content_Types].xml", std::string(kTypesHead) +
                                               "<Override PartName=\"/word/document.xml\" ContentType=\"doc\"/></Types>"},
                   {"_rels/.rels", relationships(relationship("rId1", "officeDocument", "word/document.xml"))},
                   {"word/document.xml", document_xml("<w:p r:id=\"rId1\"><w:r><w:drawing r:embed=\"rId1\"/></w:r></w:p>")},
                   {"word/_rels/document.xml.rels", relationships(relationship("rId1", "styles", "styles.xml"))},
                   {"word/styles.xml", "<w:styles/>"},
                   {"DocProps/App.xml", "<writer-app/>"},
                   {"word/_rels/header1.xml.rels", relationships("")},
                   {"word/_rels/footer1.xml.rels", relationships(relationship("rIdF", "image", "media/f.png"))},
                   {"word/theme/theme1.xml", "<writer-theme/>"}});
}

TEST(MergePreserved, PreservedVersionsAndAdditions) {
    const caches::PreservedEntries preserved = {
        {"docProps/app.xml", "<opened-app/>"},
        {"docProps/custom.xml", "<opened-custom/>"},
        {"word/_rels/header1.xml.rels", relationships(relationship("rIdLogo", "image", "media/logo.png"))},
        {"word/_rels/footer1.xml.rels", relationships("")},
        {"Word/Theme/Theme1.xml", "<opened-theme/>"},
        {"word/_rels/document.xml.rels", relationships(relationship("rId9", "styles", "styles.xml"))},
        {"_rels/.rels", relationships("")},
    };
    auto merged = merge_preserved(writer_package(), preserved);
    ASSERT_TRUE(merged.has_value()) << merged.error();
    const auto entries = entries_of(*merged);
    EXPECT_EQ(entries.at("DocProps/App.xml"), "<opened-app/>");
    EXPECT_EQ(entries.at("docProps/custom.xml"), "<opened-custom/>");
    EXPECT_EQ(entries.at("word/_rels/header1.xml.rels"), preserved.at("word/_rels/header1.xml.rels"));
    EXPECT_NE(entries.at("word/_rels/footer1.xml.rels"), preserved.at("word/_rels/footer1.xml.rels"));
    EXPECT_EQ(entries.at("word/theme/theme1.xml"), "<writer-theme/>");
    EXPECT_FALSE(entries.contains("Word/Theme/Theme1.xml"));
    EXPECT_EQ(entries.at("word/_rels/document.xml.rels"), relationships(relationship("rId1", "styles", "styles.xml")));
    EXPECT_EQ(entries.at("_rels/.rels"), relationships(relationship("rId1", "officeDocument", "word/document.xml")));
}

TEST(MergePreserved, SignatureIsDroppedWithAWarning) {
    const caches::PreservedEntries preserved = {{"_xmlsignatures/sig1.xml", "<Signature/>"},
                                                {"_xmlsignatures/origin.sigs", ""}};
    FidelityScope scope;
    auto merged = merge_preserved(writer_package(), preserved);
    ASSERT_TRUE(merged.has_value());
    for (const auto& [name, bytes] : entries_of(*merged)) EXPECT_FALSE(name.starts_with("_xmlsignatures/")) << name;
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].kind, "assinatura_digital_removida");
}

// The writer's document relationships are the produced ones; the opened package reached
// customXml/item1.xml under rId1, which the produced text may or may not hold.
struct RelinkCase {
    std::string name;
    std::string produced_rel;       // the writer's relationship holding rId1, or none
    std::string expected_id;        // the Id the re-created relationship gets
    bool citations_renamed;
};

TEST(RelinkPreservedParts, LostEdgeComesBack) {
    const std::vector<RelinkCase> cases = {
        {"id livre", relationship("rId2", "styles", "styles.xml"), "rId1", false},
        {"id de estilos", relationship("rId1", "styles", "styles.xml"), "rIdPreserved1", true},
        {"id de imagem", relationship("rId1", "image", "media/a.png"), "rIdPreserved1", false},
    };
    const std::string cites = "<w:p r:id=\"rId1\"><w:r><w:drawing r:embed=\"rId1\"/></w:r></w:p>";
    for (const RelinkCase& c : cases) {
        NamedTexts entries = {{"[Content_Types].xml", std::string(kTypesHead) + "</Types>"},
                              {"word/document.xml", cites},
                              {"word/_rels/document.xml.rels", relationships(c.produced_rel)},
                              {"customXml/item1.xml", "<dados/>"}};
        const caches::PreservedEntries preserved = {{"customXml/item1.xml", "<dados/>"}};
        const NamedTexts opened = {
            {"word/_rels/document.xml.rels", relationships(relationship("rId1", "customXml", "../customXml/item1.xml"))}};
        const std::string types = std::string(kTypesHead) +
                                  "<Default Extension=\"XML\" ContentType=\"application/xml\"/></Types>";
        ASSERT_TRUE(relink_preserved_parts(entries, preserved, opened, types)) << c.name;
        EXPECT_NE(entries[2].second.find("<Relationship Id=\"" + c.expected_id + "\" Type=\"" + std::string(kRelType) +
                                         "customXml\" Target=\"../customXml/item1.xml\"/></Relationships>"),
                  std::string::npos)
            << c.name << ": " << entries[2].second;
        const bool renamed = entries[1].second.find("r:embed=\"rIdPreserved1\"") != std::string::npos &&
                             entries[1].second.find("r:id=\"rIdPreserved1\"") != std::string::npos;
        EXPECT_EQ(renamed, c.citations_renamed) << c.name;
        EXPECT_NE(entries[0].second.find("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"), std::string::npos)
            << c.name << ": " << entries[0].second;
    }
}

TEST(RelinkPreservedParts, ReachedPartsAndOverrides) {
    // Reached through another preserved part's relationships: no new edge; the Override of the
    // opened package is copied even though the produced text has a Default for the extension.
    NamedTexts entries = {
        {"[Content_Types].xml", std::string(kTypesHead) + "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"word/_rels/document.xml.rels", relationships("")},
        {"word/charts/chart1.xml", "<c/>"},
        {"word/charts/_rels/chart1.xml.rels", relationships(relationship("rId1", "package", "../embeddings/a.xlsx"))},
        {"word/embeddings/a.xlsx", "XLSX"}};
    const caches::PreservedEntries preserved = {{"word/embeddings/a.xlsx", "XLSX"}};
    const std::string types = std::string(kTypesHead) +
                              "<Override PartName=\"/word/embeddings/a.xlsx\" ContentType=\"application/x-planilha\"/></Types>";
    const NamedTexts before = entries;
    ASSERT_TRUE(relink_preserved_parts(entries, preserved, {}, types));
    EXPECT_EQ(entries[1].second, before[1].second);
    EXPECT_NE(entries[0].second.find("PartName=\"/word/embeddings/a.xlsx\" ContentType=\"application/x-planilha\""),
              std::string::npos);
    // A second run finds everything declared and changes nothing.
    EXPECT_FALSE(relink_preserved_parts(entries, preserved, {}, types));
}

TEST(RelinkPreservedParts, RelationshipInsertion) {
    EXPECT_EQ(insert_relationship_xml("<Relationships xmlns=\"x\"/>", "<R/>"), "<Relationships xmlns=\"x\"><R/></Relationships>");
    EXPECT_EQ(insert_relationship_xml("<Relationships><A/></Relationships>", "<R/>"), "<Relationships><A/><R/></Relationships>");
    EXPECT_EQ(insert_relationship_xml("<Outra/>", "<R/>"), std::nullopt);
}

TEST(MergeNumbering, DefinitionsOfTheOpenedFileWin) {
    const std::string ns = "xmlns:w=\"W\"";
    struct Case {
        std::string name, current, opened, expected;
    };
    const std::string current =
        "<?xml version=\"1.0\"?><w:numbering " + ns + " mc:Ignorable=\"w14\"><w:abstractNum w:abstractNumId=\"0\">novo0"
        "</w:abstractNum><w:abstractNum w:abstractNumId=\"7\">novo7</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId "
        "w:val=\"0\"/></w:num><w:num w:numId=\"3\"/></w:numbering>";
    const std::vector<Case> cases = {
        {"sem raiz", "<outra/>", "<w:numbering><w:num w:numId=\"1\">x</w:num></w:numbering>", "<outra/>"},
        {"original sem definições", current, "<w:numbering xmlns:x=\"X\"></w:numbering>", current},
        {"original vence por id", current,
         "<w:numbering " + ns + " xmlns:w15=\"W15\" mc:Ignorable=\"w14 w15\"><w:numPicBullet w:numPicBulletId=\"0\">pic"
         "</w:numPicBullet><w:abstractNum w:abstractNumId=\"0\">velho0</w:abstractNum><w:num w:numId=\"1\">velho1</w:num>"
         "<w:numIdMacAtCleanup w:val=\"2\"/></w:numbering>",
         "<?xml version=\"1.0\"?><w:numbering xmlns:w=\"W\" mc:Ignorable=\"w14 w15\" xmlns:w15=\"W15\"><w:numPicBullet "
         "w:numPicBulletId=\"0\">pic</w:numPicBullet><w:abstractNum w:abstractNumId=\"0\">velho0</w:abstractNum>"
         "<w:abstractNum w:abstractNumId=\"7\">novo7</w:abstractNum><w:num w:numId=\"1\">velho1</w:num>"
         "<w:numIdMacAtCleanup w:val=\"2\"/></w:numbering>"},
    };
    for (const Case& c : cases) EXPECT_EQ(merge_numbering_xml(c.current, c.opened), c.expected) << c.name;
}

TEST(MergeNumbering, PackageStage) {
    const std::string package_bytes =
        zip_of({{"word/numbering.xml", "<w:numbering><w:num w:numId=\"1\">novo</w:num></w:numbering>"}, {"word/x.xml", "x"}});
    auto merged = merge_numbering(package_bytes, "<w:numbering><w:num w:numId=\"1\">velho</w:num></w:numbering>");
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(entries_of(*merged).at("word/numbering.xml"), "<w:numbering><w:num w:numId=\"1\">velho</w:num></w:numbering>");
    EXPECT_EQ(entries_of(*merged).at("word/x.xml"), "x");
    const std::string broken = zip_of({{"word/numbering.xml", "<w:numbering>\xff</w:numbering>"}});
    EXPECT_FALSE(merge_numbering(broken, "<w:numbering/>").has_value());
}

TEST(SettingsMerge, OpenedSettingsReplaceTheWriters) {
    const std::string with = zip_of({{"word/settings.xml", "<writer/>"}, {"word/x.xml", "x"}});
    const auto replaced = entries_of(reinject_preserved_settings(with, "<opened/>").value());
    EXPECT_EQ(replaced.at("word/settings.xml"), "<opened/>");
    EXPECT_EQ(replaced.at("word/x.xml"), "x");
    EXPECT_EQ(entries_of(reinject_preserved_settings(with, "").value()).at("word/settings.xml"), "");
    const std::string without = zip_of({{"Word/Settings.xml", "<writer/>"}});
    EXPECT_EQ(reinject_preserved_settings(without, "<opened/>").value(), without);
}

Document one_paragraph() {
    Document document;
    Paragraph paragraph;
    paragraph.runs.push_back(Run{.text = "texto"});
    document.blocks.push_back(Block{paragraph});
    return document;
}

// A save of a document opened from a path gets that open's entries back, linked and typed; a
// path nobody opened in this process gets nothing from an earlier file at that path.
TEST(SavePipelinePreserved, OpenedEntriesComeBackLinked) {
    caches::clear_document_caches();
    const std::string path = "/tmp/relatorio-preservado.docx";
    caches::PreservedEntries preserved = {
        {"customXml/item1.xml", "<dados/>"},
        {"word/embeddings/oleObject1.bin", "OLE"},
        {"word/settings.xml", "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                              "<w:zoom w:percent=\"140\"/></w:settings>"},
        {"[Content_Types].xml", std::string(kTypesHead) +
                                    "<Default Extension=\"bin\" ContentType=\"application/vnd.openxmlformats-"
                                    "officedocument.oleObject\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"word/_rels/document.xml.rels",
         relationships(relationship("rId90", "customXml", "../customXml/item1.xml") +
                       relationship("rId91", "oleObject", "embeddings/oleObject1.bin"))},
    };
    caches::insert_preserved(caches::document_key(path), preserved, "hash");
    auto saved = api::write_docx(one_paragraph(), path, nullptr);
    ASSERT_TRUE(saved.has_value());
    const auto entries = entries_of(*saved);
    EXPECT_EQ(entries.at("customXml/item1.xml"), "<dados/>");
    EXPECT_EQ(entries.at("word/embeddings/oleObject1.bin"), "OLE");
    EXPECT_EQ(entries.at("word/settings.xml"), preserved.at("word/settings.xml"));
    const std::string& rels = entries.at("word/_rels/document.xml.rels");
    EXPECT_NE(rels.find("Target=\"../customXml/item1.xml\""), std::string::npos) << rels;
    EXPECT_NE(rels.find("Target=\"embeddings/oleObject1.bin\""), std::string::npos) << rels;
    EXPECT_NE(entries.at("[Content_Types].xml").find("Extension=\"bin\""), std::string::npos);
    EXPECT_EQ(testing::lint_package(*saved), std::vector<std::string>{});

    auto fresh = api::write_docx(one_paragraph(), "/tmp/outro-caminho.docx", nullptr);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_FALSE(entries_of(*fresh).contains("customXml/item1.xml"));
    caches::clear_document_caches();
}

}  // namespace preserved_entries_test
}  // namespace ondrel::docs::preservation
