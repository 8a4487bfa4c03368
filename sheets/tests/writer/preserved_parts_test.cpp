// The collection at open of what the model does not own: which part names are kept, rebuilt or
// reported lost, the styles rule, drawings kept whole or as loose anchors, unread comments and
// tables, content types, relationships keyed by the writer's sheet names, the order of external
// links, and a damaged part that costs only itself.
#include "sheets/writer/preserved_parts.hpp"

#include "core/fidelity.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace ondrel::sheets::writer {
namespace {

using styles::testing::Entries;
using styles::testing::make_package;

constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string rel(std::string_view id, std::string_view kind, std::string_view target, bool external = false) {
    return std::string(R"(<Relationship Id=")") + std::string(id) + R"(" Type=")" + std::string(kRel) + std::string(kind) +
           R"(" Target=")" + std::string(target) + (external ? R"(" TargetMode="External"/>)" : R"("/>)");
}

std::string rels(const std::vector<std::string>& elements) {
    std::string out = R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const auto& e : elements) out += e;
    return out + "</Relationships>";
}

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A workbook of `sheets` sheets whose parts are xl/worksheets/sheet{n}.xml, with `extra` entries.
Entries workbook(std::size_t sheets, Entries extra, std::string workbook_tail = "") {
    std::vector<std::string> ids;
    std::vector<styles::testing::Rel> wb_rels;
    Entries out;
    for (std::size_t i = 0; i < sheets; ++i) {
        ids.push_back("rId" + std::to_string(i + 1));
        wb_rels.push_back({ids.back(), "worksheets/sheet" + std::to_string(i + 1) + ".xml"});
        out.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", "<worksheet/>");
    }
    std::string wb = styles::testing::workbook_xml(ids);
    wb.insert(wb.rfind("</workbook>"), workbook_tail);
    out.emplace_back("xl/workbook.xml", wb);
    out.emplace_back("xl/_rels/workbook.xml.rels", styles::testing::workbook_rels(wb_rels));
    for (auto& e : extra) out.push_back(std::move(e));
    return out;
}

PreservedParts collect(const Entries& entries, std::vector<bool> comments = {}, std::vector<bool> tables = {},
                       const ModelChartCount& charts = no_model_charts) {
    auto got = collect_preserved_parts(make_package(entries), comments, tables, charts);
    EXPECT_TRUE(got) << (got ? "" : got.error().debug_text());
    return got ? std::move(*got) : PreservedParts{};
}

TEST(PreservedParts, NameRules) {
    const struct {
        std::string_view name;
        PartSlot slot;
    } cases[] = {
        {"docProps/core.xml", PartSlot::core_properties},
        {"xl/styles.xml", PartSlot::styles},
        {"xl/worksheets/_rels/sheet1.xml.rels", PartSlot::sheet_rels},
        {"xl/worksheets/_rels/Plan1.xml.rels", PartSlot::sheet_rels},
        {"xl/comments0.xml", PartSlot::comments},
        {"xl/comments123.xml", PartSlot::comments},
        {"xl/comments.xml", PartSlot::rebuilt},
        {"xl/comments1a.xml", PartSlot::rebuilt},
        {"xl/tables/table1.xml", PartSlot::tables},
        {"xl/tables/_rels/table1.xml.rels", PartSlot::tables},
        {"xl/tables/_rels/table1.rels", PartSlot::rebuilt},
        {"xl/tables/sub/table1.xml", PartSlot::rebuilt},
        {"xl/charts/chart1.xml", PartSlot::charts},
        {"xl/charts/_rels/chart1.rels", PartSlot::charts},
        {"xl/charts/sub/chart1.xml", PartSlot::rebuilt},
        {"xl/drawings/drawing1.xml", PartSlot::drawings},
        {"xl/drawings/_rels/drawing1.xml.rels", PartSlot::drawing_rels},
        {"xl/drawings/_rels/vmlDrawing1.vml.rels", PartSlot::drawing_rels},
        {"xl/drawings/vmlDrawing1.vml", PartSlot::kept},
        {"xl/drawings/commentsDrawing1.vml", PartSlot::kept},
        {"xl/drawings/vmlDrawing1.VML", PartSlot::rebuilt},
        {"xl/media/image1.png", PartSlot::kept},
        {"XL/media/a.png", PartSlot::left_out},
        {"/xl/media/a.png", PartSlot::left_out},
        {"xl/theme/theme1.xml", PartSlot::kept},
        {"xl/vbaProject.bin", PartSlot::kept},
        {"xl/_rels/vbaProject.bin.rels", PartSlot::kept},
        {"customXml/item1.xml", PartSlot::kept},
        {"customXml/itemProps1.xml", PartSlot::kept},
        {"customXml/_rels/item1.xml.rels", PartSlot::kept},
        {"customXml/itemOndrelScenarios.xml", PartSlot::rebuilt},
        {"customXml/itemOndrelConsultas.xml", PartSlot::rebuilt},
        {"customXml/itemPropsOndrelScenarios.xml", PartSlot::rebuilt},
        {"customXml/_rels/itemOndrelConsultas.xml.rels", PartSlot::rebuilt},
        {"xl/threadedComments/threadedComment1.xml", PartSlot::kept},
        {"xl/persons/person.xml", PartSlot::kept},
        {"docProps/custom.xml", PartSlot::kept},
        {"xl/worksheets/sheet1.xml", PartSlot::rebuilt},
        {"xl/sharedStrings.xml", PartSlot::rebuilt},
        {"xl/calcChain.xml", PartSlot::rebuilt},
        {"docProps/app.xml", PartSlot::rebuilt},
        {"xl/pivotTables/pivotTable1.xml", PartSlot::rebuilt},
        {"xl/chartsheets/sheet1.xml", PartSlot::left_out},
        {"xl/dialogsheets/sheet1.xml", PartSlot::left_out},
        {"xl/xmlMaps.xml", PartSlot::left_out},
        {"xl/webextensions/webextension1.xml", PartSlot::left_out},
        {"docProps/thumbnail.jpeg", PartSlot::left_out},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_part_name(c.name), c.slot) << c.name;
}

TEST(PreservedParts, StylesKeptOnlyWithACatalogueOfTheirOwn) {
    constexpr std::string_view kDefault =
        R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)";
    const std::string own = R"(<cellStyles count="2"><cellStyle name="Normal" xfId="0" builtinId="0"/><cellStyle name="Bom" xfId="1"/></cellStyles>)";
    const std::string spaced = R"(<cellStyles count="1"> <cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)";
    const struct {
        std::string text;
        bool kept;
    } cases[] = {
        {"<cellStyleXfs/>" + std::string(kDefault), false},
        {"<cellStyleXfs/>" + own, true},
        {"<cellStyleXfs/>" + spaced, true},
        {own, false},
        {"<cellStyleXfs/><cellStyles count=\"1\"><cellStyle name=\"X\"/>", false},
        {"<cellStyleXfs/>\xff" + own, false},
    };
    for (const auto& c : cases) {
        const auto kept = styles_to_keep(c.text);
        EXPECT_EQ(kept.has_value(), c.kept) << c.text;
        if (kept) {
            EXPECT_EQ(*kept, c.text);
        }
    }
}

TEST(PreservedParts, NothingToKeepGivesOnlyTheCoreProperties) {
    const auto got = collect(workbook(1, {{"docProps/core.xml", "<core/>"},
                                          {"xl/styles.xml", "<styleSheet/>"},
                                          {"[Content_Types].xml", R"(<Types><Default Extension="xml" ContentType="x"/></Types>)"},
                                          {"_rels/.rels", rels({rel("rId1", "officeDocument", "xl/workbook.xml")})}}));
    PreservedParts want;
    want.core_xml = bytes("<core/>");
    EXPECT_EQ(got, want);
}

TEST(PreservedParts, DrawingsOfPicturesAreKeptWholeAndLinkedFromTheirSheet) {
    const std::string drawing_rels =
        rels({rel("rId1", "image", "../media/image1.png"), rel("rId2", "chart", "../charts/chart1.xml")});
    const auto got = collect(workbook(2, {
        {"xl/worksheets/_rels/sheet2.xml.rels", rels({rel("rId1", "drawing", "../drawings/drawing1.xml")})},
        {"xl/drawings/drawing1.xml", "<xdr:wsDr><xdr:twoCellAnchor/></xdr:wsDr>"},
        {"xl/drawings/_rels/drawing1.xml.rels", drawing_rels},
        {"xl/charts/chart1.xml", "<c:chartSpace/>"},
        {"xl/charts/_rels/chart1.xml.rels", rels({rel("rId1", "chartStyle", "style1.xml"), rel("rId2", "chartColorStyle", "colors1.xml")})},
        {"xl/charts/style1.xml", "<style/>"},
        {"xl/charts/colors1.xml", "<colors/>"},
        {"xl/charts/chart9.xml", "<unlinked/>"},
        {"xl/media/image1.png", "PNG"},
    }));
    EXPECT_EQ(got.sheet_drawing_targets, (std::unordered_map<std::uint64_t, std::string>{{1, "../drawings/drawing1.xml"}}));
    for (const char* kept : {"xl/drawings/drawing1.xml", "xl/drawings/_rels/drawing1.xml.rels", "xl/charts/chart1.xml",
                             "xl/charts/_rels/chart1.xml.rels", "xl/charts/style1.xml", "xl/charts/colors1.xml",
                             "xl/media/image1.png"})
        EXPECT_TRUE(got.parts.contains(kept)) << kept;
    EXPECT_FALSE(got.parts.contains("xl/charts/chart9.xml"));
    EXPECT_TRUE(got.drawing_remnants.empty());
    // The drawing relationships are re-linked by the sheet map, not merged a second time.
    EXPECT_FALSE(got.extra_relationships.contains("xl/worksheets/_rels/sheet2.xml.rels"));
}

TEST(PreservedParts, ADrawingWithModelChartsKeepsItsOtherAnchorsAsARemnant) {
    const std::string drawing =
        R"(<xdr:wsDr xmlns:xdr="urn:xdr" xmlns:a="urn:a"><xdr:twoCellAnchor><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"/></xdr:twoCellAnchor>)"
        R"(<xdr:oneCellAnchor><xdr:pic r:embed="rId2"/></xdr:oneCellAnchor></xdr:wsDr>)";
    const std::string picture = R"(<xdr:oneCellAnchor><xdr:pic r:embed="rId2"/></xdr:oneCellAnchor>)";
    const auto got = collect(
        workbook(1, {{"[Content_Types].xml", R"(<Types><Override PartName="/xl/charts/style1.xml" ContentType="application/style"/></Types>)"},
                     {"xl/worksheets/_rels/sheet1.xml.rels", rels({rel("rId1", "drawing", "../drawings/drawing1.xml")})},
                     {"xl/drawings/drawing1.xml", drawing},
                     {"xl/drawings/_rels/drawing1.xml.rels",
                      rels({rel("rId1", "chart", "../charts/chart1.xml"), rel("rId2", "image", "../media/image1.png"),
                            rel("rId3", "hyperlink", "https://exemplo.com", true), rel("rId4", "image", "../media/sumida.png")})},
                     {"xl/charts/chart1.xml", "<c:chartSpace/>"},
                     {"xl/charts/_rels/chart1.xml.rels",
                      rels({rel("rId1", "chartStyle", "style1.xml"), rel("rId2", "chartStyle", "../charts/style1.xml")})},
                     {"xl/charts/style1.xml", "<style/>"},
                     {"xl/media/image1.png", "PNG"}}),
        {}, {}, [](const auto&, std::size_t, std::string_view) -> std::size_t { return 1; });
    ASSERT_TRUE(got.drawing_remnants.contains(0));
    const DrawingRemnant& remnant = got.drawing_remnants.at(0);
    EXPECT_EQ(remnant.root_attributes, (std::vector<std::pair<std::string, std::string>>{{"xmlns:xdr", "urn:xdr"}, {"xmlns:a", "urn:a"}}));
    EXPECT_EQ(remnant.anchors, (std::vector<std::optional<std::string>>{std::nullopt, picture}));
    EXPECT_EQ(remnant.relationships, (std::vector<std::string>{rel("rId2", "image", "../media/image1.png"),
                                                               rel("rId3", "hyperlink", "https://exemplo.com", true)}));
    // The drawing relationships part travelled with the media; the remnant replaces it.
    EXPECT_FALSE(got.parts.contains("xl/drawings/_rels/drawing1.xml.rels"));
    EXPECT_FALSE(got.parts.contains("xl/drawings/drawing1.xml"));
    EXPECT_TRUE(got.sheet_drawing_targets.empty());
    ASSERT_TRUE(got.chart_side_parts.contains("chart1"));
    const ChartSideParts& side = got.chart_side_parts.at("chart1");
    ASSERT_EQ(side.side_parts.size(), 1u);  // one file name listed twice
    EXPECT_EQ(side.side_parts[0], (ChartSidePart{"style1.xml", bytes("<style/>"), "application/style"}));
}

TEST(PreservedParts, CommentsAndTablesTheModelDidNotRead) {
    const Entries parts = workbook(
        2, {{"xl/worksheets/_rels/sheet1.xml.rels",
             rels({rel("rId1", "comments", "../comments1.xml"), rel("rId2", "table", "../tables/table1.xml"),
                   rel("rId3", "table", "../tables/table9.xml")})},
            {"xl/worksheets/_rels/sheet2.xml.rels", rels({rel("rId1", "comments", "../comments2.xml")})},
            {"xl/comments1.xml", "<comments/>"},
            {"xl/comments2.xml", "<comments/>"},
            {"xl/tables/table1.xml", "<table/>"},
            {"xl/tables/_rels/table1.xml.rels", rels({})}});
    const auto unread = collect(parts, {false, true}, {false});
    EXPECT_EQ(unread.sheet_comments_targets, (std::unordered_map<std::uint64_t, std::string>{{0, "../comments1.xml"}}));
    EXPECT_TRUE(unread.parts.contains("xl/comments1.xml"));
    EXPECT_FALSE(unread.parts.contains("xl/comments2.xml"));
    EXPECT_EQ(unread.sheet_table_targets,
              (std::unordered_map<std::uint64_t, std::vector<std::string>>{{0, {"../tables/table1.xml"}}}));
    EXPECT_TRUE(unread.parts.contains("xl/tables/_rels/table1.xml.rels"));

    const auto read = collect(parts, {true, true}, {true});
    EXPECT_TRUE(read.sheet_comments_targets.empty());
    EXPECT_TRUE(read.sheet_table_targets.empty());
    EXPECT_TRUE(read.parts.empty());
}

TEST(PreservedParts, ContentTypesRelationshipsAndExternalLinkOrder) {
    const std::string types =
        R"(<Types><Default Extension="png" ContentType="image/png"/><Default Extension="bin" ContentType="application/bin"/>)"
        R"(<Default Extension="JPEG" ContentType="image/jpeg"/>)"
        R"(<Override PartName="/xl/externalLinks/externalLink1.xml" ContentType="application/link"/></Types>)";
    Entries extra = {
        {"[Content_Types].xml", types},
        {"xl/media/Image1.PNG", "PNG"},
        {"xl/media/photo.jpeg", "JPG"},
        {"xl/printerSettings/printerSettings1.bin", "BIN"},
        {"xl/externalLinks/externalLink1.xml", "<externalLink/>"},
        {"xl/externalLinks/externalLink2.xml", "<externalLink/>"},
        {"_rels/.rels", rels({rel("rId1", "officeDocument", "xl/workbook.xml"), rel("rId2", "custom-properties", "docProps/custom.xml")})},
        {"docProps/custom.xml", "<Properties/>"},
        // The third sheet's part has a name of its own; its relationships are keyed as the writer names them.
        {"xl/worksheets/_rels/Plan3.xml.rels",
         rels({rel("rId1", "printerSettings", "../printerSettings/printerSettings1.bin"), rel("rId2", "threadedComment", "../threadedComments/t1.xml")})},
        {"xl/threadedComments/t1.xml", "<ThreadedComments/>"},
        {"xl/worksheets/Plan3.xml", "<worksheet/>"},
    };
    Entries entries = workbook(2, extra,
                               R"(<externalReferences><externalReference r:id="rId12"/><externalReference r:id="rId11"/>)"
                               R"(<externalReference r:id="rId99"/></externalReferences>)");
    // A third sheet at Plan3.xml, and the links.
    for (auto& [name, text] : entries) {
        if (name == "xl/workbook.xml") text.replace(text.find("</sheets>"), 0, R"(<sheet name="S3" sheetId="3" r:id="rId3"/>)");
        if (name == "xl/_rels/workbook.xml.rels") {
            text.replace(text.rfind("</Relationships>"), 0,
                         rel("rId3", "worksheet", "worksheets/Plan3.xml") + rel("rId11", "externalLink", "externalLinks/externalLink1.xml") +
                             rel("rId12", "externalLink", "/xl/externalLinks/externalLink2.xml") +
                             rel("rId13", "externalLink", "externalLinks/externalLink1.xml", true));
        }
    }
    const auto got = collect(entries);
    EXPECT_EQ(got.external_link_parts,
              (std::vector<std::string>{"xl/externalLinks/externalLink2.xml", "xl/externalLinks/externalLink1.xml"}));
    EXPECT_EQ(got.content_types, (std::unordered_map<std::string, std::string>{
                                     {"__default:png", "image/png"},
                                     {"__default:bin", "application/bin"},
                                     {"/xl/externalLinks/externalLink1.xml", "application/link"}}));
    EXPECT_EQ(got.sheet_printer_settings_targets,
              (std::unordered_map<std::uint64_t, std::string>{{2, "../printerSettings/printerSettings1.bin"}}));
    EXPECT_EQ(got.extra_relationships.at("xl/worksheets/_rels/sheet3.xml.rels"),
              (std::vector<std::string>{rel("rId2", "threadedComment", "../threadedComments/t1.xml")}));
    EXPECT_EQ(got.extra_relationships.at("xl/_rels/workbook.xml.rels"),
              (std::vector<std::string>{rel("rId11", "externalLink", "externalLinks/externalLink1.xml"),
                                        rel("rId12", "externalLink", "/xl/externalLinks/externalLink2.xml")}));
    EXPECT_EQ(got.extra_relationships.at("_rels/.rels"),
              (std::vector<std::string>{rel("rId2", "custom-properties", "docProps/custom.xml")}));
}

TEST(PreservedParts, SelfClosedExternalReferencesListNothing) {
    const auto got = collect(workbook(1, {{"xl/externalLinks/externalLink1.xml", "<externalLink/>"}}, "<externalReferences/>"));
    EXPECT_TRUE(got.parts.contains("xl/externalLinks/externalLink1.xml"));
    EXPECT_TRUE(got.external_link_parts.empty());
}

// A deferred part is inflated once, by whichever copy first asks, even when copies on several
// threads ask at the same time; until then it stands for its declared size.
TEST(PreservedParts, DeferredBytesLoadOnceForEveryCopy) {
    std::atomic<int> loads{0};
    const SharedBytes part = SharedBytes::deferred(
        [&] {
            ++loads;
            return Bytes(50'000, 9);
        },
        50'000);
    EXPECT_EQ(part.footprint(), 50'000u);
    std::vector<SharedBytes> copies(8, part);
    std::vector<const std::uint8_t*> seen(copies.size());
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < copies.size(); ++i) threads.emplace_back([&, i] { seen[i] = copies[i].data(); });
    }
    EXPECT_EQ(loads.load(), 1);
    EXPECT_TRUE(part.loaded());
    EXPECT_EQ(std::set<const std::uint8_t*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(part, Bytes(50'000, 9));
    EXPECT_EQ(loads.load(), 1);
}

// A damaged picture costs only itself, with a fidelity warning; a part nothing keeps is named.
// Kept parts stay compressed until first used, so a damage that only inflating finds (a wrong
// CRC) is reported by that use, and the picture's bytes come back empty.
TEST(PreservedParts, DamagedAndUnsupportedPartsAreReported) {
    using Kinds = std::vector<std::pair<std::string, std::optional<std::string>>>;
    const auto kinds_of = [](const std::vector<FidelityWarning>& report) {
        Kinds kinds;
        for (const auto& w : report) kinds.emplace_back(w.kind, w.location);
        return kinds;
    };
    zip::Writer writer(time::UtcTime{1'600'000'000, 0});
    for (const auto& [name, text] : workbook(1, {{"xl/theme/theme1.xml", "<theme/>"}, {"xl/chartsheets/sheet1.xml", "<chartsheet/>"}}))
        ASSERT_TRUE(writer.add(name, text));
    ASSERT_TRUE(writer.add("xl/media/image1.png", std::string(4000, 'a'), {.method = zip::Method::Stored}));
    std::string damaged = *writer.finish();
    // The stored data of image1.png follows its local header and name; break the CRC check.
    const auto at = damaged.find("aaaa");
    ASSERT_NE(at, std::string::npos);
    damaged[at] = 'b';
    FidelityScope scope;
    auto got = collect_preserved_parts(std::make_shared<const std::string>(damaged), {}, {});
    ASSERT_TRUE(got);
    EXPECT_EQ(kinds_of(scope.take_fidelity_report()), (Kinds{{"parte_nao_preservada", "xl/chartsheets/sheet1.xml"}}));
    EXPECT_EQ(got->parts.at("xl/theme/theme1.xml"), bytes("<theme/>"));
    const SharedBytes picture = got->parts.at("xl/media/image1.png");
    EXPECT_FALSE(picture.loaded());
    FidelityScope use;
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(kinds_of(use.take_fidelity_report()), (Kinds{{"parte_preservada_ilegivel", "xl/media/image1.png"}}));

    auto not_zip = collect_preserved_parts(std::make_shared<const std::string>("not a zip"), {}, {});
    ASSERT_FALSE(not_zip);
    EXPECT_TRUE(not_zip.error().debug_text().starts_with("ZipOpen(")) << not_zip.error().debug_text();
}

}  // namespace
}  // namespace ondrel::sheets::writer
