// Escaping and the text-level searches the slide writer runs over raw XML.
#include <gtest/gtest.h>

#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

TEST(WriterXmlText, Escaping) {
    const std::pair<std::string, std::string> attributes[] = {
        {R"(a<b & "c" 'd'>)", "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;"},
        {"&amp;", "&amp;amp;"},
        {"soft\vbreak", "softbreak"},  // pasted U+000B is not allowed in XML
        {"tab\there", "tab&#9;here"},
        {"\xEF\xBF\xBE", ""},
        {"", ""},
    };
    for (const auto& [in, expected] : attributes) EXPECT_EQ(xml_escape(in), expected) << in;

    std::string text;
    append_text_escaped(text, R"(a<b & "q" 'x' ]]>)");
    EXPECT_EQ(text, R"(a&lt;b &amp; "q" 'x' ]]&gt;)");
}

TEST(WriterXmlText, FindTagAndElementEnd) {
    EXPECT_EQ(find_tag(R"(<p:cNvPrX/><p:cNvPr id="3"/>)", "<p:cNvPr", 0), 11u);
    EXPECT_EQ(find_tag("abc<p:cNvPr", "<p:cNvPr", 0), std::nullopt);
    EXPECT_EQ(find_tag("<p:cNvPr\xC2\xA0id=\"1\"/>", "<p:cNvPr", 0), 0u);  // no-break space counts
    EXPECT_EQ(find_tag(R"(<p:cNvPr/><p:cNvPr/>)", "<p:cNvPr", 1), 10u);

    struct Case {
        std::string text;
        std::optional<std::size_t> end;
    };
    const std::string with_child = R"(<p:cNvPr id="2"><a:hlinkClick r:id="rId1"/></p:cNvPr>tail)";
    const Case cases[] = {
        {R"(<p:cNvPr id="2" name="x"/>)", 26},
        {with_child, with_child.size() - 4},
        {R"(<p:cNvPr id="2">)", std::nullopt},
        {R"(<p:cNvPr id="2")", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(element_end(c.text, 0, "<p:cNvPr"), c.end) << c.text;
}

TEST(WriterXmlText, IdAttribute) {
    const std::pair<std::string, std::optional<std::uint32_t>> cases[] = {
        {R"(<p:cNvPr id=" 12 " name="a"/>)", 12},
        {R"(<p:cNvPr id="+7"/>)", 7},
        {R"(<p:cNvPr id="-1"/>)", std::nullopt},
        {R"(<p:cNvPr id="4294967296"/>)", std::nullopt},
        {R"(<p:cNvPr id="4294967295"/>)", 4294967295u},
        {R"(<a:hlinkClick r:id="rId3"/>)", std::nullopt},
        {R"(<p:cNvPr id="+"/>)", std::nullopt},
        {R"(<p:cNvPr spid="4" id='9'/>)", 9},
        {R"(cNvPr id = "7" name="x")", std::nullopt},
        {R"(cNvPr descr="x id=5" id="6")", 6},
        {"id=\"3\"", 3},
    };
    for (const auto& [tag, id] : cases) EXPECT_EQ(id_attr_u32(tag), id) << tag;

    const std::string tag = "cNvPr  id='7'";
    const auto range = attr_value_range(tag, "id");
    ASSERT_TRUE(range);
    EXPECT_EQ(tag.substr(range->first, range->second - range->first), "7");
}

TEST(WriterXmlText, ElementAttributes) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {R"(<p:transition spd="slow" advClick="0"/>)", R"( spd="slow" advClick="0")"},
        {"<p:transition\nspd=\"fast\">", ""},
        {"<p:transition>", ""},
        {R"(<p:transition spd="fast" />)", R"( spd="fast")"},
        {R"(<p:transitionX a="1"/><p:transition b="2">)", R"( b="2")"},
        {R"(<p:transition spd="med")", R"( spd="med")"},
        {std::nullopt, ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(kept_element_attributes(text, "transition"), expected);
}

TEST(WriterXmlText, FragmentScans) {
    std::set<std::uint32_t> ids;
    collect_cnvpr_ids(R"(<p:cNvPr descr="a>b" id="4"/><p:cNvPr id="x"/><a:cNvPr id="+9">)", ids);
    EXPECT_EQ(ids, (std::set<std::uint32_t>{4, 9}));
    // In document order, repeats kept.
    EXPECT_EQ(collect_block_cnvpr_ids(R"(<p:cNvPr id="7"/><p:cNvPr id="x"/><p:cNvPr id="+3"/><p:cNvPr id="7"/>)"),
              (std::vector<std::uint32_t>{7, 3, 7}));

    const std::pair<std::string, bool> references[] = {
        {R"(<p:ext><a14:m r:embed="rId3"/></p:ext>)", true},
        {R"(<x r:id="rId1"/>)", true},
        {R"(<x r:cs="rId1"/>)", true},
        {R"(<x xmlns:r="urn:r" id="1"/>)", false},
        {R"(<x r:id = "rId1"/>)", false},
    };
    for (const auto& [text, expected] : references) EXPECT_EQ(references_relationship(text), expected) << text;

    const std::tuple<std::string, std::string, bool> single[] = {
        {"  <mc:AlternateContent><mc:Choice/></mc:AlternateContent>\n", "AlternateContent", true},
        {"<!-- c --><p:sp/>", "sp", true},
        {"<p:sp/><p:sp/>", "sp", false},
        {"x<a/>", "a", false},
        {"<p:sp>", "sp", false},
        {"<p:sp/></p:sp>", "sp", false},
        {"<p:pic/>", "sp", false},
        {"", "sp", false},
    };
    for (const auto& [fragment, name, expected] : single) {
        EXPECT_EQ(is_single_element(fragment, name), expected) << fragment;
    }

    EXPECT_EQ(element_local_name("a:latin"), "latin");
    EXPECT_EQ(element_local_name("latin"), "latin");
    EXPECT_EQ(element_local_name("a:\xFF"), "");
}

TEST(WriterXmlText, HexColoursAndLineEnds) {
    const std::pair<std::string, std::optional<std::string>> colours[] = {
        {"#ff00aa", "FF00AA"}, {"FF00AA", "FF00AA"}, {"#abc", std::nullopt},
        {"12345G", std::nullopt}, {"##123456", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [in, out] : colours) EXPECT_EQ(normalize_hex_color(in), out) << in;

    std::string out;
    write_line_end(out, "tailEnd", LineEnd{"triangle", std::nullopt, std::nullopt});
    write_line_end(out, "headEnd", std::nullopt);
    write_line_end(out, "headEnd", LineEnd{"", "lg", "a\"b"});
    EXPECT_EQ(out, R"(<a:tailEnd type="triangle"/><a:headEnd type="" w="lg" len="a&quot;b"/>)");
}

TEST(WriterXmlText, TagRangesAndDecodedValues) {
    const std::string text = R"(<a:buBlipX/><a:buBlip a="x>y"><a:blip/></a:buBlip>)";
    const auto range = find_tag_range(text, "a:buBlip", 0);
    ASSERT_TRUE(range);
    EXPECT_EQ(text.substr(range->first, range->second - range->first), R"(<a:buBlip a="x>y">)");
    EXPECT_EQ(find_tag_range(text, "a:buBlip", range->second), std::nullopt);

    EXPECT_EQ(decoded_attr_value(R"(<a t="&amp;lt; &quot;q&quot;"/>)", "t"), R"(&lt; "q")");
    EXPECT_EQ(decoded_attr_value(R"(<a t="1"/>)", "u"), std::nullopt);
}

TEST(WriterXmlText, RunPropertyChildren) {
    EXPECT_EQ(strip_highlight(R"(<a:latin/><a:highlight><a:srgbClr val="FF0000"/></a:highlight><a:ea/>)"),
              "<a:latin/><a:ea/>");
    EXPECT_EQ(strip_highlight("<a:highlight><a:ea/>"), "<a:highlight><a:ea/>");

    const auto children = split_rpr_children(R"(<a:ea typeface="x"/> <a:ln w="1"><a:noFill/></a:ln><a:rtl/>)");
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], (std::pair<std::string, std::string>{"ea", R"(<a:ea typeface="x"/>)"}));
    EXPECT_EQ(children[1], (std::pair<std::string, std::string>{"ln", R"(<a:ln w="1"><a:noFill/></a:ln>)"}));

    // Text that does not read as elements is kept after what did.
    const auto broken = split_rpr_children(R"(<a:ea/><a:cs>)");
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken[1].second, "<a:cs>");

    EXPECT_EQ(order_rpr_children({{"extLst", "E"}, {"rtl", "R"}, {"foo", "F"}, {"hlinkMouseOver", "M"},
                                  {"hlinkClick", "C"}, {"sym", "S"}, {"cs", "c"}, {"ea", "e"}, {"latin", "l"},
                                  {"uFill", "u"}, {"uLn", "U"}, {"highlight", "h"}, {"effectLst", "x"},
                                  {"solidFill", "s"}, {"noFill", "n"}, {"ln", "L"}}),
              "LsnxhUulecSCMFRE");
}

}  // namespace
}  // namespace ondrel::slides
