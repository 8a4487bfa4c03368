// Colour context, entity decoding, raw captures and the string operations on kept raw XML.
#include <gtest/gtest.h>

#include "slides/reader/raw_fragments.hpp"
#include "slides/reader/tag_writer.hpp"
#include "slides/tests/reader/tag_fixture.hpp"
#include "slides/theme/raw_capture.hpp"
#include "slides/theme/theme_colors.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

TEST(ThemeColors, ResolveAndLuminance) {
    ThemeColors colors;
    colors.scheme = {{"dk1", "000000"}, {"lt1", "FFFFFF"}, {"accent2", "ED7D31"}};
    colors.clr_map = {{"tx1", "lt1"}};
    EXPECT_EQ(resolve_scheme_color(colors, "tx1"), "FFFFFF") << "the colour map comes first";
    EXPECT_EQ(resolve_scheme_color(colors, "bg1"), "FFFFFF") << "bg1 falls back to lt1";
    EXPECT_EQ(resolve_scheme_color(colors, "accent2"), "ED7D31");
    EXPECT_EQ(resolve_scheme_color(colors, "accent6"), std::nullopt);
    EXPECT_EQ(resolve_scheme_color(ThemeColors{}, "tx1"), std::nullopt);

    struct Case {
        const char* color;
        std::optional<std::int64_t> mod;
        std::optional<std::int64_t> off;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"4472C4", 75000, std::nullopt, "2F5597"},
        {"##4472c4", 20000, 80000, "DAE3F3"},
        {"808080", std::nullopt, 100000, "FFFFFF"},
        {"FFFFFF", 50000, std::nullopt, "808080"},
        {"FF00", 50000, std::nullopt, std::nullopt},
        {"GG0000", 50000, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(apply_luminance(c.color, c.mod, c.off), c.expected) << c.color;
}

TEST(ThemeColors, SchemeOfAThemePart) {
    const std::string theme = R"(<a:theme xmlns:a="urn:a"><a:themeElements><a:clrScheme name="x">)"
                              R"(<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>)"
                              R"(<a:accent1><a:srgbClr val="4472C4"></a:srgbClr></a:accent1></a:clrScheme>)"
                              R"(<a:fmtScheme><a:x><a:srgbClr val="123456"/></a:x></a:fmtScheme></a:themeElements></a:theme>)";
    const auto colors = parse_color_scheme(theme);
    EXPECT_EQ(colors.scheme, (std::map<std::string, std::string, std::less<>>{{"dk1", "000000"}, {"lt1", "FFFFFF"}, {"accent1", "4472C4"}}));
    EXPECT_TRUE(colors.clr_map.empty());
    EXPECT_TRUE(parse_color_scheme("<a:theme").scheme.empty());
}

TEST(XmlAttr, DecodingAndLookup) {
    EXPECT_EQ(decode_xml_entities("a &amp;lt; &quot;b&apos; &#8226; &unknown; &"), "a &lt; \"b' \u2022 &unknown; &");
    EXPECT_EQ(decode_xml_entities("\xff"), std::nullopt);
    const test::TagFixture tag(R"(<a:x q:val="1" val="2" bad=x>)");
    EXPECT_EQ(find_attr(tag.event, "val"), "1");
    EXPECT_EQ(xml_local_name("a:b:c"), "c");
    EXPECT_EQ(xml_local_name("a:"), "");
}

TEST(RawCapture, ReSerialisation) {
    const std::string xml = R"(<a:ln w='1' t="a&amp;b" q='say "hi"'><!--c--><a:ln><a:x/></a:ln>t&lt;<?p?></a:ln><a:y/>)";
    xml::Reader reader(xml);
    auto first = reader.next();
    std::string written;
    write_start_tag(written, *first);
    auto capture = start_raw_capture("ln", true, written);
    std::optional<std::string> done;
    while (!done) {
        auto fed = feed_raw_capture(capture, reader.next());
        ASSERT_TRUE(fed.has_value());
        done = *fed;
    }
    EXPECT_EQ(*done, R"(<a:ln w="1" t="a&amp;b" q="say &quot;hi&quot;"><a:ln><a:x/></a:ln>t&lt;</a:ln>)");
    EXPECT_TRUE(capture.buffer.empty());

    const std::string broken = "<p:timing><a></b></p:timing>";
    xml::Reader bad(broken);
    (void)bad.next();
    auto timing = start_raw_capture("timing", true, "<p:timing>");
    Result<std::optional<std::string>, std::string> fed;
    do {
        fed = feed_raw_capture(timing, bad.next());
    } while (fed && !*fed);
    ASSERT_FALSE(fed.has_value());
    EXPECT_TRUE(fed.error().starts_with("leitor XML em timing: ")) << fed.error();
}

TEST(RawFragments, StringOperations) {
    EXPECT_EQ(extract_element_xml("<p:x><p:sndAc><p:stSnd>1</p:stSnd></p:sndAc></p:x>", "sndAc"),
              "<p:sndAc><p:stSnd>1</p:stSnd></p:sndAc>");
    EXPECT_EQ(extract_element_xml("<p:sndAc />", "sndAc"), "<p:sndAc />");
    EXPECT_EQ(extract_element_xml("<p:sndAcX/><p:sndAc>", "sndAc"), std::nullopt);
    EXPECT_TRUE(element_has_content(R"(<a:b c="1"/>)"));
    EXPECT_TRUE(element_has_content("<a:b><a:c/></a:b>"));
    EXPECT_FALSE(element_has_content("<a:b></a:b>"));
    EXPECT_EQ(end_para_rpr_text(R"(<a:endParaRPr lang="en"><a:hlinkClick r:id="rId1"/></a:endParaRPr>)"),
              R"(<a:endParaRPr lang="en"/>)");
    EXPECT_EQ(end_para_rpr_text(R"(<a:endParaRPr lang="en"/>)"), R"(<a:endParaRPr lang="en"/>)");
    const std::string text = "<a><p:g><p:g>X</p:g></p:g></a>";
    EXPECT_EQ(find_enclosing_element(text, text.find('X'), "g"), (std::pair<std::size_t, std::size_t>{8, 20}));
    EXPECT_EQ(find_enclosing_element(text, 5, "g"), std::nullopt) << "no start tag begins before the position";

    const auto split = split_highlight(R"(<a:effectLst/><a:highlight><a:srgbClr val="FFFF00"/></a:highlight><a:uLn/>)");
    EXPECT_EQ(split.rest, "<a:effectLst/><a:uLn/>");
    EXPECT_EQ(split.highlight, "FFFF00");
    EXPECT_EQ(split_highlight("<a:uLn/>").highlight, std::nullopt);
}

}  // namespace
}  // namespace ondrel::slides
