// What the styles reader adds to the worksheet pass: inline formats of conditional formats, the
// auto filter's raw element and colour filters, print areas and titles.
#include "sheets/styles/auto_filter.hpp"
#include "sheets/styles/conditional_formats.hpp"
#include "sheets/styles/print_names.hpp"
#include "sheets/styles/worksheet_extras.hpp"
#include "sheets/tests/styles/styles_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::styles {
namespace {

RawCfRule raw_rule(CfRuleKind kind, std::optional<std::uint32_t> dxf_id, std::uint32_t priority = 1) {
    RawCfRule r;
    r.rule.range = "A1:A3";
    r.rule.priority = priority;
    r.rule.kind = std::move(kind);
    r.dxf_id = dxf_id;
    return r;
}

TEST(ConditionalFormatResolution, InlineFormats) {
    std::vector<RawDxf> dxfs(3);
    dxfs[2].font_color = "9C0006";
    dxfs[2].bold = true;
    CfTopN top;
    top.rank = 5;
    top.dxf_id = 0;
    CfColorScale scale;
    scale.min_color = "FF0000";
    const std::vector<RawCfRule> raw{raw_rule(CfCellIs{}, 2, 5), raw_rule(CfCellIs{}, 3, 1),
                                     raw_rule(CfDuplicateValues{}, 2), raw_rule(top, 0), raw_rule(scale, 2)};
    const auto got = resolve_conditional_formats(raw, dxfs);
    ASSERT_EQ(got.size(), raw.size());
    CfFormat red;
    red.font_color = "9C0006";
    red.bold = true;
    EXPECT_EQ(std::get<CfCellIs>(got[0].kind).format, red);
    EXPECT_EQ(got[0].priority, 5u);  // document order, not priority order
    EXPECT_EQ(std::get<CfCellIs>(got[1].kind).format, CfFormat{});  // dxfId past the list
    EXPECT_EQ(std::get<CfDuplicateValues>(got[2].kind).format, red);
    EXPECT_EQ(got[3], raw[3].rule);
    EXPECT_EQ(got[4], raw[4].rule);
    EXPECT_EQ(std::get<CfCellIs>(resolve_conditional_formats(raw, {})[0].kind).format, CfFormat{});
}

TEST(AutoFilterCompletion, RawElement) {
    const struct {
        const char* what;
        std::string xml;
        std::optional<std::string> want;
    } cases[] = {
        {"blank choice", "<autoFilter ref=\"A1:B5\"><filterColumn colId=\"0\"><filters blank=\"1\"/></filterColumn></autoFilter>",
         "<autoFilter ref=\"A1:B5\"><filterColumn colId=\"0\"><filters blank=\"1\"/></filterColumn></autoFilter>"},
        {"date grouping", "<x/><autoFilter ref=\"A1\"><dateGroupItem year=\"2024\"/></autoFilter><y/>",
         "<autoFilter ref=\"A1\"><dateGroupItem year=\"2024\"/></autoFilter>"},
        {"plain values", "<autoFilter ref=\"A1\"><filter val=\"a\"/></autoFilter>", std::nullopt},
        {"self-closed", "<autoFilter blank=\"1\"/>", "<autoFilter blank=\"1\"/>"},
        {"no end tag", "<autoFilter ref=\"A1\" blank=\"1\"><filter/>", "<autoFilter ref=\"A1\" blank=\"1\">"},
        {"longer name first", "<autoFilterX/><autoFilter blank=\"1\"/>", std::nullopt},
        {"not UTF-8", "<autoFilter blank=\"\xff\"/>", std::nullopt},
    };
    for (const auto& c : cases) {
        AutoFilter f;
        capture_auto_filter_xml(c.xml, f);
        EXPECT_EQ(f.raw_xml, c.want) << c.what;
    }
}

TEST(AutoFilterCompletion, ColorFilters) {
    const std::vector<std::string> dxfs{
        "<dxf><fill><patternFill><bgColor theme=\"4\"/></patternFill></fill></dxf>",
        "<dxf><font><b/></font><fill><patternFill><bgColor rgb=\"FF00FF00\"/></patternFill></fill></dxf>",
        "<dxf><font><color rgb=\"0000FF00\"/></font><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/>"
        "</patternFill></fill></dxf>",
    };
    const struct {
        const char* what;
        std::string id;
        bool cell_color;
        std::optional<std::string> color;
        std::optional<std::string> dxf;
    } cases[] = {
        {"fill colour", "2", true, "FF0000", dxfs[2]},
        {"font colour", "2", false, "00FF00", dxfs[2]},
        {"font colour falls back to the background", "1", false, "00FF00", dxfs[1]},
        {"theme background", "+0", true, "4472C4", dxfs[0]},
        {"past the list", "3", true, std::nullopt, std::nullopt},
        {"not a number", "x", true, std::nullopt, std::nullopt},
        {"empty", "", true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        AutoFilter f;
        f.filter_columns.resize(2);
        f.filter_columns[0].color = ColorFilter{c.cell_color, std::nullopt, std::string(kColorFilterMarker) + c.id};
        f.filter_columns[1].color = ColorFilter{true, "ABCDEF", "<dxf/>"};  // no marker: left alone
        resolve_color_filters(f, dxfs, testing::kOfficeColors);
        EXPECT_EQ(f.filter_columns[0].color, (ColorFilter{c.cell_color, c.color, c.dxf})) << c.what;
        EXPECT_EQ(f.filter_columns[1].color, (ColorFilter{true, "ABCDEF", "<dxf/>"})) << c.what;
    }
}

std::string defined_names(const std::string& names) {
    return "<workbook><sheets><sheet name=\"a\"/><sheet name=\"b\"/></sheets><definedNames>" + names +
           "</definedNames></workbook>";
}

TEST(PrintNames, AreasAndTitles) {
    const auto names = scan_print_names(defined_names(
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'My Sheet'!$A$1:$C$9</definedName>"
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\"> Sheet1!$A$1:$B$2,Sheet1!$D$4:$E$5 </definedName>"
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">$Z$1</definedName>"
        "<definedName name=\"_xlnm.print_area\" localSheetId=\"1\">$A$1</definedName>"
        "<definedName name=\"_xlnm.Print_Area\">$A$1</definedName>"
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"2\">$A$1</definedName>"
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\" hidden=\"1\" x:comment=\"a&amp;&quot;b\">"
        "Sheet1!$A:$B,Sheet1!$1:$3</definedName>"
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">'a,b'!$1:$1,'a,b'!$$,'a,b'!$-1</definedName>"
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">$$</definedName>"
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\"/>"));
    const std::vector<PrintAreaEntry> areas{{0, "$A$1:$C$9"}, {1, "$D$4:$E$5"}, {0, "$Z$1"}, {2, "$A$1"}};
    EXPECT_EQ(names.areas, areas);
    const std::vector<PrintTitlesEntry> titles{
        {0, "$1:$3", "$A:$B", " hidden=\"1\" x:comment=\"a&amp;&quot;b\""},
        {1, "$1:$1", std::nullopt, ""},
    };
    EXPECT_EQ(names.titles, titles);

    // The first name for a sheet wins; a sheet without page setup gets one; sheet 2 does not exist.
    std::optional<PageSetup> first, second;
    second.emplace().scale = 80;
    std::vector<std::optional<PageSetup>*> setups{&first, &second};
    apply_print_names(names, setups);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->print_area, "$A$1:$C$9");
    EXPECT_EQ(first->print_titles, (PrintTitles{"$1:$3", "$A:$B", " hidden=\"1\" x:comment=\"a&amp;&quot;b\""}));
    EXPECT_EQ(first->fit_to_page, std::nullopt);
    EXPECT_EQ(second->scale, 80u);
    EXPECT_EQ(second->print_area, "$D$4:$E$5");
    EXPECT_EQ(second->print_titles, (PrintTitles{"$1:$1", std::nullopt, ""}));
}

TEST(PrintNames, FaultKeepsWhatCameBefore) {
    const auto names = scan_print_names(
        "<workbook><definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">$A$1</definedName>"
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">$B$1</x></definedNames></workbook>");
    EXPECT_EQ(names.areas, (std::vector<PrintAreaEntry>{{0, "$A$1"}}));
}

}  // namespace
}  // namespace ondrel::sheets::styles
