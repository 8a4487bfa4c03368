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

// Header and footer texts as the PDF export prints them: the split into left, centre and right
// sections, and the expansion of field codes with formatting codes dropped.
TEST(HeaderFooterText, SplitsAtSectionCodes) {
    const struct {
        std::string text;
        HeaderFooterSections want;
    } cases[] = {
        {"&LLeft&CCentre&RPage &P of &N", {"Left", "Centre", "Page &P of &N"}},
        {"Report", {"", "Report", ""}},
        {"&Lone&Rtwo&lthree", {"onethree", "", "two"}},
        {"A&&B", {"", "A&&B", ""}},
        {"&r&\"Arial,Bold\"&14Title", {"", "", "&\"Arial,Bold\"&14Title"}},
        {"100%&", {"", "100%&", ""}},
        {"", {"", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_header_footer_sections(c.text), c.want) << c.text;
}

TEST(HeaderFooterText, ExpandsFieldCodesAndDropsFormatting) {
    HeaderFooterContext context;
    context.sheet_name = "Vendas";
    context.date = "05/03/2024";
    context.time = "09:07";
    context.file_name = "relatório.xlsx";
    context.file_path = "/dados\\";
    context.page_number = 2;
    context.page_count = 5;
    const struct {
        std::string section;
        std::int64_t page;
        std::string want;
    } cases[] = {
        {"Page &P of &N", 2, "Page 2 of 5"},
        {"&p/&n", 2, "2/5"},
        {"&A &a", 2, "Vendas Vendas"},
        {"&D &T", 2, "05/03/2024 09:07"},
        {"&Z&F", 2, "/dados\\relatório.xlsx"},
        {"&P+1", 3, "4"},
        {"&P-5", 2, "-3"},
        {"&P+", 7, "7+"},
        {"&P+x", 7, "7+x"},
        {"&P+10 páginas", 1, "11 páginas"},
        {"&\"Arial,Bold\"&14Title", 1, "Title"},
        {"&\"Arial", 1, ""},
        {"&KFF0000Red", 1, "Red"},
        {"&KFF0", 1, ""},
        {"&BBold&B &I&U&S&G", 1, "Bold "},
        {"A&&B", 1, "A&B"},
        {"100%&", 1, "100%&"},
        {"&é fim", 1, " fim"},
    };
    for (const auto& c : cases) {
        context.page_number = c.page;
        EXPECT_EQ(expand_header_footer_codes(c.section, context), c.want) << c.section;
    }
}

}  // namespace
}  // namespace ondrel::sheets
