// The autoFilter element written from the model (each kind of column, escaping, column order,
// colour filters numbered past the written formats), where it goes in the sheet, and the sort
// state placed right after it.
#include "sheets/xml_postprocess/auto_filter_xml.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

FilterColumn column(std::uint32_t col) {
    FilterColumn c;
    c.col_id = col;
    return c;
}

TEST(AutoFilterXml, ColumnsAsWritten) {
    FilterColumn top = column(0);
    top.top10 = Top10Filter{true, false, 10, std::nullopt};
    FilterColumn bottom_pct = column(0);
    bottom_pct.top10 = Top10Filter{false, true, 10, 2.5};
    FilterColumn font_colour = column(0);
    font_colour.color = ColorFilter{false, "FF0000", std::nullopt};
    FilterColumn cell_colour = column(0);
    cell_colour.color = ColorFilter{true, "FF0000", std::nullopt};
    FilterColumn dynamic = column(0);
    dynamic.dynamic = DynamicFilter{"aboveAverage", 4.5, std::nullopt};
    FilterColumn icon = column(0);
    icon.icon = IconFilter{"3Arrows", 2};
    FilterColumn three_and = column(0);
    three_and.conditions = {{FilterOp::gt, "1"}, {FilterOp::lt, "9"}, {FilterOp::neq, "5"}};
    three_and.conditions_and = true;
    FilterColumn single_and = column(0);
    single_and.conditions = {{FilterOp::starts_with, "ab"}};
    single_and.conditions_and = true;
    FilterColumn negated = column(0);
    negated.conditions = {{FilterOp::not_contains, "a&b"}, {FilterOp::not_ends_with, "z"}};
    FilterColumn values = column(0);
    values.allowed_values = {"", "Sim"};
    FilterColumn nothing = column(0);
    const struct {
        std::string name;
        FilterColumn column;
        std::string want;
    } cases[] = {
        {"top 10", top, R"(<top10 val="10"/>)"},
        {"bottom percent", bottom_pct, R"(<top10 top="0" percent="1" val="10" filterVal="2.5"/>)"},
        {"font colour", font_colour, R"(<colorFilter dxfId="3" cellColor="0"/>)"},
        {"cell colour", cell_colour, R"(<colorFilter dxfId="3"/>)"},
        {"dynamic", dynamic, R"(<dynamicFilter type="aboveAverage" val="4.5"/>)"},
        {"icon", icon, R"(<iconFilter iconSet="3Arrows" iconId="2"/>)"},
        {"three and-joined", three_and,
         R"(<customFilters and="1"><customFilter operator="greaterThan" val="1"/><customFilter operator="lessThan" val="9"/></customFilters>)"},
        {"one condition", single_and, R"(<customFilters><customFilter val="ab*"/></customFilters>)"},
        {"negated", negated,
         R"(<customFilters><customFilter operator="notEqual" val="*a&amp;b*"/><customFilter operator="notEqual" val="*z"/></customFilters>)"},
        {"blank and a value", values, R"(<filters blank="1"><filter val="Sim"/></filters>)"},
    };
    for (const auto& c : cases) {
        AutoFilter filter;
        filter.range = "A1:C9";
        filter.filter_columns = {c.column};
        std::uint32_t next = 3;
        EXPECT_EQ(write_custom_filters(filter, next),
                  R"(<autoFilter ref="A1:C9"><filterColumn colId="0">)" + c.want + "</filterColumn></autoFilter>")
            << c.name;
    }
    AutoFilter filter;
    filter.range = "A1:D9";
    filter.filter_columns = {cell_colour, nothing, font_colour};
    filter.filter_columns[0].col_id = 3;
    filter.filter_columns[1].col_id = 2;
    filter.filter_columns[2].col_id = 1;
    std::uint32_t next = 7;
    EXPECT_EQ(write_custom_filters(filter, next),
              R"(<autoFilter ref="A1:D9"><filterColumn colId="1"><colorFilter dxfId="7" cellColor="0"/></filterColumn>)"
              R"(<filterColumn colId="3"><colorFilter dxfId="8"/></filterColumn></autoFilter>)");
    EXPECT_EQ(next, 9u);
}

TEST(AutoFilterXml, PlaceInTheSheet) {
    const std::string element = R"(<autoFilter ref="A1:B2"/>)";
    const struct {
        std::string name, sheet;
        std::optional<std::string> want;
    } cases[] = {
        {"self-closed", R"(<worksheet><sheetData/><autoFilter ref="A1:A3"/><mergeCells/></worksheet>)",
         R"(<worksheet><sheetData/><autoFilter ref="A1:B2"/><mergeCells/></worksheet>)"},
        {"with children", R"(<worksheet><autoFilter ref="A1"><filterColumn colId="0"/></autoFilter><x/></worksheet>)",
         R"(<worksheet><autoFilter ref="A1:B2"/><x/></worksheet>)"},
        {"a longer name passed over", R"(<worksheet><autoFilterX/><autoFilter ref="A1"/></worksheet>)",
         R"(<worksheet><autoFilterX/><autoFilter ref="A1:B2"/></worksheet>)"},
        {"inserted at its place", R"(<worksheet><sheetData/><conditionalFormatting/><pageMargins/></worksheet>)",
         R"(<worksheet><sheetData/><autoFilter ref="A1:B2"/><conditionalFormatting/><pageMargins/></worksheet>)"},
        {"before the end", R"(<worksheet><sheetData/></worksheet>)",
         R"(<worksheet><sheetData/><autoFilter ref="A1:B2"/></worksheet>)"},
        {"no place", "<other/>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(replace_auto_filter_xml(c.sheet, element), c.want) << c.name;
}

TEST(AutoFilterXml, PassNumbersColourFiltersAcrossSheets) {
    Workbook wb;
    for (int i = 0; i < 3; ++i) {
        Sheet s;
        s.rows_loaded = true;
        wb.sheets.push_back(std::move(s));
    }
    FilterColumn red = column(4);
    red.color = ColorFilter{true, "FF0000", std::nullopt};
    FilterColumn green = column(1);
    green.color = ColorFilter{true, "00FF00", std::nullopt};
    wb.sheets[0].auto_filter = AutoFilter{"A1:E5", {red, green}, std::nullopt, std::nullopt, std::nullopt};
    FilterColumn plain = column(0);
    plain.allowed_values = {"x"};
    wb.sheets[1].auto_filter = AutoFilter{"A1:A5", {plain}, std::nullopt, std::nullopt, std::nullopt};
    red.col_id = 0;
    wb.sheets[2].auto_filter = AutoFilter{"A1:A5", {red}, std::nullopt, std::nullopt, std::nullopt};
    const std::string plain_sheet = R"(<worksheet><sheetData/><autoFilter ref="A1:A5"/></worksheet>)";
    auto p = package({{"xl/styles.xml", "<dxfs count=\"3\"><dxf/><dxf/><dxf/></dxfs>"},
                      {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"},
                      {"xl/worksheets/sheet2.xml", plain_sheet},
                      {"xl/worksheets/sheet3.xml", "<worksheet><sheetData/></worksheet>"}});
    ASSERT_TRUE(replace_auto_filter_in_sheet_xml(p, wb));
    EXPECT_NE(text(p, "xl/worksheets/sheet1.xml").find(R"(<filterColumn colId="1"><colorFilter dxfId="3"/></filterColumn><filterColumn colId="4"><colorFilter dxfId="4"/>)"),
              std::string::npos);
    EXPECT_EQ(text(p, "xl/worksheets/sheet2.xml"), plain_sheet);
    EXPECT_NE(text(p, "xl/worksheets/sheet3.xml").find(R"(<colorFilter dxfId="5"/>)"), std::string::npos);

    auto bad = package({{"xl/worksheets/sheet1.xml", "<worksheet>\xff</worksheet>"}});
    EXPECT_FALSE(replace_auto_filter_in_sheet_xml(bad, wb));
}

TEST(AutoFilterXml, KeptElementOnlyWhileCurrent) {
    const std::string raw =
        R"(<autoFilter ref="A1:B9"><filterColumn colId="0"><filters blank="1"><filter val="a"/><dateGroupItem year="2024" dateTimeGrouping="year"/></filters></filterColumn></autoFilter>)";
    Workbook wb;
    Sheet s;
    s.rows_loaded = true;
    FilterColumn c = column(0);
    c.allowed_values = {"a"};  // as the kept element reads: the blank choice is what the model lacks
    s.auto_filter = AutoFilter{"A1:B9", {c}, raw, std::nullopt, std::nullopt};
    wb.sheets.push_back(std::move(s));
    const auto saved = [&](const Workbook& book) {
        auto p = package({{"xl/worksheets/sheet1.xml", R"(<worksheet><sheetData/><autoFilter ref="A1:B9"/></worksheet>)"}});
        EXPECT_TRUE(replace_auto_filter_in_sheet_xml(p, book));
        return text(p, "xl/worksheets/sheet1.xml");
    };
    EXPECT_NE(saved(wb).find("dateGroupItem"), std::string::npos) << saved(wb);
    Workbook edited = wb;
    edited.sheets[0].auto_filter->filter_columns[0].allowed_values = {"b"};
    EXPECT_NE(saved(edited).find(R"(<filters><filter val="b"/></filters>)"), std::string::npos) << saved(edited);
}

TEST(SortStateXml, PlacedAfterTheFilter) {
    const SortState state{"'R&D'!A2:C9", {SortCondition{"A2:A9", true}, SortCondition{"B2:B9", false}}};
    const std::string element = R"(<sortState ref="&apos;R&amp;D&apos;!A2:C9"><sortCondition ref="A2:A9" descending="1"/><sortCondition ref="B2:B9"/></sortState>)";
    EXPECT_EQ(sort_state_xml(state), element);
    EXPECT_EQ(sort_state_xml(SortState{"A1:A2", {}}), R"(<sortState ref="A1:A2"></sortState>)");
    const struct {
        std::string name, sheet, want;
    } cases[] = {
        {"after a self-closed filter", R"(<worksheet><autoFilter ref="A1"/><mergeCells/></worksheet>)",
         R"(<worksheet><autoFilter ref="A1"/>)" + element + "<mergeCells/></worksheet>"},
        {"after a filter with children", R"(<worksheet><autoFilter ref="A1"><filterColumn colId="0"/></autoFilter></worksheet>)",
         R"(<worksheet><autoFilter ref="A1"><filterColumn colId="0"/></autoFilter>)" + element + "</worksheet>"},
        {"before the merges", R"(<worksheet><sheetData/><mergeCells/><pageMargins/><drawing/></worksheet>)",
         R"(<worksheet><sheetData/>)" + element + "<mergeCells/><pageMargins/><drawing/></worksheet>"},
        {"before the margins", R"(<worksheet><sheetData/><pageMargins/><drawing/></worksheet>)",
         R"(<worksheet><sheetData/>)" + element + "<pageMargins/><drawing/></worksheet>"},
        {"old self-closed one replaced", R"(<worksheet><autoFilter ref="A1"/><sortState ref="X1"/></worksheet>)",
         R"(<worksheet><autoFilter ref="A1"/>)" + element + "</worksheet>"},
        {"old one with children replaced",
         R"(<worksheet><autoFilter ref="A1"/><sortState ref="X1"><sortCondition ref="X1"/></sortState></worksheet>)",
         R"(<worksheet><autoFilter ref="A1"/>)" + element + "</worksheet>"},
        {"no place", "<other/>", "<other/>"},
    };
    for (const auto& c : cases) {
        const std::string once = inject_sort_state_into_sheet_xml(c.sheet, state);
        EXPECT_EQ(once, c.want) << c.name;
        EXPECT_EQ(inject_sort_state_into_sheet_xml(once, state), once) << c.name;
    }
}

TEST(UserRangeRef, Corners) {
    const struct {
        std::string text;
        std::optional<UserRange> want;
    } cases[] = {
        {"Plan1!$B$2:D10", UserRange{1, 1, 9, 3}},
        {"c3", UserRange{2, 2, 2, 2}},
        {"'A b'!AA1:AB2", UserRange{0, 26, 1, 27}},
        {"D10:B2", std::nullopt},
        {"A0", std::nullopt},
        {"1:3", std::nullopt},
        {"A1:B", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_user_range_ref(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
