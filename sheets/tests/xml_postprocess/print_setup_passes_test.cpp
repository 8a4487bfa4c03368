// Print settings written into the sheet part: the block built from the model and the kept
// elements, attribute lists, headers and breaks, the block's place, and the fit-to-page flag.
#include "sheets/xml_postprocess/print_setup.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

constexpr std::string_view kDefaultMargins =
    R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)";

Sheet with(std::optional<std::string> raw, std::optional<PageSetup> setup) {
    Sheet s;
    s.print_setup_raw = std::move(raw);
    s.page_setup = std::move(setup);
    return s;
}

TEST(PrintSetupXml, Block) {
    PageSetup landscape;
    landscape.orientation = Orientation::landscape;
    PageSetup paper;
    paper.paper_size = 9;
    paper.scale = 80;
    PageSetup margins;
    margins.margins = PageMargins{0.5, 0.5, 1, 1, 0.3, 0.3};
    PageSetup cleared;
    cleared.print_options = PrintOptions{};
    const std::vector<PageBreak> breaks{PageBreak{15, std::nullopt, 16383, true, false}};
    PageSetup same_breaks;
    same_breaks.row_breaks = breaks;
    PageSetup no_breaks;
    no_breaks.row_breaks = std::vector<PageBreak>{};
    const std::string raw_breaks = R"(<rowBreaks count="1" manualBreakCount="1" x="y"><brk id="15" max="16383" man="1"/></rowBreaks>)";
    const struct {
        std::string name;
        Sheet sheet;
        std::string want;
    } cases[] = {
        {"kept page setup without its printer settings", with(R"(<pageSetup r:id="rId1" paperSize="9"/>)", std::nullopt),
         std::string(kDefaultMargins) + R"(<pageSetup paperSize="9"/>)"},
        {"orientation alone", with(std::nullopt, landscape),
         std::string(kDefaultMargins) + R"(<pageSetup orientation="landscape"/>)"},
        {"model over kept attributes", with(R"(<pageSetup paperSize="1" orientation="portrait" horizontalDpi="300"/>)", paper),
         std::string(kDefaultMargins) + R"(<pageSetup paperSize="9" orientation="portrait" horizontalDpi="300" scale="80"/>)"},
        {"margins", with(std::nullopt, margins),
         R"(<pageMargins left="0.5" right="0.5" top="1" bottom="1" header="0.3" footer="0.3"/>)"},
        {"cleared options keep the others", with(R"(<printOptions gridLines="1" gridLinesSet="1"/>)", cleared),
         R"(<printOptions gridLinesSet="1"/>)" + std::string(kDefaultMargins)},
        {"empty options", with(std::nullopt, cleared), "<printOptions/>" + std::string(kDefaultMargins)},
        {"equal breaks kept as read", with(raw_breaks, same_breaks), std::string(kDefaultMargins) + raw_breaks},
        {"empty breaks dropped", with(raw_breaks, no_breaks), std::string(kDefaultMargins)},
    };
    for (const auto& c : cases) EXPECT_EQ(print_setup_block(c.sheet), c.want) << c.name;
}

TEST(PrintSetupXml, HeadersBreaksAndAttributes) {
    HeaderFooter hf;
    hf.different_first = true;
    hf.odd_header = "&CRelatório & <b>";
    hf.even_footer = "";
    EXPECT_EQ(write_header_footer_xml(hf),
              R"(<headerFooter differentFirst="1"><oddHeader>&amp;CRelatório &amp; &lt;b&gt;</oddHeader></headerFooter>)");
    EXPECT_EQ(write_header_footer_xml(HeaderFooter{}), std::nullopt);
    HeaderFooter flags_only;
    flags_only.different_odd_even = true;
    flags_only.extra_attrs_xml = R"( alignWithMargins="0")";
    EXPECT_EQ(write_header_footer_xml(flags_only), R"(<headerFooter differentOddEven="1" alignWithMargins="0"/>)");

    EXPECT_EQ(write_page_breaks_xml("colBreaks", {PageBreak{4, std::nullopt, 9, false, true}, PageBreak{2, 0, std::nullopt, true, false},
                                                  PageBreak{4, 1, 1, true, true}}),
              R"(<colBreaks count="2" manualBreakCount="1"><brk id="2" min="0" man="1"/><brk id="4" max="9" pt="1"/></colBreaks>)");
    EXPECT_EQ(write_page_breaks_xml("rowBreaks", {}), std::nullopt);

    EXPECT_EQ(parse_tag_attributes(R"(<pageSetup paperSize="9" orientation='landscape' bad/x="1" r:id="rId1"/>)"),
              (AttrList{{"paperSize", "9"}, {"orientation", "landscape"}, {"r:id", "rId1"}}));
    EXPECT_EQ(parse_tag_attributes(R"( gridLinesSet="1")"), (AttrList{{"gridLinesSet", "1"}}));
    EXPECT_TRUE(parse_tag_attributes("<printOptions/>").empty());
    AttrList list{{"a", "1"}, {"b", "2"}};
    upsert_attr(list, "a", "3");
    upsert_attr(list, "c", "4");
    EXPECT_EQ(list, (AttrList{{"a", "3"}, {"b", "2"}, {"c", "4"}}));
}

TEST(PrintSetupXml, PlacesInTheSheet) {
    const std::string block = "<pageMargins/>";
    EXPECT_EQ(place_print_block(R"(<worksheet><sheetData/><pageMargins left="1"/><pageSetup/><drawing/></worksheet>)", block),
              "<worksheet><sheetData/><pageMargins/><drawing/></worksheet>");
    EXPECT_EQ(place_print_block("<worksheet><sheetData/></worksheet>", block), "<worksheet><sheetData/><pageMargins/></worksheet>");
    EXPECT_EQ(place_print_block("<other/>", block), std::nullopt);

    const struct {
        std::string sheet, want;
    } fits[] = {
        {"<worksheet><sheetPr/><sheetData/></worksheet>",
         R"(<worksheet><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><sheetData/></worksheet>)"},
        {R"(<worksheet><sheetPr codeName="X"><tabColor rgb="FF00FF00"/></sheetPr></worksheet>)",
         R"(<worksheet><sheetPr codeName="X"><tabColor rgb="FF00FF00"/><pageSetUpPr fitToPage="1"/></sheetPr></worksheet>)"},
        {R"(<worksheet><sheetPr><pageSetUpPr fitToPage="0"/></sheetPr></worksheet>)",
         R"(<worksheet><sheetPr><pageSetUpPr fitToPage="0"/></sheetPr></worksheet>)"},
        {R"(<worksheet xmlns="m"><sheetData/></worksheet>)",
         R"(<worksheet xmlns="m"><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><sheetData/></worksheet>)"},
    };
    for (const auto& c : fits) EXPECT_EQ(add_fit_to_page(c.sheet), c.want) << c.sheet;

    Workbook wb;
    wb.sheets.resize(2);
    PageSetup fit;
    fit.fit_to_width = 1;
    wb.sheets[0].page_setup = fit;
    wb.sheets[1].page_setup = fit;
    auto p = package({{"xl/worksheets/sheet2.xml", "<worksheet><sheetData/><pageMargins/></worksheet>"}});
    ASSERT_TRUE(inject_print_setup_into_sheet_xml(p, wb));  // sheet1 is missing: skipped
    ASSERT_TRUE(inject_page_setup_pr_into_sheet_xml(p, wb));
    EXPECT_EQ(text(p, "xl/worksheets/sheet2.xml"),
              R"(<worksheet><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><sheetData/>)" + std::string(kDefaultMargins) +
                  R"(<pageSetup fitToWidth="1"/></worksheet>)");
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
