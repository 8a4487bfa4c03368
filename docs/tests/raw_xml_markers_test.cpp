// Raw XML blocks back in place of their placeholders, marker replacements, floating picture wrap
// and raw table formatting.
#include <gtest/gtest.h>

#include "core/fidelity.hpp"
#include "docs/passes/chart_spec.hpp"
#include "docs/passes/image_anchor.hpp"
#include "docs/passes/raw_xml_markers.hpp"
#include "docs/preservation/table_raw_preserve.hpp"
#include "docs/preservation/xml_preservation.hpp"
#include "docs/writer/writer_state.hpp"

namespace ondrel::docs::preservation {
namespace {

std::string placeholder(int n, std::string_view start = "<w:p>") {
    return std::string(start) + R"(<w:pPr><w:pStyle w:val="RawXmlMarker)" + std::to_string(n) + R"("/></w:pPr></w:p>)";
}

constexpr std::string_view kDrawing = R"(<w:drawing><wp:anchor><pic:pic/></wp:anchor></w:drawing>)";
constexpr std::string_view kEmptyRun = R"(<w:r><w:rPr><w:b/></w:rPr><w:t></w:t></w:r>)";

TEST(RawXmlMarkers, BlocksTakeTheirPlaceholdersPlaces) {
    const std::string drawing(kDrawing);
    const struct {
        std::string name;
        std::string part;
        std::vector<MarkerBlock> blocks;
        std::string want;
    } cases[] = {
        {"content control", "<w:p>a</w:p>" + placeholder(3), {{3, "<w:sdt>x</w:sdt>"}}, "<w:p>a</w:p><w:sdt>x</w:sdt>"},
        {"object in a paragraph of its own", placeholder(0), {{0, "<w:object/>"}}, "<w:p><w:r><w:object/></w:r></w:p>"},
        {"drawing into the next empty run", placeholder(0) + "<w:p>" + std::string(kEmptyRun) + "</w:p>",
         {{0, drawing}}, R"(<w:p><w:r><w:rPr><w:b/></w:rPr><w:t></w:t>)" + drawing + "</w:r></w:p>"},
        {"second drawing after the properties", placeholder(0) + placeholder(1) + "<w:p><w:pPr/>" + std::string(kEmptyRun) + "</w:p>",
         {{0, drawing}, {1, "<w:drawing>2<pic:x xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"/></w:drawing>"}},
         "<w:p><w:pPr/><w:r><w:drawing>2<pic:x xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"/></w:drawing></w:r>"
         R"(<w:r><w:rPr><w:b/></w:rPr><w:t></w:t>)" + drawing + "</w:r></w:p>"},
        {"drawing last in the body", "<w:body>" + placeholder(0) + "<w:sectPr/></w:body>", {{0, drawing}},
         "<w:body><w:p><w:r>" + drawing + "</w:r></w:p><w:sectPr/></w:body>"},
        {"placeholder without a block", placeholder(4, "<w:p w:a=\"1\">"), {}, R"(<w:p w:a="1"><w:pPr></w:pPr></w:p>)"},
        {"a letter is no marker", R"(<w:p><w:pPr><w:pStyle w:val="RawXmlMarkerX"/></w:pPr></w:p>)" + placeholder(0),
         {{0, "<w:p>z</w:p>"}}, R"(<w:p><w:pPr><w:pStyle w:val="RawXmlMarkerX"/></w:pPr></w:p><w:p>z</w:p>)"},
        {"plain paragraph before an attributed placeholder", "<w:p>k</w:p>" + placeholder(0, "<w:p w:x=\"1\">"),
         {{0, "<w:p>n</w:p>"}}, "<w:p>k</w:p><w:p>n</w:p>"},
    };
    for (const auto& c : cases) {
        auto out = replace_raw_xml_markers(c.part, c.blocks);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(*out, c.want) << c.name;
    }
    EXPECT_FALSE(replace_raw_xml_markers("\xff", {}));
}

TEST(RawXmlMarkers, MissingPlaceholderReportedAsALoss) {
    FidelityScope scope;
    auto out = replace_raw_xml_markers("<w:p>a</w:p>", {{7, "<w:sdt>abc</w:sdt>"}});
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "<w:p>a</w:p>");
    const auto report = scope.take_fidelity_report();
    ASSERT_EQ(report.size(), 1U);
    EXPECT_EQ(report[0].kind, "raw_xml_descartado");
    EXPECT_NE(report[0].detail.find("(índice 7, 18 bytes)"), std::string::npos);
}

TEST(RawXmlMarkers, RootDeclaresTheNamespacesItsElementsUse) {
    EXPECT_EQ(declare_missing_namespaces(R"(<?xml version="1.0"?><!-- c --><w:document xmlns:w="w"><wps:wsp/><a r:embed="1"/></w:document>)"),
              R"(<?xml version="1.0"?><!-- c --><w:document xmlns:w="w" xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
              R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><wps:wsp/><a r:embed="1"/></w:document>)");
    // A prefix used only on an attribute needs its declaration as well.
    EXPECT_EQ(declare_missing_namespaces(R"(<w:hdr xmlns:w="w"><w:p w14:paraId="1"/></w:hdr>)"),
              R"(<w:hdr xmlns:w="w" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"><w:p w14:paraId="1"/></w:hdr>)");
    const std::string declared = R"(<w:document xmlns:a="x"><a:b/></w:document>)";
    EXPECT_EQ(declare_missing_namespaces(declared), declared);
}

Block block(Block::Value value) { return Block{std::move(value)}; }

TEST(MarkerReplacements, SectionBreaksChartsAndTables) {
    Document document;
    document.sections = {Section{}, Section{}};
    document.sections[0].properties.orientation = PageOrientation::Landscape;
    const std::vector<Block> blocks = {
        block(RawXml{.content = std::string(passes::kChartMarker)}),
        block(RawXml{.content = std::string(passes::kChartMarker) + "{}"}),
        block(SectionBreak{}),
        block(TableOfContents{{{"Intro", 1, "_Toc1"}}}),
        block(RawXml{.content = "<w:p>raw</w:p>"}),
    };
    std::vector<const Block*> markers;
    for (const Block& b : blocks) markers.push_back(&b);
    const auto out = passes::marker_replacements(markers, {std::string("<w:p>chart</w:p>")}, document);
    ASSERT_EQ(out.size(), 5U);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].index, i);
    EXPECT_EQ(out[0].xml, "<w:p>chart</w:p>");
    EXPECT_EQ(out[1].xml, "<w:p/>");
    EXPECT_TRUE(out[2].xml.starts_with("<w:p><w:pPr><w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz"));
    EXPECT_NE(out[2].xml.find(R"(w:orient="landscape")"), std::string::npos);
    EXPECT_NE(out[3].xml.find("TOC \\o"), std::string::npos);
    EXPECT_NE(out[3].xml.find(">Intro<"), std::string::npos);
    EXPECT_EQ(out[4].xml, "<w:p>raw</w:p>");

    document.sections.push_back(Section{});  // three sections for one break: the break keeps its own
    const Block kept = block(SectionBreak{R"(<w:sectPr><w:type w:val="continuous"/></w:sectPr>)"});
    EXPECT_EQ(passes::marker_replacements({&kept}, {}, document)[0].xml,
              R"(<w:p><w:pPr><w:sectPr><w:type w:val="continuous"/></w:sectPr></w:pPr></w:p>)");
    const Block bare = block(SectionBreak{});
    EXPECT_EQ(passes::marker_replacements({&bare}, {}, document)[0].xml,
              R"(<w:p><w:pPr><w:sectPr><w:type w:val="nextPage"/></w:sectPr></w:pPr></w:p>)");
}

// A break read from a file names its headers and footers by that file's relationship ids, which
// in the written package belong to other parts: the references go, on both routes.
TEST(MarkerReplacements, SectionBreaksDropTheOpenedFilesReferences) {
    const Block opened = block(SectionBreak{
        R"(<w:sectPr><w:headerReference w:type="default" r:id="rId8"/><w:footerReference w:type="first" r:id="rId9">)"
        R"(</w:footerReference><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)"});
    for (std::size_t sections : {2U, 3U}) {
        Document document;
        document.sections.resize(sections);
        const auto xml = passes::marker_replacements({&opened}, {}, document)[0].xml;
        EXPECT_EQ(xml.find("Reference"), std::string::npos) << sections << ": " << xml;
        EXPECT_EQ(xml.find("rId"), std::string::npos) << sections << ": " << xml;
        EXPECT_NE(xml.find("<w:pgSz"), std::string::npos) << sections << ": " << xml;
    }
}

TEST(ImageWrap, AnchorsTakeTheirCodesInOrder) {
    using passes::apply_anchor_wraps;
    const std::string square = R"(<wp:anchor behindDoc="0"><wp:wrapSquare wrapText="bothSides"/><a:graphic/></wp:anchor>)";
    EXPECT_EQ(apply_anchor_wraps(square, {5}), R"(<wp:anchor behindDoc="1"><wp:wrapNone/><a:graphic/></wp:anchor>)");
    EXPECT_EQ(apply_anchor_wraps("<wp:anchor x=\"1\"><a:graphic/></wp:anchor>", {6}),
              R"(<wp:anchor behindDoc="0" x="1"><wp:wrapNone/><a:graphic/></wp:anchor>)");
    EXPECT_EQ(apply_anchor_wraps("<wp:anchor behindDoc='0'><wp:wrapSquare/></wp:anchor>", {5}),
              "<wp:anchor behindDoc='1'><wp:wrapNone/></wp:anchor>");
    const std::string polygon = R"(<wp:wrapPolygon edited="1"><wp:start x="1" y="1"/></wp:wrapPolygon>)";
    EXPECT_EQ(apply_anchor_wraps("<wp:anchor><wp:wrapTight>" + polygon + "</wp:wrapTight></wp:anchor>", {2}),
              R"(<wp:anchor><wp:wrapTight wrapText="bothSides">)" + polygon + "</wp:wrapTight></wp:anchor>");
    EXPECT_NE(apply_anchor_wraps(square, {2}).find(R"(<wp:lineTo x="21600" y="21600"/>)"), std::string::npos);
    const std::string three = "<wp:anchor>a</wp:anchor><wp:anchor>b</wp:anchor><wp:anchor>c</wp:anchor>";
    EXPECT_EQ(apply_anchor_wraps(three, {0, 4}),
              "<wp:anchor>a</wp:anchor><wp:anchor>b<wp:wrapTopAndBottom/></wp:anchor><wp:anchor>c</wp:anchor>");
    EXPECT_EQ(*passes::image_wrap_pass("anything", {}), "anything");
    EXPECT_FALSE(passes::image_wrap_pass("not a zip", {1}));
}

TEST(TableRawPreserve, KeptTextsReplaceTheWrittenOnes) {
    RawTableScan scan;
    scan.tbl_pr = {std::nullopt, "<w:tblPr>B</w:tblPr>", "<w:tblPr>C</w:tblPr>"};
    scan.tbl_grid = {std::nullopt, std::nullopt, std::nullopt};
    scan.tr_pr = {"<w:trPr>R</w:trPr>", std::nullopt, std::nullopt};
    scan.tc_pr_extras = {R"(<w:vAlign w:val="center"/><w:tcW w:w="1"/>)", std::nullopt, std::nullopt};
    const std::string wrapper = R"(<w:sdt><w:sdtPr/><w:sdtContent><w:tr><w:tc/></w:tr></w:sdtContent></w:sdt>)";
    scan.row_sdt_wrapper = {wrapper, std::nullopt, std::nullopt};
    scan.cell_sdt_wrapper = {std::nullopt, std::nullopt, std::nullopt};
    const std::string xml =
        R"(<w:tbl><w:tblPr>A</w:tblPr><w:tr><w:trPr/><w:tc><w:tcPr><w:tcW w:w="9"/></w:tcPr>)"
        R"(<w:tbl><w:tblPr>b</w:tblPr><w:tr><w:tc><w:tcPr/></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>)"
        R"(<w:tbl><w:tblPr>c</w:tblPr></w:tbl>)";
    EXPECT_EQ(reinject_table_raw(xml, scan),
              R"(<w:tbl><w:tblPr>A</w:tblPr><w:sdt><w:sdtPr/><w:sdtContent><w:tr><w:trPr>R</w:trPr><w:tc><w:tcPr><w:vAlign w:val="center"/><w:tcW w:w="9"/></w:tcPr>)"
              R"(<w:tbl><w:tblPr>B</w:tblPr><w:tr><w:tc><w:tcPr/></w:tc></w:tr></w:tbl></w:tc></w:tr></w:sdtContent></w:sdt></w:tbl>)"
              R"(<w:tbl><w:tblPr>C</w:tblPr></w:tbl>)");
    EXPECT_EQ(merge_tc_pr_extras("<w:tcPr />", "<w:noWrap/>"), "<w:tcPr><w:noWrap/></w:tcPr>");
    EXPECT_FALSE(sdt_row_or_cell_wrapper("<w:sdt><w:sdtContent><w:p/></w:sdtContent></w:sdt>"));
    EXPECT_EQ(*table_raw_preserve("untouched", Document{}), "untouched");
}

}  // namespace
}  // namespace ondrel::docs::preservation

namespace ondrel::docs::passes {
namespace {

TEST(ChartPlaceholders, DescriptionsDecodeByTheirOwnRules) {
    const std::string m(kChartMarker);
    const struct {
        std::string content;
        std::optional<ChartSpec> want;
    } cases[] = {
        {m + "{}", ChartSpec{}},
        {m + "   {\"kind\":\"Pie\",\"values\":[1,2.5],\"categories\":[\"a\",\"b\"],\"x\":{\"y\":[null]}}",
         ChartSpec{.categories = {"a", "b"}, .values = {1, 2.5}, .kind = "Pie"}},
        {m + R"(["T",["c"],[3],"S"])", ChartSpec{.title = "T", .categories = {"c"}, .values = {3}, .series_name = "S"}},
        {m + R"({"kind":null,"series":[{"name":"s","values":[1]},["t",[2]]]})",
         ChartSpec{.series = {{"s", {1}}, {"t", {2}}}}},
        {m + R"({"title":"a","title":"b"})", std::nullopt},
        {m + R"({"values":[1,null]})", std::nullopt},
        {m + R"({"values":["1"]})", std::nullopt},
        {m + "{} x", std::nullopt},
        {m + R"(["a",[],[],"",null,[],1])", std::nullopt},
        {m + "\"text\"", std::nullopt},
        {m, std::nullopt},
        {"__ondrel_chart__{}", std::nullopt},
        {" " + m + "{}", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_chart_spec(c.content), c.want) << c.content;
}

TEST(ChartPlaceholders, OneEntryPerPlaceholderInDocumentOrder) {
    TableCell cell{.blocks = {Block{RawXml{.content = std::string(kChartMarker) + R"({"title":"na célula"})"}}}};
    Document document;
    document.blocks = {Block{RawXml{.content = std::string(kChartMarker) + "bad"}},
                       Block{RawXml{.content = "<w:p/>"}},
                       Block{Table{.rows = {TableRow{.cells = {cell}}}}},
                       Block{SectionBreak{}}};
    std::vector<const Block*> markers;
    writer::collect_marker_blocks(document.blocks, false, markers);
    const auto charts = charts_pass(markers);
    ASSERT_EQ(charts.size(), 2U);
    EXPECT_FALSE(charts[0]);
    ASSERT_TRUE(charts[1]);
    EXPECT_EQ(charts[1]->title, "na célula");
}

}  // namespace
}  // namespace ondrel::docs::passes
