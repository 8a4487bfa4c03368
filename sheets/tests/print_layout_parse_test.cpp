#include "sheets/print_layout.hpp"

#include <gtest/gtest.h>

// The tables name only the fields a case sets; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace ondrel::sheets {
namespace {

TEST(PrintLayoutParse, TagAttributes) {
    using Attrs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(parse_tag_attrs("<brk id=\"3\" man='1' x = \"a&amp;b\""),
              (Attrs{{"id", "3"}, {"man", "1"}, {"x", "a&amp;b"}}));
    EXPECT_EQ(parse_tag_attrs("<brk"), Attrs{});
    EXPECT_EQ(parse_tag_attrs("<brk id=\"3"), Attrs{});  // unclosed value
}

TEST(PrintLayoutParse, PageBreaks) {
    const auto got = parse_page_breaks(
        "<rowBreaks count=\"3\" manualBreakCount=\"2\"><brk id=\"10\" max=\"16383\" man=\"TRUE\"/>"
        "<brk min=\"1\" man=\"1\"/><brk id=\"+5\" min=\"-1\" pt=\"true\"/><brk id=\"x\"/></rowBreaks>");
    const std::vector<PageBreak> want{
        {.id = 10, .max = 16383, .man = true},
        {.id = 5, .min = std::nullopt, .pt = true},
    };
    EXPECT_EQ(got, want);
    EXPECT_TRUE(parse_page_breaks("<colBreaks/>").empty());
}

TEST(PrintLayoutParse, HeaderFooter) {
    const auto hf = parse_header_footer(
        "  <headerFooter differentFirst=\"True\" scaleWithDoc='0'><oddHeader>&amp;CPágina &amp;P</oddHeader>"
        "<oddFooter/><firstFooter></firstFooter></headerFooter>");
    ASSERT_TRUE(hf);
    EXPECT_TRUE(hf->different_first);
    EXPECT_FALSE(hf->different_odd_even);
    EXPECT_EQ(hf->odd_header, "&CPágina &P");
    EXPECT_EQ(hf->odd_footer, "");
    EXPECT_EQ(hf->first_footer, "");
    EXPECT_EQ(hf->even_header, std::nullopt);
    EXPECT_EQ(hf->extra_attrs_xml, " scaleWithDoc=\"0\"");

    const auto empty = parse_header_footer("<headerFooter/>");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->odd_header, std::nullopt);
    EXPECT_EQ(parse_header_footer("<footer/>"), std::nullopt);
    EXPECT_EQ(parse_header_footer("<headerFooter a=\"1"), std::nullopt);
}

}  // namespace
}  // namespace ondrel::sheets
