// The save passes that put kept parts back into the written package: parts and content types,
// relationships merged with renumbered ids, the external references rebuilt in the opened order,
// and the relinking of a sheet's kept comments, VML drawing, printer settings, drawing and tables.
#include "sheets/xml_postprocess/external_references.hpp"
#include "sheets/xml_postprocess/preserved_parts_pass.hpp"
#include "sheets/xml_postprocess/relink_preserved.hpp"

#include "core/fidelity.hpp"
#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using styles::testing::Entries;
using writer::PackageEntries;

constexpr std::string_view kRelsProlog = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view kRelsOpen = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string rel(std::string_view id, std::string_view kind, std::string_view target) {
    return fmt::format(R"(<Relationship Id="{}" Type="{}{}" Target="{}"/>)", id, kRel, kind, target);
}

std::string rels_part(const std::string& body) { return std::string(kRelsProlog) + std::string(kRelsOpen) + body + "</Relationships>"; }

using testing::package;
using testing::text;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

const std::string kRelinkSheet =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/><pageMargins/><pageSetup orientation="landscape"/></worksheet>)";

TEST(PreservedPartsPass, PartsAndContentTypes) {
    PackageEntries p = package({{"[Content_Types].xml", R"(<Types xmlns="urn:ct"><Override PartName="/xl/styles.xml" ContentType="s"/></Types>)"},
                                {"xl/theme/theme1.xml", "<library-theme/>"},
                                {"xl/styles.xml", "<library-styles/>"}});
    Workbook wb;
    wb.preserved_parts.parts = {{"xl/theme/theme1.xml", bytes("<kept-theme/>")},
                                {"xl/styles.xml", bytes("<kept-styles/>")},
                                {"xl/media/image1.png", bytes("PNG")}};
    wb.preserved_parts.content_types = {{"__default:png", "image/png"},
                                        {"__default:xml", "application/xml"},
                                        {"/xl/styles.xml", "other"},
                                        {"/xl/media/image1.png", "image/png"}};
    ASSERT_TRUE(inject_preserved_parts(p, wb));
    EXPECT_EQ(text(p, "xl/theme/theme1.xml"), "<kept-theme/>");
    EXPECT_EQ(text(p, "xl/styles.xml"), "<library-styles/>");
    EXPECT_EQ(p.names().back(), "xl/media/image1.png");
    EXPECT_EQ(text(p, "[Content_Types].xml"),
              R"(<Types xmlns="urn:ct"><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
              R"(<Override PartName="/xl/styles.xml" ContentType="s"/><Override PartName="/xl/media/image1.png" ContentType="image/png"/></Types>)");

    // Nothing kept: nothing touched.
    PackageEntries untouched = package({{"xl/a.xml", "<a/>"}});
    ASSERT_TRUE(inject_preserved_parts(untouched, Workbook{}));
    EXPECT_EQ(untouched.names(), std::vector<std::string>{"xl/a.xml"});

    PackageEntries bad = package({{"[Content_Types].xml", "\xff"}});
    const auto failed = inject_preserved_parts(bad, wb);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message().find("[Content_Types].xml"), std::string::npos);
}

TEST(PreservedPartsPass, RelationshipMerging) {
    const std::string written = rels_part(rel("rId1", "hyperlink", "http://x") + rel("rId2", "styles", "styles.xml") +
                                          rel("rId10", "theme", "theme/theme1.xml"));
    const struct {
        std::string what;
        std::vector<std::string> kept;
        std::string want;
        std::vector<RenamedRelationship> renamed;
    } cases[] = {
        {"a taken id is renumbered", {rel("rId2", "image", "../media/image3.png")},
         rels_part(rel("rId1", "hyperlink", "http://x") + rel("rId2", "styles", "styles.xml") + rel("rId10", "theme", "theme/theme1.xml") +
                   rel("rIdPreserved1", "image", "../media/image3.png")),
         {{"rId2", "rIdPreserved1"}}},
        {"a linked target is skipped", {rel("rId7", "styles", "styles.xml")}, written, {}},
        {"rId1 is not rId10", {rel("rId3", "vbaProject", "vbaProject.bin")},
         rels_part(rel("rId1", "hyperlink", "http://x") + rel("rId2", "styles", "styles.xml") + rel("rId10", "theme", "theme/theme1.xml") +
                   rel("rId3", "vbaProject", "vbaProject.bin")),
         {}},
        {"two kept with one id", {rel("rId5", "a", "a.bin"), rel("rId5", "b", "b.bin"), rel("rId6", "a", "a.bin")},
         rels_part(rel("rId1", "hyperlink", "http://x") + rel("rId2", "styles", "styles.xml") + rel("rId10", "theme", "theme/theme1.xml") +
                   rel("rId5", "a", "a.bin") + rel("rIdPreserved1", "b", "b.bin")),
         {{"rId5", "rIdPreserved1"}}},
    };
    for (const auto& c : cases) {
        PackageEntries p = package({{"xl/_rels/workbook.xml.rels", written}});
        EXPECT_EQ(merge_preserved_rels(p, "xl/_rels/workbook.xml.rels", c.kept), c.renamed) << c.what;
        EXPECT_EQ(text(p, "xl/_rels/workbook.xml.rels"), c.want) << c.what;
    }

    PackageEntries p = package({{"xl/broken.rels", "\xff"}});
    merge_preserved_rels(p, "xl/drawings/_rels/drawing1.xml.rels", std::vector<std::string>{rel("rId1", "image", "../media/a.png")});
    EXPECT_EQ(text(p, "xl/drawings/_rels/drawing1.xml.rels"), rels_part(rel("rId1", "image", "../media/a.png")));
    merge_preserved_rels(p, "xl/broken.rels", std::vector<std::string>{rel("rId1", "image", "../media/a.png")});
    EXPECT_EQ(text(p, "xl/broken.rels"), rels_part(rel("rId1", "image", "../media/a.png")));
    merge_preserved_rels(p, "xl/none.rels", {});
    EXPECT_FALSE(p.contains("xl/none.rels"));
}

// A kept block of the sheet that named the renumbered relationship follows it; the writer's own
// use of the id elsewhere in the sheet stays.
TEST(PreservedPartsPass, RenumberedIdsFollowIntoKeptBlocks) {
    PackageEntries p = package({{"xl/worksheets/sheet1.xml",
                                 R"(<worksheet><hyperlinks><hyperlink r:id="rId1"/></hyperlinks><extLst><ext><x:a r:id="rId1"/></ext></extLst></worksheet>)"},
                                {"xl/worksheets/_rels/sheet1.xml.rels", rels_part(rel("rId1", "hyperlink", "http://x"))}});
    Workbook wb;
    wb.preserved_parts.extra_relationships["xl/worksheets/_rels/sheet1.xml.rels"] = {rel("rId1", "customData", "../customData/a.bin")};
    wb.preserved_parts.parts["xl/customData/a.bin"] = bytes("x");
    ASSERT_TRUE(inject_preserved_parts(p, wb));
    EXPECT_EQ(text(p, "xl/worksheets/sheet1.xml"),
              R"(<worksheet><hyperlinks><hyperlink r:id="rId1"/></hyperlinks><extLst><ext><x:a r:id="rIdPreserved1"/></ext></extLst></worksheet>)");
}

TEST(ExternalReferences, RebuiltInTheOpenedOrder) {
    const std::string wb_rels = rels_part(rel("rId7", "externalLink", "externalLinks/externalLink2.xml") +
                                          rel("rIdPreserved1", "externalLink", "/xl/externalLinks/externalLink1.xml"));
    const struct {
        std::string what;
        std::string workbook_xml;
        std::vector<std::string> parts;
        std::string want;
        std::vector<std::string> warnings;
    } cases[] = {
        {"before definedNames",
         "<workbook><sheets/><externalReferences><externalReference r:id=\"old\"/></externalReferences><definedNames/></workbook>",
         {"xl/externalLinks/externalLink1.xml", "xl/externalLinks/externalLink2.xml"},
         R"(<workbook><sheets/><externalReferences><externalReference r:id="rIdPreserved1"/><externalReference r:id="rId7"/></externalReferences><definedNames/></workbook>)",
         {}},
        {"after the sheets, one without a relationship", "<workbook><sheets></sheets></workbook>",
         {"xl/externalLinks/externalLink2.xml", "xl/externalLinks/externalLink3.xml", "xl/externalLinks/externalLink1.xml"},
         R"(<workbook><sheets></sheets><externalReferences><externalReference r:id="rId7"/><externalReference r:id="rIdPreserved1"/></externalReferences></workbook>)",
         {"vinculo_externo_nao_indexado"}},
        {"none with a relationship", "<workbook><sheets/></workbook>", {"xl/externalLinks/externalLink9.xml"},
         "<workbook><sheets/></workbook>", {"vinculo_externo_nao_indexado"}},
    };
    for (const auto& c : cases) {
        PackageEntries p = package({{"xl/workbook.xml", c.workbook_xml}, {"xl/_rels/workbook.xml.rels", wb_rels}});
        Workbook wb;
        wb.preserved_parts.external_link_parts = c.parts;
        FidelityScope scope;
        ASSERT_TRUE(inject_external_references(p, wb));
        std::vector<std::string> kinds;
        for (const auto& w : scope.take_fidelity_report()) kinds.push_back(w.kind);
        EXPECT_EQ(text(p, "xl/workbook.xml"), c.want) << c.what;
        EXPECT_EQ(kinds, c.warnings) << c.what;
    }

    PackageEntries no_rels = package({{"xl/workbook.xml", "<workbook/>"}});
    Workbook wb;
    wb.preserved_parts.external_link_parts = {"xl/externalLinks/externalLink1.xml"};
    FidelityScope scope;
    ASSERT_TRUE(inject_external_references(no_rels, wb));
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_NE(report[0].detail.find("relationships do workbook ausentes"), std::string::npos);
    EXPECT_EQ(report[0].location, "xl/workbook.xml");
}

TEST(RelinkPreserved, SheetPartsLinkedAgain) {
    PackageEntries p = package({
        {"xl/worksheets/sheet1.xml", kRelinkSheet},
        {"xl/worksheets/_rels/sheet1.xml.rels", rels_part(rel("rId1", "hyperlink", "http://x"))},
        {"xl/comments7.xml", "<comments/>"},
        {"xl/drawings/vmlDrawing1.vml", "<xml/>"},
        {"xl/printerSettings/printerSettings1.bin", "BIN"},
        {"xl/drawings/drawing1.xml", "<wsDr/>"},
    });
    Workbook wb;
    wb.sheets.resize(1);
    wb.sheets[0].name = "Plan1";
    auto& kept = wb.preserved_parts;
    kept.sheet_comments_targets[0] = "../comments7.xml";
    kept.sheet_vml_targets[0] = "../drawings/vmlDrawing1.vml";
    kept.sheet_printer_settings_targets[0] = "../printerSettings/printerSettings1.bin";
    kept.sheet_drawing_targets[0] = "../drawings/drawing1.xml";
    kept.sheet_drawing_targets[1] = "../drawings/missing.xml";
    kept.parts["xl/drawings/_rels/drawing1.xml.rels"] = bytes(rels_part(rel("rId1", "chart", "../charts/chart1.xml")));
    FidelityScope scope;
    ASSERT_TRUE(relink_preserved_comments(p, wb));
    ASSERT_TRUE(relink_preserved_vml(p, wb));
    ASSERT_TRUE(relink_preserved_printer_settings(p, wb));
    ASSERT_TRUE(relink_preserved_drawings(p, wb));
    EXPECT_EQ(text(p, "xl/worksheets/_rels/sheet1.xml.rels"),
              rels_part(rel("rId1", "hyperlink", "http://x") + rel("rIdComments1", "comments", "../comments7.xml") +
                        rel("rIdVml1", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                        rel("rIdPrinterSettings1", "printerSettings", "../printerSettings/printerSettings1.bin") +
                        rel("rIdDrawing1", "drawing", "../drawings/drawing1.xml")));
    EXPECT_EQ(text(p, "xl/worksheets/sheet1.xml"),
              R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
              R"(<sheetData/><pageMargins/><pageSetup orientation="landscape" r:id="rIdPrinterSettings1"/><drawing r:id="rIdDrawing1"/><legacyDrawing r:id="rIdVml1"/></worksheet>)");
    std::vector<std::pair<std::string, std::optional<std::string>>> kinds;
    for (const auto& w : scope.take_fidelity_report()) kinds.emplace_back(w.kind, w.location);
    EXPECT_EQ(kinds, (std::vector<std::pair<std::string, std::optional<std::string>>>{
                         {"comentarios_nao_lidos_preservados", "Plan1"}, {"graficos_nao_lidos_preservados", "Plan1"}}));
}

// A relationship of that kind already in the part gives the sheet its id: never one that no
// relationship carries. A target whose part is missing is not linked at all.
TEST(RelinkPreserved, ExistingRelationshipsAndMissingParts) {
    PackageEntries p = package({
        {"xl/worksheets/sheet1.xml", kRelinkSheet},
        {"xl/worksheets/_rels/sheet1.xml.rels",
         rels_part(rel("rId4", "drawing", "../drawings/drawing1.xml") + rel("rId5", "vmlDrawing", "../drawings/vmlDrawing1.vml"))},
        {"xl/drawings/drawing1.xml", "<wsDr/>"},
        {"xl/drawings/vmlDrawing1.vml", "<xml/>"},
    });
    Workbook wb;
    wb.sheets.resize(1);
    wb.preserved_parts.sheet_drawing_targets[0] = "../drawings/drawing1.xml";
    wb.preserved_parts.sheet_vml_targets[0] = "../drawings/vmlDrawing1.vml";
    wb.preserved_parts.sheet_printer_settings_targets[0] = "../printerSettings/missing.bin";
    const std::string rels_before = text(p, "xl/worksheets/_rels/sheet1.xml.rels");
    ASSERT_TRUE(relink_preserved_vml(p, wb));
    ASSERT_TRUE(relink_preserved_printer_settings(p, wb));
    ASSERT_TRUE(relink_preserved_drawings(p, wb));
    EXPECT_EQ(text(p, "xl/worksheets/_rels/sheet1.xml.rels"), rels_before);
    const std::string sheet = text(p, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find(R"(<drawing r:id="rId4"/><legacyDrawing r:id="rId5"/>)"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find(R"(<pageSetup orientation="landscape"/>)"), std::string::npos) << sheet;
}

TEST(RelinkPreserved, TablesMergeWithTheSheetsOwnList) {
    PackageEntries p = package({
        {"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData/><tableParts count="1"><tablePart r:id="rId3"/></tableParts></worksheet>)"},
        {"xl/worksheets/_rels/sheet1.xml.rels",
         rels_part(rel("rId3", "table", "../tables/table5.xml") + rel("rId7", "table", "../tables/table2.xml"))},
        {"xl/worksheets/sheet2.xml", "\xff"},
    });
    Workbook wb;
    wb.sheets.resize(1);
    wb.preserved_parts.sheet_table_targets[0] = {"../tables/table1.xml", "../tables/table2.xml"};
    ASSERT_TRUE(relink_preserved_tables(p, wb));
    EXPECT_EQ(text(p, "xl/worksheets/sheet1.xml"),
              R"(<worksheet xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetData/>)"
              R"(<tableParts count="3"><tablePart r:id="rId3"/><tablePart r:id="rIdPresTable1"/><tablePart r:id="rId7"/></tableParts></worksheet>)");
    EXPECT_NE(text(p, "xl/worksheets/_rels/sheet1.xml.rels").find(rel("rIdPresTable1", "table", "../tables/table1.xml")),
              std::string::npos);

    wb.preserved_parts.sheet_table_targets = {{1, {"../tables/table3.xml"}}};
    const auto failed = relink_preserved_tables(p, wb);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message().find("xl/worksheets/sheet2.xml"), std::string::npos);
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
