// Outline levels and collapsed flags of columns and rows written into the sheet part: <col> ranges
// split where the outline changes, new <col> elements for uncovered columns, row attributes added
// where missing, and the bounds a <col> must keep to be rebuilt.
#include "sheets/xml_postprocess/outline.hpp"

#include "sheets/tests/xml_postprocess/entries_fixture.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::xml_postprocess {
namespace {

using testing::package;
using testing::text;

std::string cols_sheet(const std::string& content) {
    return "<worksheet><cols>" + content + "</cols><sheetData/></worksheet>";
}

TEST(OutlineXml, Columns) {
    const std::string wide = R"(<col min="1" max="5" width="12" customWidth="1"/>)";
    const struct {
        std::string name, content;
        IndexMap<std::uint8_t> levels;
        IndexMap<bool> collapsed;
        std::string want;
    } cases[] = {
        {"split in the middle", wide, {{1, 1}, {2, 1}}, {},
         R"(<col min="1" max="1" width="12" customWidth="1"/><col min="2" max="3" width="12" customWidth="1" outlineLevel="1"/><col min="4" max="5" width="12" customWidth="1"/>)"},
        {"first column", wide, {{0, 1}}, {},
         R"(<col min="1" max="1" width="12" customWidth="1" outlineLevel="1"/><col min="2" max="5" width="12" customWidth="1"/>)"},
        {"old outline dropped", R"(<col min="3" max="3" width="9" outlineLevel="2" collapsed="1"/>)", {{8, 1}}, {},
         R"(<col min="3" max="3" width="9"/><col min="9" max="9" width="8.43" customWidth="1" outlineLevel="1"/>)"},
        {"uncovered columns after, sorted", R"(<col min="5" max="5" width="20" customWidth="1"/>)", {{9, 1}, {2, 1}}, {},
         R"(<col min="5" max="5" width="20" customWidth="1"/><col min="3" max="3" width="8.43" customWidth="1" outlineLevel="1"/><col min="10" max="10" width="8.43" customWidth="1" outlineLevel="1"/>)"},
        {"collapsed without a level and level 0", R"(<col min="1" max="2" width="9"/>)", {{1, 0}}, {{0, true}},
         R"(<col min="1" max="1" width="9" collapsed="1"/><col min="2" max="2" width="9" outlineLevel="0"/>)"},
        {"widest rebuilt", R"(<col min="1" max="16384" width="9"/>)", {{0, 1}}, {},
         R"(<col min="1" max="1" width="9" outlineLevel="1"/><col min="2" max="16384" width="9"/>)"},
        {"too wide copied", R"(<col min="1" max="16385" width="9"/>)", {{0, 1}}, {},
         R"(<col min="1" max="16385" width="9"/><col min="1" max="1" width="8.43" customWidth="1" outlineLevel="1"/>)"},
    };
    for (const auto& c : cases) {
        Sheet sheet;
        sheet.column_outline_levels = c.levels;
        sheet.column_collapsed = c.collapsed;
        EXPECT_EQ(outline_columns(cols_sheet(c.content), sheet), cols_sheet(c.want)) << c.name;
    }
    Sheet seventh;
    seventh.column_outline_levels = {{7, 1}};
    EXPECT_EQ(outline_columns("<worksheet><sheetViews/><sheetData/></worksheet>", seventh),
              R"(<worksheet><sheetViews/><cols><col min="8" max="8" width="8.43" customWidth="1" outlineLevel="1"/></cols><sheetData/></worksheet>)");
    EXPECT_EQ(outline_columns("<other/>", seventh), "<other/>");
}

TEST(OutlineXml, RowsAndPass) {
    Sheet sheet;
    sheet.row_outline_levels = {{4, 2}, {5, 1}};
    sheet.row_collapsed = {{4, true}, {6, false}};
    EXPECT_EQ(outline_rows(R"(<row r="5" spans="1:3"><c r="A5"/></row><row r="6"/><row r="7"/><row x="1">)", sheet),
              R"(<row r="5" spans="1:3" outlineLevel="2" collapsed="1"><c r="A5"/></row><row r="6" outlineLevel="1"/><row r="7"/><row x="1">)");
    EXPECT_EQ(outline_rows(R"(<row r="5" outlineLevel="1">)", sheet), R"(<row r="5" outlineLevel="1" collapsed="1">)");
    EXPECT_EQ(attr_u32(R"(<col min="+7"/>)", "min"), 7u);
    EXPECT_EQ(attr_u32(R"(<col min="7x"/>)", "min"), std::nullopt);
    EXPECT_EQ(attr_u32(R"(<col xmin="7"/>)", "min"), std::nullopt);

    Workbook wb;
    wb.sheets = {Sheet{}, sheet};
    wb.sheets[0].column_collapsed = {{0, true}};
    auto p = package({{"xl/worksheets/sheet2.xml", R"(<worksheet><sheetData><row r="6"/></sheetData></worksheet>)"}});
    ASSERT_TRUE(inject_outline_into_sheet_xml(p, wb));  // sheet1 is missing: skipped
    EXPECT_EQ(text(p, "xl/worksheets/sheet2.xml"), R"(<worksheet><sheetData><row r="6" outlineLevel="1"/></sheetData></worksheet>)");
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
