#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/preservation/paragraph_scans.hpp"

namespace ondrel::docs::preservation {
namespace {

std::string body_of(std::string_view content) {
    return "<w:document><w:body>" + std::string(content) + "<w:sectPr/></w:body></w:document>";
}

std::string para_of(std::string_view inner) { return "<w:p>" + std::string(inner) + "</w:p>"; }

std::string field_run(std::string_view type) {
    return "<w:r><w:fldChar w:fldCharType=\"" + std::string(type) + "\"/></w:r>";
}

std::string instr_run(std::string_view instruction) {
    return "<w:r><w:instrText xml:space=\"preserve\">" + std::string(instruction) + "</w:instrText></w:r>";
}

std::string text_run(std::string_view text) { return "<w:r><w:t>" + std::string(text) + "</w:t></w:r>"; }

const std::string kTextBox =
    "<w:r><w:drawing><wp:anchor><a:graphic><wps:wsp><wps:txbx><w:txbxContent>" + para_of(text_run("dentro")) +
    para_of(text_run("mais")) + "</w:txbxContent></wps:txbx></wps:wsp></a:graphic></wp:anchor></w:drawing></w:r>";

std::vector<std::pair<std::uint64_t, std::string>> indexed(const std::vector<RawParagraph>& found) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    for (const auto& p : found) out.emplace_back(p.index, p.xml);
    return out;
}

// The story walk counts top-level paragraphs only, and each scan records the paragraphs it knows.
TEST(RawMarkupScans, StoryWalkCountsTopLevelParagraphs) {
    std::vector<std::pair<std::uint64_t, std::string>> visited;
    const std::string text = body_of("<w:p/>" + std::string("<w:tbl><w:tr><w:tc>") + para_of(text_run("c")) +
                                     "</w:tc></w:tr></w:tbl><w:bookmarkStart w:id=\"1\"/>" + para_of(kTextBox) +
                                     "<w:sdt><w:sdtContent>" + para_of("") + "</w:sdtContent></w:sdt>" + "<w:p>");
    EXPECT_TRUE(for_each_story_paragraph(text, [&](std::uint64_t i, std::string_view p) {
        visited.emplace_back(i, std::string(p));
    }));
    // The self-closing paragraph counts; the cell's and the control's paragraphs do not; the text
    // box's nested paragraphs stay inside their own; an unclosed paragraph runs to the content end.
    ASSERT_EQ(visited.size(), 3u);
    EXPECT_EQ(visited[0], (std::pair<std::uint64_t, std::string>{0, "<w:p/>"}));
    EXPECT_EQ(visited[1], (std::pair<std::uint64_t, std::string>{1, para_of(kTextBox)}));
    EXPECT_EQ(visited[2].first, 2u);
    EXPECT_EQ(visited[2].second, "<w:p><w:sectPr/>");

    struct Root {
        std::string text;
        std::size_t paragraphs;
    };
    const std::vector<Root> roots = {
        {"<w:hdr>" + para_of(text_run("h")) + "</w:hdr>", 1},
        {"<w:ftr x=\"1\">" + para_of("") + para_of("") + "</w:ftr>", 2},
        {"<w:pPr><w:body>" + std::string("<w:pPr/>") + "</w:body>", 0},
        {"<w:document>sem raiz</w:document>", 0},
    };
    for (const auto& root : roots) {
        std::size_t n = 0;
        for_each_story_paragraph(root.text, [&](std::uint64_t, std::string_view) { ++n; });
        EXPECT_EQ(n, root.paragraphs) << root.text;
    }
}

TEST(RawMarkupScans, EachScanRecordsItsKindByParagraphIndex) {
    const std::string smart = para_of("<w:smartTag w:element=\"x\">" + text_run("s") + "</w:smartTag>");
    const std::string math = para_of("<m:oMathPara><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></m:oMathPara>");
    const std::string shape = para_of("<w:r><mc:AlternateContent><mc:Choice><w:drawing><wps:wsp/></w:drawing>"
                                      "</mc:Choice></mc:AlternateContent></w:r>");
    const std::string shape_with_text = para_of(text_run("t") + "<w:r><mc:AlternateContent><wps:wsp/></mc:AlternateContent></w:r>");
    const std::string smart_in_cell = "<w:tbl><w:tr><w:tc>" + smart + "</w:tc></w:tr></w:tbl>";
    const std::string text = body_of(para_of(text_run("a")) + smart + math + para_of(kTextBox) + shape + shape_with_text +
                                     smart_in_cell);
    using Found = std::vector<std::pair<std::uint64_t, std::string>>;
    EXPECT_EQ(indexed(scan_smart_tags(text)), (Found{{1, smart}}));
    EXPECT_EQ(indexed(scan_math(text)), (Found{{2, math}}));
    const auto boxes = scan_text_boxes(text);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, RawXmlKind::TextBox);
    EXPECT_EQ(boxes[0].index, 3u);
    EXPECT_EQ(boxes[1].kind, RawXmlKind::Shape);
    EXPECT_EQ(boxes[1].index, 4u);
    // A smart tag only in a table cell passes the needle test but is never visited.
    EXPECT_TRUE(scan_smart_tags(body_of(smart_in_cell)).empty());
    // Bytes that are not UTF-8 give nothing.
    EXPECT_TRUE(scan_math(body_of(math + "\xFF")).empty());
}

TEST(RawMarkupScans, ComplexFieldsAreClassified) {
    struct Case {
        std::string what;
        std::string paragraph;
        std::optional<RawXmlKind> kind;
    };
    const std::string xe_quoted = field_run("begin") + instr_run(" XE &quot;palavra&quot;") + field_run("end");
    const std::vector<Case> cases = {
        {"an index entry alone is no preserved field", para_of(xe_quoted), std::nullopt},
        {"an index entry with a result part", para_of(field_run("begin") + instr_run(" XE \"a\"") + field_run("separate") +
                                                       field_run("end")),
         RawXmlKind::ComplexField},
        {"a PAGE field", para_of(field_run("begin") + instr_run(" PAGE ") + field_run("end")), RawXmlKind::ComplexField},
        {"a nested field", para_of(field_run("begin") + field_run("begin") + instr_run("XE \"a\"") + field_run("end")),
         RawXmlKind::ComplexField},
        {"a form text field", para_of(field_run("begin") + instr_run("  FORMTEXT ") + field_run("end")),
         RawXmlKind::LegacyFormField},
        {"FORMTEXT followed by a letter", para_of(field_run("begin") + instr_run("FORMTEXTX") + field_run("end")),
         RawXmlKind::ComplexField},
        {"form field in lower case", para_of(field_run("begin") + instr_run("formtext") + field_run("end")),
         RawXmlKind::ComplexField},
        {"form field data", para_of("<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData/></w:fldChar></w:r>" +
                                    instr_run("X") + field_run("end")),
         RawXmlKind::LegacyFormField},
        {"an object and a field are one object", para_of("<w:r><w:object><v:shape/></w:object></w:r>" + field_run("begin") +
                                                         instr_run("PAGE") + field_run("end")),
         RawXmlKind::OleObject},
        {"a self-closing object is none", para_of("<w:r><w:object/></w:r>"), std::nullopt},
        {"a begin never ended", para_of(field_run("begin") + instr_run("PAGE")), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = scan_complex_fields(body_of(c.paragraph));
        if (!c.kind) {
            EXPECT_TRUE(found.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found[0].kind, *c.kind) << c.what;
    }
    EXPECT_FALSE(has_preserved_complex_field(para_of(xe_quoted)));
    EXPECT_TRUE(paragraph_has_preserved_markup(para_of(field_run("begin") + instr_run("PAGE") + field_run("end"))));
}

TEST(RawMarkupScans, FieldsSpanningParagraphs) {
    const std::string plain = para_of(text_run("x"));
    const std::string begin = para_of(field_run("begin") + instr_run("TOC"));
    const std::string end = para_of(field_run("end"));
    using Set = std::unordered_set<std::uint64_t>;
    EXPECT_EQ(paragraphs_in_multi_paragraph_fields(body_of(plain + plain + begin + plain + end + plain)), (Set{2, 3, 4}));
    EXPECT_EQ(paragraphs_in_multi_paragraph_fields(body_of(para_of(field_run("begin") + field_run("end")))), Set{});
    EXPECT_EQ(paragraphs_in_multi_paragraph_fields(body_of(begin + plain)), Set{});
    // A surplus of ends only brings the depth to zero.
    EXPECT_EQ(paragraphs_in_multi_paragraph_fields(body_of(end + end + begin + end)), (Set{2, 3}));
    // The paragraphs of a spanning field are kept as complex fields.
    const auto found = scan_complex_fields(body_of(plain + begin + plain + end));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].index, 1u);
    EXPECT_EQ(found[2].index, 3u);
}

TEST(RawMarkupScans, ShapeOnlyAlternateContentParagraphs) {
    const std::string ac = "<w:r><mc:AlternateContent><mc:Choice><wps:wsp/></mc:Choice></mc:AlternateContent></w:r>";
    const std::vector<std::pair<std::string, bool>> cases = {
        {para_of(ac), true},
        {para_of(ac + text_run("t")), false},
        {para_of(ac + "<w:r><w:tab/></w:r>"), false},
        {para_of(ac + "<w:pPr><w:tabs/></w:pPr>"), true},
        {para_of("<w:r><mc:AlternateContent><wps:wsp/></w:r>"), false},
        {para_of("<w:r><mc:AlternateContent></mc:AlternateContent></w:r>"), false},
    };
    for (const auto& [paragraph, expected] : cases) {
        EXPECT_EQ(is_alternate_content_shape_paragraph(paragraph), expected) << paragraph;
    }
}

TEST(RawMarkupScans, SectionPropertiesOfParagraphs) {
    const std::string self = para_of("<w:pPr><w:sectPr w:rsidR=\"1\"/></w:pPr>");
    const std::string whole = para_of("<w:pPr><w:sectPr><w:pgSz w:w=\"1\"/><w:sectPrChange><w:sectPr><w:cols/></w:sectPr>"
                                      "</w:sectPrChange></w:sectPr></w:pPr>");
    const std::string broken = para_of("<w:pPr><w:sectPr><w:pgSz/></w:pPr>");
    const auto found = scan_sect_prs(body_of(self + para_of("") + whole + broken));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (std::pair<std::uint64_t, std::string>{0, "<w:sectPr w:rsidR=\"1\"/>"}));
    // The tracked change's own w:sectPr does not cut the element short.
    EXPECT_EQ(found[1].first, 2u);
    EXPECT_TRUE(found[1].second.ends_with("</w:sectPrChange></w:sectPr>")) << found[1].second;
}

TEST(RawMarkupScans, BlockContentControls) {
    const std::string control_a = "<w:sdt><w:sdtContent>" + para_of(text_run("a")) + "</w:sdtContent></w:sdt>";
    const std::string control_b = "<w:sdt><w:sdtContent><w:tr><w:tc>" + para_of("") + "</w:tc></w:tr></w:sdtContent></w:sdt>";
    const std::string in_paragraph = para_of("<w:sdt><w:sdtContent>" + text_run("x") + "</w:sdtContent></w:sdt>");
    const std::string text = body_of(para_of("") + control_a + "<w:sdt/>" + "<w:tbl>" + control_b + "</w:tbl>" + in_paragraph);
    const auto found = scan_block_sdts(text);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (BlockSdt{control_a, 1, false}));
    EXPECT_EQ(found[1], (BlockSdt{control_b, 3, true}));
    EXPECT_TRUE(scan_block_sdts(body_of(para_of(""))).empty());
    // Header parts are walked from their own root.
    EXPECT_EQ(scan_block_sdts("<w:hdr>" + control_a + "</w:hdr>").size(), 1u);

    const std::vector<std::pair<std::string, bool>> wraps = {
        {control_b, true},
        {"<w:sdt><w:sdtContent><w:bookmarkStart w:id=\"1\"/><w:tc/></w:sdtContent></w:sdt>", true},
        {"<w:sdt><w:sdtContent><w:sdt><w:sdtPr/><w:sdtContent><w:tr/></w:sdtContent></w:sdt></w:sdtContent></w:sdt>", true},
        {control_a, false},
        {"<w:sdt><w:sdtContent/></w:sdt>", false},
    };
    for (const auto& [sdt, expected] : wraps) EXPECT_EQ(sdt_wraps_row_or_cell(sdt), expected) << sdt;

    const std::string nested = "<w:sdt><w:sdtContent>" + para_of("") + control_a + para_of("") + "<w:tbl></w:tbl>" +
                               "</w:sdtContent></w:sdt>";
    EXPECT_EQ(sdt_trailing_block_count(nested), 2u);
    EXPECT_EQ(sdt_trailing_block_count(control_a), 0u);
    EXPECT_EQ(sdt_trailing_block_count("<w:sdt></w:sdt>"), 0u);
}

TEST(RawMarkupScans, TagRecognisers) {
    EXPECT_FALSE(paragraph_open_tag_at("<w:pPr>", 0));
    EXPECT_FALSE(paragraph_open_tag_at("<w:p", 0));
    EXPECT_TRUE(paragraph_open_tag_at("<w:p/>", 0)->self_closing);
    EXPECT_EQ(paragraph_open_tag_at("<w:p w:x=\"1\">", 0)->after, 13u);
    EXPECT_EQ(table_or_sdt_end_at("<w:tbl><w:tbl/><w:tbl></w:tbl></w:tbl>tail", 0), 38u);
    EXPECT_EQ(table_or_sdt_end_at("<w:sdt><w:tbl>", 0), 14u);
    EXPECT_FALSE(table_or_sdt_end_at("<w:sdtPr>", 0));
    EXPECT_FALSE(block_sdt_end_at("<w:sdt/>", 0));
    EXPECT_EQ(first_sdt_content("<w:sdt><w:sdtContent>a<w:sdtContent>b</w:sdtContent>c</w:sdtContent></w:sdt>"),
              "a<w:sdtContent>b</w:sdtContent>c");
    EXPECT_TRUE(contains_tag("<w:tab/>", "<w:tab"));
    EXPECT_FALSE(contains_tag("<w:tabs>", "<w:tab"));
    EXPECT_FALSE(contains_tag("x<w:tab", "<w:tab"));
    EXPECT_EQ(fld_char_type("<w:fldChar w:fldCharType=\"end\"/>"), "end");
    EXPECT_FALSE(fld_char_type("<w:fldChar w:fldCharType='end'/>"));
    const std::vector<std::pair<std::string, bool>> xe = {
        {"XE \"a\"", true}, {"  xe\ta", true}, {"xE\"a\"", true}, {"\xE2\x80\x83XE a", true},
        {"XE", false},      {"XEX", false},    {"INDEX", false},
    };
    for (const auto& [instruction, expected] : xe) EXPECT_EQ(is_xe_instruction(instruction), expected) << instruction;
}

}  // namespace
}  // namespace ondrel::docs::preservation
