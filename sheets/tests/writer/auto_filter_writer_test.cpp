// Auto filters, sort states and fills saved end to end: what goes to the library, which rows end
// up hidden, the element written afterwards for filters the library cannot express with its
// colour formats, and pattern fills that keep one fill per format.
#include "sheets/writer/auto_filter_writer.hpp"
#include "sheets/writer/workbook_writer.hpp"

#include "core/zip/archive.hpp"
#include "core/zip/package.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace ondrel::sheets::writer {
namespace {

struct SavedFilter {
    std::string sheet, styles;
};

// A sheet of one header row and rows holding n in column A and "item n" in column B.
Sheet numbered_sheet(std::size_t rows) {
    Sheet s;
    s.name = "Dados";
    s.rows_loaded = true;
    std::vector<Row> list(1);
    list[0].cells = {Cell(CellValue::string("n")), Cell(CellValue::string("nome"))};
    for (std::size_t i = 1; i < rows; ++i) {
        Row r;
        r.cells = {Cell(CellValue::number(static_cast<double>(i))), Cell(CellValue::string("item " + std::to_string(i)))};
        list.push_back(std::move(r));
    }
    s.rows = RowList(std::move(list));
    return s;
}

SavedFilter save_sheet(Sheet sheet) {
    Workbook wb;
    wb.sheets.push_back(std::move(sheet));
    auto bytes = write_workbook(wb);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    if (!bytes) return {};
    auto archive = zip::Archive::open(std::make_shared<const std::string>(*bytes));
    return {zip::read_zip_entry(*archive, "xl/worksheets/sheet1.xml").value_or(""),
            zip::read_zip_entry(*archive, "xl/styles.xml").value_or("")};
}

std::vector<std::uint32_t> hidden_rows(const std::string& sheet) {
    std::vector<std::uint32_t> out;
    for (auto at = sheet.find("<row r=\""); at != std::string::npos; at = sheet.find("<row r=\"", at + 1)) {
        const auto end = sheet.find('>', at);
        const std::string tag = sheet.substr(at, end - at);
        if (tag.find("hidden=\"1\"") != std::string::npos) out.push_back(std::stoul(tag.substr(8)) - 1);
    }
    return out;
}

FilterColumn condition_column(std::uint32_t col, std::vector<FilterCondition> conditions, bool and_joined = false) {
    FilterColumn c;
    c.col_id = col;
    c.conditions = std::move(conditions);
    c.conditions_and = and_joined;
    return c;
}

TEST(AutoFilterWriter, PlainColumnMatching) {
    FilterColumn values;
    values.allowed_values = {"X", ""};
    const FilterColumn range = condition_column(0, {{FilterOp::gt, "10"}, {FilterOp::lt, "2"}, {FilterOp::eq, "5"}});
    const FilterColumn decimal = condition_column(0, {{FilterOp::eq, "1.5"}});
    const FilterColumn contains = condition_column(0, {{FilterOp::contains, "12"}});
    const FilterColumn starts = condition_column(0, {{FilterOp::starts_with, "ab"}});
    const FilterColumn text_eq = condition_column(0, {{FilterOp::eq, "abc"}});
    const FilterColumn not_equal = condition_column(0, {{FilterOp::neq, "3"}});
    const struct {
        std::string name;
        const FilterColumn& column;
        CellValue value;
        bool want;
    } cases[] = {
        {"value in any case", values, CellValue::string("x"), true},
        {"blank cell", values, CellValue::empty(), true},
        {"other value", values, CellValue::string("y"), false},
        {"above the OR range", range, CellValue::number(11), true},
        {"below the OR range", range, CellValue::number(1), true},
        {"third condition ignored", range, CellValue::number(5), false},
        {"text against a number", range, CellValue::string("11"), false},
        {"decimal", decimal, CellValue::number(1.5), true},
        {"contains is text", contains, CellValue::number(3120), true},
        {"starts with", starts, CellValue::string("ABc"), true},
        {"text equality", text_eq, CellValue::string("abcd"), false},
        {"not equal to a number passes text", not_equal, CellValue::string("x"), true},
        {"not equal", not_equal, CellValue::number(3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(plain_column_accepts(c.column, c.value), c.want) << c.name;
}

TEST(AutoFilterWriter, LibraryColumnsAndHiddenRows) {
    Sheet list = numbered_sheet(6);
    FilterColumn names;
    names.col_id = 1;
    names.allowed_values = {"item 2", "item 4"};
    list.auto_filter = AutoFilter{"A1:D100", {names}, std::nullopt, std::nullopt, std::nullopt};
    SavedFilter saved = save_sheet(list);
    EXPECT_NE(saved.sheet.find(R"(<autoFilter ref="A1:D100"><filterColumn colId="1"><filters><filter val="item 2"/><filter val="item 4"/></filters>)"),
              std::string::npos) << saved.sheet;
    EXPECT_EQ(hidden_rows(saved.sheet), (std::vector<std::uint32_t>{1, 3, 5}));

    Sheet numbers = numbered_sheet(6);
    numbers.auto_filter = AutoFilter{"A1:B6", {condition_column(0, {{FilterOp::gt, "4"}, {FilterOp::lt, "2"}})},
                                     std::nullopt, std::nullopt, std::nullopt};
    saved = save_sheet(numbers);
    EXPECT_NE(saved.sheet.find(R"(<customFilters><customFilter operator="greaterThan" val="4"/><customFilter operator="lessThan" val="2"/></customFilters>)"),
              std::string::npos) << saved.sheet;
    EXPECT_EQ(hidden_rows(saved.sheet), (std::vector<std::uint32_t>{2, 3, 4}));

    // AND-joined: the library gets no column and the element is written from the model; the rows
    // stay as they are until the model can evaluate such filters.
    numbers.auto_filter->filter_columns[0].conditions_and = true;
    saved = save_sheet(numbers);
    EXPECT_NE(saved.sheet.find(R"(<autoFilter ref="A1:B6"><filterColumn colId="0"><customFilters and="1">)"), std::string::npos);
    EXPECT_TRUE(hidden_rows(saved.sheet).empty());

    Sheet listed = numbered_sheet(9);
    listed.auto_filter = AutoFilter{"A1:B9", {condition_column(0, {{FilterOp::not_contains, "1"}})}, std::nullopt,
                                    std::vector<std::uint32_t>{3, 7, 2000000}, std::nullopt};
    saved = save_sheet(listed);
    EXPECT_EQ(hidden_rows(saved.sheet), (std::vector<std::uint32_t>{3, 7}));
    EXPECT_NE(saved.sheet.find(R"(<customFilter operator="notEqual" val="*1*"/>)"), std::string::npos);

    Sheet advanced = numbered_sheet(5);
    advanced.auto_filter = AutoFilter{"A1:B5", {}, std::nullopt, std::vector<std::uint32_t>{2},
                                      AdvancedFilter{"D1:D2", std::nullopt, false}};
    saved = save_sheet(advanced);
    EXPECT_EQ(saved.sheet.find("<autoFilter"), std::string::npos);
    EXPECT_EQ(hidden_rows(saved.sheet), (std::vector<std::uint32_t>{2}));

    Sheet unreadable = numbered_sheet(3);
    unreadable.auto_filter = AutoFilter{"lixo", {}, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(save_sheet(unreadable).sheet.find("<autoFilter"), std::string::npos);
}

// Colour filters name the formats appended after the library's own <dxf> elements.
TEST(AutoFilterWriter, ColourFilterFormatsAndSortState) {
    Sheet sheet = numbered_sheet(4);
    ConditionalFormatRule rule;
    rule.range = "A2:A4";
    CfCellIs cell;
    cell.formula1 = "1";
    cell.format.font_color = "FF0000";
    rule.kind = cell;
    sheet.conditional_formats = {rule};
    FilterColumn colour;
    colour.col_id = 1;
    colour.color = ColorFilter{false, "#00ff00", std::nullopt};
    sheet.auto_filter = AutoFilter{"A1:B4", {colour}, std::nullopt, std::nullopt, std::nullopt};
    sheet.sort_state = SortState{"A2:B4", {SortCondition{"B2:B4", true}}};
    const SavedFilter saved = save_sheet(sheet);
    EXPECT_NE(saved.sheet.find(R"(<autoFilter ref="A1:B4"><filterColumn colId="1"><colorFilter dxfId="1" cellColor="0"/></filterColumn></autoFilter><sortState ref="A2:B4"><sortCondition ref="B2:B4" descending="1"/></sortState>)"),
              std::string::npos) << saved.sheet;
    EXPECT_NE(saved.styles.find(R"(<dxfs count="2"><dxf><font><color rgb="FFFF0000"/></font></dxf><dxf><fill><patternFill patternType="solid"><fgColor rgb="FF00FF00"/>)"),
              std::string::npos) << saved.styles;
}

TEST(PatternFills, OneColourTwoPatterns) {
    Sheet sheet = numbered_sheet(3);
    CellFormat dark;
    dark.pattern_type = "darkGray";
    dark.bg_color = "FF0000";
    CellFormat light = dark;
    light.pattern_type = "lightGray";
    sheet.rows.make_mut()[1].cells[0].format = make_format(dark);
    sheet.rows.make_mut()[2].cells[0].format = make_format(light);
    const SavedFilter saved = save_sheet(sheet);
    EXPECT_NE(saved.styles.find(R"(<fill><patternFill patternType="darkGray"><fgColor rgb="FFFF0000"/></patternFill></fill><fill><patternFill patternType="lightGray"><fgColor rgb="FFFF0000"/></patternFill></fill>)"),
              std::string::npos) << saved.styles;
}

}  // namespace
}  // namespace ondrel::sheets::writer
