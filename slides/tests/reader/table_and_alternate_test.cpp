// The slide table reader (grid, rows, cells, spans, raw properties, cell text through the
// callback) and the AlternateContent helpers the shape reader decides with.
#include <gtest/gtest.h>

#include "slides/preservation/alternate_content.hpp"
#include "slides/table/table_reader.hpp"
#include "slides/tests/reader/tag_fixture.hpp"

namespace ondrel::slides {
namespace {

// A cell reader that turns each txBody into one paragraph holding the body's length, so the
// test sees which text each cell received.
std::vector<Paragraph> length_paragraph(std::string_view body) {
    Paragraph paragraph;
    Run run;
    run.text = std::string(body);
    paragraph.runs.push_back(std::move(run));
    return {std::move(paragraph)};
}

TEST(TableReader, GridRowsCellsAndRawProperties) {
    const std::string tbl =
        R"(<a:tbl><a:tblPr firstRow="1"><a:tableStyleId>{X}</a:tableStyleId></a:tblPr>)"
        R"(<a:tblGrid><a:gridCol w="100"><a:extLst><a:ext uri="u"/></a:extLst></a:gridCol><a:gridCol w="x"/></a:tblGrid>)"
        R"(<a:gridCol w="999"/>)"
        R"(<a:tr h="-5"><a:tc gridSpan="2" hMerge="1"><a:txBody><a:bodyPr/><a:p><a:tcPr/></a:p></a:txBody><a:tcPr marL="0"><a:lnL w="1"/></a:tcPr></a:tc>)"
        R"(<a:tc hMerge="true" rowSpan="+3"><a:tcPr/></a:tc></a:tr>)"
        R"(<a:tr h="12.5"><a:tc gridSpan="0" vMerge="yes"/></a:tr><a:tc/></a:tbl>)";
    const auto table = read_table(tbl, length_paragraph);
    ASSERT_TRUE(table.has_value()) << table.error();
    EXPECT_EQ(table->tbl_pr_xml, R"(<a:tblPr firstRow="1"><a:tableStyleId>{X}</a:tableStyleId></a:tblPr>)");
    EXPECT_EQ(table->columns, (std::vector<TableColumn>{{100}, {0}})) << "a gridCol outside tblGrid is ignored";
    ASSERT_EQ(table->rows.size(), 2u);
    EXPECT_EQ(table->rows[0].height_emu, -5);
    EXPECT_EQ(table->rows[1].height_emu, 0);
    const TableCell& first = table->rows[0].cells[0];
    EXPECT_EQ(first.col_span, 2u);
    EXPECT_TRUE(first.h_merge && !first.v_merge);
    EXPECT_EQ(first.tc_pr_xml, R"(<a:tcPr marL="0"><a:lnL w="1"/></a:tcPr>)");
    ASSERT_EQ(first.text_blocks.size(), 1u);
    EXPECT_EQ(first.text_blocks[0].runs[0].text, "<a:txBody><a:bodyPr/><a:p><a:tcPr/></a:p></a:txBody>")
        << "a tcPr inside the text body is text of the body";
    const TableCell& second = table->rows[0].cells[1];
    EXPECT_EQ(second.col_span, 1u);
    EXPECT_EQ(second.row_span, 3u);
    EXPECT_TRUE(second.h_merge);
    EXPECT_EQ(second.tc_pr_xml, "<a:tcPr/>");
    ASSERT_EQ(table->rows[1].cells.size(), 1u) << "an empty tc is a cell; one outside a row is dropped";
    EXPECT_EQ(table->rows[1].cells[0].col_span, 0u);
    EXPECT_FALSE(table->rows[1].cells[0].v_merge);
}

TEST(TableReader, SpansAndErrors) {
    const std::pair<const char*, std::uint32_t> spans[] = {{"+3", 3}, {"0", 0}, {"-1", 1}, {"", 1}, {"x2", 1}, {"4294967296", 1}};
    for (const auto& [value, expected] : spans) {
        const auto table = read_table(std::string(R"(<a:tbl><a:tr><a:tc gridSpan=")") + value + R"("/></a:tr></a:tbl>)",
                                      length_paragraph);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->rows.at(0).cells.at(0).col_span, expected) << value;
    }
    const std::pair<const char*, const char*> errors[] = {
        {"<a:tbl><a:tr></a:tc></a:tbl>", " em tbl: "},
        {"<a:tbl><a:tblPr><a:x></a:tblPr></a:tbl>", " dentro de tcPr/tblPr: "},
        {"<a:tbl><a:tr><a:tc><a:txBody><a:p></a:txBody>", " dentro de txBody: "},
    };
    for (const auto& [xml, where] : errors) {
        const auto table = read_table(xml, length_paragraph);
        ASSERT_FALSE(table.has_value()) << xml;
        EXPECT_NE(table.error().find(where), std::string::npos) << table.error();
    }
}

TEST(TableReader, AttributeValues) {
    const test::TagFixture tag(R"(<a:x r:v="a &amp;lt; b" w='say "hi"'/>)");
    EXPECT_EQ(attr_value_raw(tag.event, "v"), "a &amp;lt; b");
    EXPECT_EQ(attr_value_unescaped(tag.event, "v"), "a &lt; b") << "decoded once";
    EXPECT_EQ(attr_value_unescaped(tag.event, "w"), "say \"hi\"");
    EXPECT_EQ(attr_value_raw(tag.event, "none"), std::nullopt);
}

std::string block(const std::string& choice, const std::string& fallback) {
    return R"(<mc:AlternateContent xmlns:mc="urn:mc">)" + choice + fallback + "</mc:AlternateContent>";
}

TEST(AlternateContent, Classification) {
    const std::string sp = R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="s"/></p:nvSpPr></p:sp>)";
    const std::pair<std::string, AlternateContentClass> cases[] = {
        {block(R"(<mc:Choice Requires="a14">)" + sp + "</mc:Choice>", "<mc:Fallback>" + sp + "</mc:Fallback>"),
         AlternateContentClass::KeepConsultChoice},
        {block("<mc:Choice>" + sp + "</mc:Choice>", ""), AlternateContentClass::Keep},
        {block(R"(<mc:Choice Requires="p14"><p14:contentPart r:id="rId2"/></mc:Choice>)", ""), AlternateContentClass::Walk},
        {block(R"(<mc:Choice Requires="v"><p:graphicFrame/></mc:Choice>)", ""), AlternateContentClass::Walk},
        {block(R"(<mc:Choice Requires="v"><p:oleObj/></mc:Choice>)", ""), AlternateContentClass::Walk},
        {block("", R"(<mc:Fallback><p:pic><a:blip r:embed="rId3"/></p:pic></mc:Fallback>)"), AlternateContentClass::Walk},
        {"<p:sp/>", AlternateContentClass::Keep},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(classify_alternate_content(text), expected) << text;
}

TEST(AlternateContent, RequirementsBranchesPositionAndId) {
    const std::pair<const char*, bool> requirements[] = {
        {"p", true}, {"a  pic\tc", true}, {"p14", false}, {"a v", false}, {"", true}, {"P", false},
    };
    for (const auto& [value, supported] : requirements) EXPECT_EQ(choice_requirements_supported(value), supported) << value;

    const std::string text =
        block(R"(<mc:Choice Requires="p14 a14"><p:sp><p:nvSpPr><p:cNvPr id=" 12 " name="c"/></p:nvSpPr></p:sp></mc:Choice>)",
              R"(<mc:Fallback><p:sp><p:spPr><a:xfrm rot="5"><a:off x="1" y="2"/><a:ext cx="3" cy="4"/></a:xfrm></p:spPr></p:sp></mc:Fallback>)");
    EXPECT_EQ(choice_requires(text), "p14 a14");
    EXPECT_EQ(alternate_content_branch(text, true), R"(<p:sp><p:nvSpPr><p:cNvPr id=" 12 " name="c"/></p:nvSpPr></p:sp>)");
    EXPECT_EQ(alternate_content_branch(text, false),
              R"(<p:sp><p:spPr><a:xfrm rot="5"><a:off x="1" y="2"/><a:ext cx="3" cy="4"/></a:xfrm></p:spPr></p:sp>)");
    EXPECT_EQ(alternate_content_branch(block("<mc:Choice/>", ""), true), "");
    EXPECT_EQ(alternate_content_branch(block("<mc:Choice/>", ""), false), std::nullopt);
    EXPECT_EQ(alternate_content_position(text), (Position{1, 2, 3, 4, 0, false, false, std::nullopt}));
    EXPECT_EQ(alternate_content_position(block("<mc:Choice/>", "")), std::nullopt);
    EXPECT_EQ(alternate_content_shape_id(text), 12u);
    EXPECT_EQ(choice_requires(block("<mc:Choice/>", "")), std::nullopt);
}

}  // namespace
}  // namespace ondrel::slides
