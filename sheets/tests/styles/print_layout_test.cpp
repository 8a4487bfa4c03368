#include "sheets/styles/print_layout.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::styles {
namespace {

TEST(PrintLayout, ElementsInFileOrderExactlyAsWritten) {
    const struct {
        const char* what;
        std::string xml;
        std::optional<std::string> want;
    } cases[] = {
        {"file order, not name order",
         "<worksheet><sheetData/><headerFooter><oddHeader>&amp;C1</oddHeader></headerFooter>"
         "<pageSetup orientation=\"landscape\"/><printOptions gridLines=\"1\"/></worksheet>",
         "<headerFooter><oddHeader>&amp;C1</oddHeader></headerFooter><pageSetup orientation=\"landscape\"/>"
         "<printOptions gridLines=\"1\"/>"},
        {"row breaks whole",
         "<worksheet><rowBreaks count=\"2\">\n<brk id=\"3\" max=\"16383\"/><brk id=\"7\"/></rowBreaks>"
         "<colBreaks/></worksheet>",
         "<rowBreaks count=\"2\">\n<brk id=\"3\" max=\"16383\"/><brk id=\"7\"/></rowBreaks><colBreaks/>"},
        {"longer names and other case are not these elements",
         "<worksheet><pageSetupPr/><PageMargins left=\"1\"/><pageMargins\tleft=\"0.7\"/></worksheet>",
         "<pageMargins\tleft=\"0.7\"/>"},
        {"an unclosed element is its start tag",
         "<worksheet><headerFooter differentFirst=\"1\"><oddHeader>x</oddHeader>",
         "<headerFooter differentFirst=\"1\">"},
        {"a name at the very end", "<worksheet><pageSetup", std::nullopt},
        {"nothing", "<worksheet><sheetData/></worksheet>", std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = extract_print_layout_xml(c.xml);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(*r, c.want) << c.what;
    }
}

TEST(PrintLayout, TextThatIsNotUtf8IsAnError) {
    auto r = extract_print_layout_xml("<worksheet>\xc3(<pageSetup/></worksheet>");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "worksheet XML nao e' UTF-8: sequência UTF-8 inválida a partir do byte 11");
}

TEST(PrintLayout, StripSheetPrefix) {
    EXPECT_EQ(strip_sheet_prefix("'Plan 1'!$A$1:$D$20"), "$A$1:$D$20");
    EXPECT_EQ(strip_sheet_prefix("$1:$2"), "$1:$2");
    EXPECT_EQ(strip_sheet_prefix("Plan1!"), "");
    EXPECT_EQ(strip_sheet_prefix("'a!b'!C3"), "C3");
}

}  // namespace
}  // namespace ondrel::sheets::styles
