// Sheet renames applied inside a sheet record: modelled formulas and the formula elements of its
// raw XML blocks.
#include "sheets/xml_postprocess/sheet_ref_rename.hpp"

#include <gtest/gtest.h>

#include <array>

namespace ondrel::sheets::xml_postprocess {
namespace {

RenameMap renames(std::string_view old_name, std::string_view new_name) {
    RenameMap map;
    record_sheet_rename(map, old_name, new_name);
    return map;
}

TEST(SheetRefRename, FormulaElementsOfXmlText) {
    static constexpr std::array<std::string_view, 1> kChart{"c:f"};
    static constexpr std::array<std::string_view, 2> kValidation{"formula1", "formula2"};
    const struct Case {
        std::string what;
        std::string xml;
        std::span<const std::string_view> elements;
        std::string new_name;
        std::string want;
    } cases[] = {
        {"escaped on the way out", "<c:f>Sheet1!$A$1</c:f>", kChart, "P&L", "<c:f>'P&amp;L'!$A$1</c:f>"},
        {"entities read, apostrophe left literal", "<c:f>&apos;Sheet1&apos;!$A$1:$A$3</c:f>", kChart, "My Plan",
         "<c:f>'My Plan'!$A$1:$A$3</c:f>"},
        {"empty and longer names untouched", "<c:f/><c:formula>Sheet1!A1</c:formula><c:fx>Sheet1!A1</c:fx>", kChart,
         "Plan1", "<c:f/><c:formula>Sheet1!A1</c:formula><c:fx>Sheet1!A1</c:fx>"},
        {"attributes on the start tag", "<c:f a=\"1\">Sheet1!B2</c:f><c:f>Outra!B2</c:f>", kChart, "Plan1",
         "<c:f a=\"1\">Plan1!B2</c:f><c:f>Outra!B2</c:f>"},
        {"both validation formulas", "<formula1>Sheet1!$A$1:$A$9</formula1><formula2>Sheet1!C1</formula2>",
         kValidation, "Plan1", "<formula1>Plan1!$A$1:$A$9</formula1><formula2>Plan1!C1</formula2>"},
        {"prefixed x14 formula is not formula1", "<x14:formula1><xm:f>Sheet1!A1</xm:f></x14:formula1>", kValidation,
         "Plan1", "<x14:formula1><xm:f>Sheet1!A1</xm:f></x14:formula1>"},
        {"unclosed element stops the walk", "<c:f>Sheet1!A1</c:f><c:f>Sheet1!A2", kChart, "Plan1",
         "<c:f>Plan1!A1</c:f><c:f>Sheet1!A2"},
        {"untouched text keeps its entities", "<c:f>&quot;x&quot;</c:f>", kChart, "Plan1", "<c:f>&quot;x&quot;</c:f>"},
    };
    for (const Case& c : cases) {
        std::string xml = c.xml;
        rename_sheet_refs_in_xml_elements(xml, c.elements, renames("Sheet1", c.new_name));
        EXPECT_EQ(xml, c.want) << c.what;
    }
}

TEST(SheetRefRename, EveryFormulaOfTheSheet) {
    Sheet sheet;
    sheet.conditional_formats = {
        {"A1", 1, CfCellIs{CfOperator::between, "Sheet1!A1", "Sheet1!A2", {}}, false},
        {"A1", 2, CfColorScale{"FF0000", std::nullopt, "00FF00", {CfvoType::formula("Sheet1!B1"), CfvoType::num(3)}}, false},
        {"A1", 3, CfDataBar{CfvoType::formula("Sheet1!C1"), CfvoType::max(), "0000FF", true}, false},
        {"A1", 4, CfIconSetRule{CfIconSet::arrows3, {CfvoType::formula("Sheet1!D1")}}, false},
        {"A1", 5, CfExpression{"Sheet1!E1>0", std::nullopt, {}}, false},
    };
    sheet.data_validations.resize(1);
    sheet.data_validations[0].formula1 = "Sheet1!$A$1:$A$3";
    sheet.data_validations[0].formula2 = "Outra!A1";
    sheet.data_validations_raw = "<dataValidation><formula1>Sheet1!$A$1:$A$3</formula1></dataValidation>";
    sheet.sparklines = {Sparkline{"Sheet1!A1:A5", "Sheet1!B1", SparkKind::line}};
    sheet.charts.push_back(SheetsChart{});
    sheet.charts[0].chart_xml_raw = "<c:chart><c:f>Sheet1!$A$1</c:f></c:chart>";
    sheet.worksheet_ext_lst_raw = "<extLst><xm:f>Sheet1!A1</xm:f></extLst>";

    Sheet unchanged = sheet;
    rename_sheet_refs_in_sheet(unchanged, RenameMap{});
    EXPECT_EQ(unchanged, sheet);

    rename_sheet_refs_in_sheet(sheet, renames("Sheet1", "Plan 1"));
    const auto& cell_is = std::get<CfCellIs>(sheet.conditional_formats[0].kind);
    EXPECT_EQ(cell_is.formula1, "'Plan 1'!A1");
    EXPECT_EQ(cell_is.formula2, "'Plan 1'!A2");
    EXPECT_EQ(*std::get<CfColorScale>(sheet.conditional_formats[1].kind).cfvos[0].formula_text(), "'Plan 1'!B1");
    EXPECT_EQ(std::get<CfColorScale>(sheet.conditional_formats[1].kind).cfvos[1], CfvoType::num(3));
    EXPECT_EQ(*std::get<CfDataBar>(sheet.conditional_formats[2].kind).min.formula_text(), "'Plan 1'!C1");
    EXPECT_EQ(*std::get<CfIconSetRule>(sheet.conditional_formats[3].kind).cfvos[0].formula_text(), "'Plan 1'!D1");
    EXPECT_EQ(std::get<CfExpression>(sheet.conditional_formats[4].kind).formula, "'Plan 1'!E1>0");
    EXPECT_EQ(sheet.data_validations[0].formula1, "'Plan 1'!$A$1:$A$3");
    EXPECT_EQ(sheet.data_validations[0].formula2, "Outra!A1");
    EXPECT_EQ(sheet.data_validations_raw, "<dataValidation><formula1>'Plan 1'!$A$1:$A$3</formula1></dataValidation>");
    EXPECT_EQ(sheet.sparklines[0].range, "'Plan 1'!A1:A5");
    EXPECT_EQ(sheet.sparklines[0].location, "'Plan 1'!B1");
    EXPECT_EQ(sheet.charts[0].chart_xml_raw, "<c:chart><c:f>'Plan 1'!$A$1</c:f></c:chart>");
    EXPECT_EQ(sheet.worksheet_ext_lst_raw, "<extLst><xm:f>'Plan 1'!A1</xm:f></extLst>");
}

}  // namespace
}  // namespace ondrel::sheets::xml_postprocess
