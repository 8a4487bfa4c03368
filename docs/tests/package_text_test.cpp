#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "docs/package/rels_text.hpp"
#include "docs/package/xml_scan.hpp"

namespace ondrel::docs {
namespace {

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(XmlScan, StartTagsNeedANameDelimiter) {
    const std::vector<std::tuple<std::string_view, std::string_view, std::optional<std::size_t>>> cases = {
        {"<w:rPr/><w:r>", "w:r", 8},
        {"<w:pPr><w:pBdr/></w:pPr><w:p\n>", "w:p", 24},
        {"<w:p", "w:p", std::nullopt},  // ends at the end of the text
        {"<w:rFonts/>", "w:r", std::nullopt},
        {"<w:b/>", "w:b", 0},
    };
    for (const auto& [xml, name, want] : cases) EXPECT_EQ(find_element_start(xml, name), want) << xml;
}

TEST(XmlScan, ElementSpans) {
    const std::string_view xml = "<w:p><w:p>x</w:p></w:p><w:b/><w:i>";
    const auto outer = element_span(xml, 0);
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->name, "w:p");
    EXPECT_EQ(outer->end, 17u);  // the first closing tag wins, even the inner one
    EXPECT_EQ(element_span(xml, 23)->end, 29u);  // self-closing
    EXPECT_EQ(element_span(xml, 29)->end, 34u);  // unclosed: the start tag alone
    EXPECT_FALSE(element_span("<w:p", 0));
}

TEST(XmlScan, ValuesAndToggles) {
    EXPECT_EQ(start_tag_w_val("<w:jc w:val=\"center\"/>"), "center");
    EXPECT_EQ(start_tag_w_val("<w:jc w:val='center'/>"), std::nullopt);
    EXPECT_EQ(start_tag_w_val("<w:jc/><w:x w:val=\"a\"/>"), std::nullopt);  // only the first tag
    EXPECT_EQ(child_w_val("<w:rPr><w:sz w:val=\"\"/></w:rPr>", "w:sz"), "");
    const std::vector<std::pair<std::string_view, std::optional<bool>>> toggles = {
        {"<w:b/>", true},        {"<w:b w:val=\"0\"/>", false},   {"<w:b w:val=\" off \"/>", false},
        {"<w:b w:val=\"false\"/>", false}, {"<w:b w:val=\"FALSE\"/>", true}, {"<w:b w:val=\"\"/>", true},
        {"<w:bCs/>", std::nullopt},
    };
    for (const auto& [xml, want] : toggles) EXPECT_EQ(child_toggle(xml, "w:b"), want) << xml;
}

TEST(XmlScan, RunSpans) {
    const std::vector<std::pair<std::string_view, Spans>> cases = {
        {"<w:p><w:r><w:t>a</w:t></w:r><w:r w:rsidR=\"1\">b</w:r></w:p>", {{5, 28}, {28, 52}}},
        {"<w:rPr/><w:r\t>x</w:r><w:r/>", {}},  // tab after the name and self-closing runs are not runs
        {"<w:r>cut", {{0, 8}}},
        {"<w:r", {{0, 4}}},
    };
    for (const auto& [xml, want] : cases) EXPECT_EQ(run_spans(xml), want) << xml;
}

TEST(XmlScan, QuotedAttributeValues) {
    EXPECT_EQ(quoted_attr_value("<a x='1' x=\"2\"/>", "x"), "2");  // double quotes first
    EXPECT_EQ(quoted_attr_value("<a x='1'/>", "x"), "1");
    EXPECT_EQ(quoted_attr_value("<a wx=\"3\"/>", "x"), "3");
    EXPECT_EQ(quoted_attr_value("<a x=\"open", "x"), "open");
    EXPECT_EQ(quoted_attr_value("<a/>", "x"), std::nullopt);
}

TEST(RelsText, Relationships) {
    const std::string rels =
        "<Relationships xmlns=\"r\"><Relationship Id=\"rId10\" Target=\"media/b.png\"/>"
        "<Relationship Id=\"rId1\" TargetMode=\"External\" Target=\"http://x/media/c.png\"/>"
        "<Relationship Id=\"rId2\" Target=\"/word/media/a.png\"/>"
        "<Relationship Id=\"rId3\" Target=\"media/b.png\"/>"
        "<Relationship Id=\"rId4\" Target=\"../customXml/item1.xml\"/></Relationships>";
    const auto elements = split_relationship_elements(rels);
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0], " Id=\"rId10\" Target=\"media/b.png\"/");
    EXPECT_EQ(rel_target_by_id(rels, "rId1"), "word/http:/x/media/c.png");
    EXPECT_EQ(rel_target_by_id(rels, "rId4"), "customXml/item1.xml");
    EXPECT_EQ(rel_target_by_id(rels, "rId9"), std::nullopt);
    EXPECT_EQ(xml_attr_value(elements[1], "Target"), "http://x/media/c.png");
    EXPECT_EQ(media_targets_of_rels(rels), (std::vector<std::string>{"word/media/b.png", "word/media/a.png"}));
    EXPECT_TRUE(media_targets_of_rels("\xff<Relationship Id=\"a\" Target=\"media/x.png\"/>").empty());
}

TEST(RelsText, Paths) {
    const std::vector<std::tuple<std::string_view, std::string_view, std::string_view>> cases = {
        {"word", "media/image1.png", "word/media/image1.png"},
        {"word", "../customXml/item1.xml", "customXml/item1.xml"},
        {"word", "../../x", "x"},
        {"", "word/document.xml", "word/document.xml"},
        {"word", "/a/../b", "a/../b"},
        {"word", "./media//x.png", "word/media/x.png"},
    };
    for (const auto& [folder, target, want] : cases) EXPECT_EQ(resolve_package_path(folder, target), want);
    EXPECT_EQ(word_part_path("//word/document.xml"), "word/document.xml");
    EXPECT_EQ(word_part_path("footer1.xml"), "word/footer1.xml");
    EXPECT_EQ(rels_source_dir("word/_rels/document.xml.rels"), "word");
    EXPECT_EQ(rels_source_dir("_rels/.rels"), "");
    EXPECT_EQ(rels_source_dir("word/document.xml"), "");
}

TEST(RelsText, ContentTypes) {
    const std::string ct = "<Types><Default Extension=\"PNG\" ContentType=\"image/png\"/></Types><!--</Types>-->";
    EXPECT_EQ(ensure_content_type_default(ct, "png", "image/png"), ct);
    EXPECT_EQ(ensure_content_type_default(ct, "jpeg", "image/jpeg"),
              "<Types><Default Extension=\"PNG\" ContentType=\"image/png\"/>"
              "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/></Types><!--</Types>-->");
    EXPECT_EQ(ensure_content_type_default("<Types>", "png", "image/png"), "<Types>");
    // Case-sensitive presence test: png is added beside PNG; unknown types are octet streams.
    EXPECT_EQ(ensure_image_content_type_defaults("<Types></Types>", {"png", "xyz", "png"}),
              "<Types><Default Extension=\"png\" ContentType=\"image/png\"/>"
              "<Default Extension=\"xyz\" ContentType=\"application/octet-stream\"/></Types>");
    EXPECT_EQ(ensure_content_type_override(ct, "/word/footer1.xml", "f"),
              "<Types><Default Extension=\"PNG\" ContentType=\"image/png\"/></Types><!--"
              "<Override PartName=\"/word/footer1.xml\" ContentType=\"f\"/></Types>-->");
    const std::string with = "<Types><Override PartName=\"/word/footer1.xml\" ContentType=\"f\"/></Types>";
    EXPECT_EQ(ensure_content_type_override(with, "/word/footer1.xml", "g"), with);
}

TEST(RelsText, PreservedPartsInSet) {
    const caches::PreservedEntries preserved = {
        {"[Content_Types].xml", "t"},
        {"_rels/.rels", "r"},
        {"customXml/_rels/item1.xml.rels", "ir"},
        {"customXml/item1.xml", "c"},
        {"word/_rels/document.xml.rels", "d"},
        {"word/header1.xml", "h"},
        {"word/media/image1.png", "p"},
        {"word/vbaProject.bin", "v"},
    };
    using Parts = std::vector<std::pair<std::string_view, std::string_view>>;
    struct Case {
        const char* what;
        std::set<std::string, std::less<>> names;
        Parts want;
    };
    const std::vector<Case> cases = {
        {"every name present: only the non-relationship parts, in name order",
         {"[Content_Types].xml", "_rels/.rels", "customXml/_rels/item1.xml.rels", "customXml/item1.xml",
          "word/_rels/document.xml.rels", "word/header1.xml", "word/media/image1.png", "word/vbaProject.bin"},
         {{"customXml/item1.xml", "c"}, {"word/header1.xml", "h"}, {"word/media/image1.png", "p"},
          {"word/vbaProject.bin", "v"}}},
        {"a part the saved package dropped is not visited",
         {"customXml/item1.xml", "word/document.xml", "word/media/IMAGE1.png"},
         {{"customXml/item1.xml", "c"}}},
        {"no names", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(preserved_parts_in_set(preserved, c.names), c.want) << c.what;
}

}  // namespace
}  // namespace ondrel::docs

#include "docs/package/value_parsers.hpp"

namespace ondrel::docs {
namespace {

TEST(ValueParsers, AttributeValues) {
    EXPECT_EQ(parse_border_style("thinThickSmallGap"), BorderStyle(BorderStyleKind::ThinThickSmallGap));
    EXPECT_EQ(parse_border_style("inset"), BorderStyle(BorderStyleKind::Inset));
    EXPECT_EQ(parse_border_style("Single").kind(), BorderStyleKind::Other);
    EXPECT_EQ(parse_border_style("Single").text(), "Single");
    const std::vector<std::pair<std::string_view, TabAlignment>> tabs = {
        {"center", TabAlignment::Center}, {"end", TabAlignment::End},   {"right", TabAlignment::End},
        {"Center", TabAlignment::Start},  {"bar", TabAlignment::Bar},   {"", TabAlignment::Start},
    };
    for (const auto& [value, want] : tabs) EXPECT_EQ(parse_tab_alignment(value), want) << value;
    EXPECT_EQ(parse_shading_pattern("nil"), ShadingPattern(ShadingPatternKind::Nil));
    EXPECT_EQ(parse_shading_pattern("pct10").text(), "pct10");
}

TEST(ValueParsers, DrawingFragments) {
    EXPECT_EQ(src_rect_xml(ImageCrop{1000, 0, 0, -500}), "<a:srcRect l=\"1000\" b=\"-500\"/>");
    EXPECT_EQ(src_rect_xml(ImageCrop{}), "<a:srcRect/>");
    EXPECT_EQ(drawing_image_rel_id("<a:blip r:embed=\"\" r:link=\"rId9\"/>"), "rId9");
    EXPECT_EQ(drawing_image_rel_id("<a:blip r:embed=\"rId2\" r:link=\"rId9\"/>"), "rId2");
    EXPECT_EQ(drawing_image_rel_id("<a:blip/>"), std::nullopt);
    EXPECT_EQ(strip_drop_cap_marker("<w:t>__DROPCAP:3__Era</w:t>"), "<w:t>Era</w:t>");
    EXPECT_EQ(strip_drop_cap_marker("<w:t>__DROPCAP:3</w:t>"), "<w:t>__DROPCAP:3</w:t>");
    EXPECT_EQ(canonical_image_extension("jpg"), "jpeg");
    EXPECT_EQ(canonical_image_extension("JPG"), "JPG");
}

TEST(ValueParsers, ModelWalks) {
    Document document;
    document.blocks = {
        Block{Paragraph{.runs = {docs::Run{.footnote_ref = 4}}}},
        Block{RawXml{.content = "<a/>"}},
        Block{Table{.rows = {TableRow{.cells = {TableCell{.blocks = {Block{Paragraph{.runs = {docs::Run{.footnote_ref = 9}}}}}}}}}}},
        Block{List{.items = {ListItem{}, ListItem{.runs = {docs::Run{.endnote_ref = 2}, docs::Run{.footnote_ref = 5}}}}}},
        Block{RawXml{.content = "<b/>"}},
    };
    using Refs = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
    EXPECT_EQ(collect_footnote_refs(document), (Refs{{0, 4}, {2, 5}}));
    EXPECT_EQ(collect_endnote_refs(document), (Refs{{2, 2}}));
    const auto raw = raw_xml_block_texts(document.blocks);
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[1], (std::pair<std::size_t, std::string>{1, "<b/>"}));
}

TEST(ValueParsers, IntactSnapshotParts) {
    const std::vector<caches::SnapshotPart> parts = {
        {.part_name = "word/header2.xml", .bytes = "<w:hdr>A</w:hdr>", .variant = "first", .is_header = true},
        {.part_name = "word/footer3.xml", .bytes = "<w:ftr>B</w:ftr>", .variant = "even", .is_header = false},
        {.part_name = "word/header4.xml", .bytes = "<w:hdr>C</w:hdr>", .variant = "even", .is_header = true},
    };
    using Intact = std::vector<IntactSnapshotPart>;
    struct Case {
        const char* what;
        std::optional<caches::PreservedEntries> preserved;
        Intact want;
    };
    const std::vector<Case> cases = {
        {"no preserved entries", std::nullopt, {}},
        {"an empty map", caches::PreservedEntries{}, {}},
        {"all unchanged, in the snapshot's order",
         caches::PreservedEntries{{"word/footer3.xml", "<w:ftr>B</w:ftr>"},
                                  {"word/header2.xml", "<w:hdr>A</w:hdr>"},
                                  {"word/header4.xml", "<w:hdr>C</w:hdr>"}},
         {{"first", true, "word/header2.xml"}, {"even", false, "word/footer3.xml"}, {"even", true, "word/header4.xml"}}},
        {"one byte changed, one part missing",
         caches::PreservedEntries{{"word/header2.xml", "<w:hdr>a</w:hdr>"}, {"word/header4.xml", "<w:hdr>C</w:hdr>"}},
         {{"even", true, "word/header4.xml"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(intact_snapshot_parts(parts, c.preserved), c.want) << c.what;
}

}  // namespace
}  // namespace ondrel::docs
