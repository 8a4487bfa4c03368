// Section properties read from and written back to <w:sectPr> text, and the splicing helpers.
#include <gtest/gtest.h>

#include "docs/sections/sect_pr_splice.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/sections/sections_writer.hpp"
#include "docs/sections/tag_attributes.hpp"
#include "wml_test_support.hpp"

namespace ondrel::docs::sections {
namespace {

SectionProperties parsed(std::string_view children) { return parse_section(children, {}).properties; }

TEST(SectionReader, ChildrenReadToModelValues) {
    {
        const auto p = parsed(R"(<w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/><w:pgMar w:top="720"/>)");
        EXPECT_EQ(p.page_size, (PageSize{16838, 11906}));
        EXPECT_EQ(p.orientation, PageOrientation::Landscape);
        EXPECT_EQ(p.margins, (PageMargins{720, 1800, 1440, 1800, 720, 720, 0}));
        EXPECT_EQ(p.page_size_raw_xml, R"(<w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>)");
    }
    EXPECT_EQ(parsed(R"(<w:pgSz w:orient="Landscape"/>)").orientation, PageOrientation::Portrait);
    {
        const auto p = parsed(R"(<w:cols w:num="3"/>)");
        EXPECT_EQ(p.columns, 3U);
        EXPECT_FALSE(p.columns_layout);
    }
    {
        const auto p = parsed(R"(<w:cols w:num="0" w:sep="1"/>)");
        EXPECT_EQ(p.columns, 1U);
        ASSERT_TRUE(p.columns_layout);
        EXPECT_TRUE(p.columns_layout->separator);
        EXPECT_EQ(p.columns_layout->count, 1U);
    }
    {
        const auto p = parsed(R"(<w:cols w:num="2" w:equalWidth="0"><w:col w:w="4000" w:space="500"/><w:col w:w="5000"/></w:cols>)");
        ASSERT_TRUE(p.columns_layout);
        EXPECT_EQ(p.columns_layout->cols, (std::vector<ColumnDef>{{4000, 500}, {5000, 0}}));
        EXPECT_TRUE(p.columns_layout->equal_width_explicit_false);
    }
    {
        const auto p = parsed(R"(<w:pgBorders w:offsetFrom="page" w:zOrder="back"><w:top w:val="single" w:sz="4" w:space="24" w:color="FF0000" w:shadow="1"/><w:left w:val="nil"/></w:pgBorders>)");
        ASSERT_TRUE(p.page_borders);
        EXPECT_EQ(p.page_borders->extra_attrs, R"(w:zOrder="back")");
        ASSERT_TRUE(p.page_borders->top);
        EXPECT_EQ(p.page_borders->top->style.text(), "single");
        EXPECT_EQ(p.page_borders->top->space, 24);
        EXPECT_EQ(p.page_borders->top->extra_attrs, R"(w:shadow="1")");
        EXPECT_FALSE(p.page_borders->left);
    }
    {
        const auto p = parsed(R"(<w:pgBorders><w:top w:space="300"/></w:pgBorders>)");
        ASSERT_TRUE(p.page_borders && p.page_borders->top);
        EXPECT_EQ(p.page_borders->top->space, 255);
        EXPECT_EQ(p.page_borders->top->color, "auto");
        EXPECT_EQ(p.page_borders->top->style.text(), "");
    }
    {
        const auto p = parsed(R"(<w:lnNumType w:countBy="5"/>)");
        EXPECT_EQ(p.line_numbering, (LineNumbering{5, 0, std::nullopt, LineNumberRestart::NewPage}));
    }
    EXPECT_FALSE(parsed(R"(<w:titlePg w:val="OFF"/>)").title_pg);
    EXPECT_TRUE(parsed("<w:titlePg/>").title_pg);
    EXPECT_EQ(parsed(R"(<w:type w:val="nextPage"/>)").section_start, SectionStart::NextPage);
    EXPECT_EQ(parsed(R"(<w:type w:val="oddPage"/>)").section_start, SectionStart::OddPage);
    EXPECT_FALSE(parsed("<w:type/>").section_start);
}

TEST(SectionReader, PackageGivesOneSectionPerElementWithReferences) {
    const std::string body =
        R"(<w:p><w:pPr><w:sectPr/></w:pPr></w:p>)"
        R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="100"/><w:sectPrChange w:id="1"><w:sectPr><w:pgSz w:w="200"/></w:sectPr></w:sectPrChange></w:sectPr></w:pPr></w:p>)"
        R"(<w:sectPr><w:headerReference w:type="first" r:id="rId5"/><w:footerReference r:id="rId9"/></w:sectPr>)";
    const std::string rels = wml::testing::relationship("rId5", "header", "/word/header2.xml");
    const auto sections = read_sections(wml::testing::package(body, rels));
    ASSERT_EQ(sections.size(), 3U);
    EXPECT_EQ(sections[0].properties, SectionProperties{});
    EXPECT_EQ(sections[1].properties.page_size.width_twips, 100);
    ASSERT_EQ(sections[2].headers.size(), 1U);
    EXPECT_EQ(sections[2].headers[0], (SectionHeaderFooter{HeaderFooterKind::First, "rId5", "header2.xml"}));
    EXPECT_EQ(sections[2].footers[0], (SectionHeaderFooter{HeaderFooterKind::Default, "rId9", ""}));
    EXPECT_TRUE(read_sections("not a zip").empty());
}

TEST(SectionSplice, SplitsTheLastSectionPastItsTrackedChange) {
    const std::string body = R"(<w:body><w:p/><w:sectPr w:rsidR="1"><w:pgSz w:w="1"/></w:sectPr></w:body>)";
    auto split = split_last_sect_pr(body);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->head, R"(<w:body><w:p/><w:sectPr w:rsidR="1">)");
    EXPECT_EQ(split->children, R"(<w:pgSz w:w="1"/>)");
    EXPECT_EQ(split->tail, "</w:sectPr></w:body>");

    split = split_last_sect_pr(R"(<w:p/><w:sectPr w:a="1"/></w:body>)");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->head, R"(<w:p/><w:sectPr w:a="1">)");
    EXPECT_EQ(split->children, "");
    EXPECT_EQ(split->tail, "</w:sectPr></w:body>");

    const std::string changed =
        R"(<w:sectPr><w:cols/><w:sectPrChange w:id="2"><w:sectPr><w:pgSz/></w:sectPr></w:sectPrChange></w:sectPr>)";
    split = split_last_sect_pr(changed);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->children, "<w:cols/>");
    EXPECT_TRUE(split->tail.starts_with("<w:sectPrChange"));
    EXPECT_EQ(split->head + split->children + split->tail, changed);

    EXPECT_FALSE(split_last_sect_pr("<w:body/>"));
    EXPECT_FALSE(split_last_sect_pr(R"(<w:sectPrChange><w:sectPr/></w:sectPrChange>)"));
}

TEST(SectionSplice, ChildrenInsertedReplacedAndRemovedInSchemaOrder) {
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {insert_sect_pr_child("<w:pgSz/><w:pgMar/><w:cols/><w:docGrid/>", "<w:lnNumType", "<w:lnNumType/>"),
         "<w:pgSz/><w:pgMar/><w:lnNumType/><w:cols/><w:docGrid/>"},
        {insert_sect_pr_child("<w:pgSz/><w:pgMar/>", "<w:lnNumType", "<w:lnNumType/>"),
         "<w:pgSz/><w:pgMar/><w:lnNumType/>"},
        {insert_sect_pr_child("<w:pgSz/>", "<w:headerReference", "<w:headerReference/>"),
         "<w:pgSz/><w:headerReference/>"},
        {remove_element(R"(<w:typeX/><w:type w:val="a">x</w:type><w:pgSz/>)", "<w:type", "</w:type>"),
         "<w:typeX/><w:pgSz/>"},
        {replace_start_tag("<w:pgMar/>", "<w:pgSz", "<w:pgSz w:w=\"1\"/>"), "<w:pgSz w:w=\"1\"/><w:pgMar/>"},
        {replace_element("<w:pgBorders><w:top/></w:pgBorders><w:cols/>", "<w:pgBorders", "</w:pgBorders>", "<B/>"),
         "<B/><w:cols/>"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(SectionWriter, ElementsOfTheModel) {
    EXPECT_EQ(columns_xml({2, 708, true, false, {}}), R"(<w:cols w:space="708" w:num="2" w:sep="1"/>)");
    EXPECT_EQ(columns_xml({2, 708, true, false, {{4000, 500}, {5000, 0}}}),
              R"(<w:cols w:equalWidth="0" w:space="708" w:num="2" w:sep="1"><w:col w:w="4000" w:space="500"/><w:col w:w="5000"/></w:cols>)");
    EXPECT_EQ(line_numbering_xml({0, 0, std::nullopt, LineNumberRestart::NewPage}), R"(<w:lnNumType w:restart="newPage"/>)");
    EXPECT_EQ(page_border_edge_xml("top", {BorderStyleKind::Single, 4, "", 24, ""}),
              R"(<w:top w:val="single" w:sz="4" w:space="24" w:color="auto"/>)");
    EXPECT_EQ(page_borders_xml(PageBorders{}), "");
}

TEST(SectionWriter, TemplateSectionForAModelWithoutText) {
    EXPECT_EQ(section_properties_xml(std::nullopt, SectionProperties{}),
              R"(<w:sectPr><w:type w:val="nextPage"/><w:pgSz w:w="11906" w:h="16838"/>)"
              R"(<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="720" w:footer="720" w:gutter="0"/></w:sectPr>)");
}

// A section read and written back keeps every child the model does not own byte for byte.
TEST(SectionWriter, PatchesOnlyWhatTheModelChanged) {
    const std::string kept =
        R"(<w:sectPr w:rsidR="00AB"><w:headerReference w:type="default" r:id="rId7"/><w:footnotePr><w:numFmt w:val="lowerRoman"/></w:footnotePr>)"
        R"(<w:pgSz w:w="11906" w:h="16838" w:code="9"/><w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="720" w:footer="720" w:gutter="0"/>)"
        R"(<w:pgNumType w:start="3"/><w:cols w:space="720"/><w:vAlign w:val="center"/><w:docGrid w:linePitch="360"/>)"
        R"(<w:sectPrChange w:id="4"><w:sectPr><w:pgSz w:w="1"/></w:sectPr></w:sectPrChange></w:sectPr>)";
    const std::string children = split_last_sect_pr(kept)->children;
    const SectionProperties read = parse_section(children, {}).properties;
    EXPECT_EQ(section_properties_xml(kept, read), kept);

    SectionProperties landscape = read;
    landscape.page_size = {15840, 12240};
    landscape.orientation = PageOrientation::Landscape;
    landscape.line_numbering = LineNumbering{1, 0, std::nullopt, LineNumberRestart::Continuous};
    const std::string written = section_properties_xml(kept, landscape);
    EXPECT_NE(written.find(R"(<w:pgSz w:w="15840" w:h="12240" w:code="9" w:orient="landscape"/>)"), std::string::npos);
    EXPECT_NE(written.find(R"(<w:lnNumType w:countBy="1" w:restart="continuous"/><w:pgNumType w:start="3"/>)"),
              std::string::npos);
    for (const std::string_view untouched :
         {std::string_view(R"(<w:sectPr w:rsidR="00AB"><w:headerReference w:type="default" r:id="rId7"/><w:footnotePr><w:numFmt w:val="lowerRoman"/></w:footnotePr>)"),
          std::string_view(R"(<w:cols w:space="720"/><w:vAlign w:val="center"/><w:docGrid w:linePitch="360"/><w:sectPrChange w:id="4"><w:sectPr><w:pgSz w:w="1"/></w:sectPr></w:sectPrChange></w:sectPr>)")}) {
        EXPECT_NE(written.find(untouched), std::string::npos) << untouched;
    }
    EXPECT_EQ(parse_section(split_last_sect_pr(written)->children, {}).properties.page_size, landscape.page_size);

    SectionProperties portrait = parsed(R"(<w:pgSz w:w="1" w:h="2" w:orient="landscape"/>)");
    portrait.orientation = PageOrientation::Portrait;
    EXPECT_EQ(page_size_xml(portrait), R"(<w:pgSz w:w="1" w:h="2" w:orient="portrait"/>)");

    SectionProperties no_borders = parsed(R"(<w:pgBorders><w:top w:val="single"/></w:pgBorders><w:cols/>)");
    const std::string with_borders = R"(<w:sectPr><w:pgBorders><w:top w:val="single"/></w:pgBorders><w:cols/></w:sectPr>)";
    no_borders.page_borders.reset();
    EXPECT_EQ(section_properties_xml(with_borders, no_borders), "<w:sectPr><w:cols/></w:sectPr>");

    SectionProperties three = parsed("");
    three.columns = 3;
    EXPECT_EQ(section_properties_xml("<w:sectPr><w:docGrid/></w:sectPr>", three),
              R"(<w:sectPr><w:cols w:space="720" w:num="3"/><w:docGrid/></w:sectPr>)");

    SectionProperties continuous = parsed(R"(<w:type w:val="continuous"/>)");
    continuous.section_start.reset();
    EXPECT_EQ(section_properties_xml(R"(<w:sectPr><w:type w:val="continuous"/></w:sectPr>)", continuous),
              "<w:sectPr></w:sectPr>");

    // The base writer's section gains the page numbering and grid the model kept raw, in order.
    SectionProperties numbered = parsed(R"(<w:pgNumType w:fmt="upperRoman" w:start="2"/><w:docGrid w:type="lines" w:linePitch="360"/>)");
    EXPECT_EQ(section_properties_xml(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="720" w:footer="720" w:gutter="0"/><w:titlePg w:val="0"/></w:sectPr>)", numbered),
              R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="720" w:footer="720" w:gutter="0"/>)"
              R"(<w:pgNumType w:fmt="upperRoman" w:start="2"/><w:titlePg w:val="0"/><w:docGrid w:type="lines" w:linePitch="360"/></w:sectPr>)");

    SectionProperties title = parsed("");
    title.title_pg = true;
    EXPECT_EQ(section_properties_xml(R"(<w:sectPr w:a="1" />)", title), R"(<w:sectPr w:a="1"><w:titlePg/></w:sectPr>)");
}

TEST(TagAttributes, AttributesAsWritten) {
    EXPECT_EQ(start_tag_attrs_text("<w:documentProtection/>", "<w:documentProtection"), "");
    EXPECT_FALSE(start_tag_attrs_text("<w:x/>", "<w:documentProtection"));
    EXPECT_EQ(start_tag_attrs_text(R"(<w:cols w:num="2" w:space="9"/>)", "<w:cols"), R"(w:num="2" w:space="9")");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(parse_tag_attributes(R"(w:edit="readOnly" w:enforcement='1' w:foo = "x y")"),
              (Pairs{{"w:edit", "readOnly"}, {"w:enforcement", "1"}, {"w:foo", "x y"}}));
    EXPECT_EQ(parse_tag_attributes(R"(a="1"b="2")"), (Pairs{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(parse_tag_attributes(R"(a="rest)"), (Pairs{{"a", "rest"}}));
    EXPECT_TRUE(parse_tag_attributes("").empty());
    EXPECT_EQ(vml_attr_value(R"(<v:shape fillcolor="red" color="blue"/>)", "color"), "blue");
    EXPECT_EQ(utf16le_bytes("A\xE2\x82\xAC"), (std::vector<std::uint8_t>{0x41, 0x00, 0xAC, 0x20}));
    EXPECT_EQ(utf16le_bytes("\xF0\x9F\x98\x80"), (std::vector<std::uint8_t>{0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(set_tag_attr(R"(<w:pgSz w:w="1"/>)", "w:w", "2"), R"(<w:pgSz w:w="2"/>)");
    EXPECT_EQ(set_tag_attr("<w:pgSz />", "w:h", "5"), R"(<w:pgSz w:h="5"/>)");
}

}  // namespace
}  // namespace ondrel::docs::sections
