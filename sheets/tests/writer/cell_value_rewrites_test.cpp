#include "sheets/writer/cell_value_rewrites.hpp"

#include <gtest/gtest.h>

namespace ondrel::sheets::writer {
namespace {

Cell with(CellValue v, std::optional<std::string> formula = std::nullopt) {
    Cell c(std::move(v));
    c.formula = std::move(formula);
    return c;
}

TEST(CellValueRewrites, FixOfACell) {
    const struct {
        Cell cell;
        std::optional<CellValueFix> want;
    } cases[] = {
        {with(CellValue::error("#DIV/0!")), ErrorCell{"#DIV/0!"}},
        {with(CellValue::error(" N/A ")), ErrorCell{"#N/A"}},
        {with(CellValue::error("  ")), ErrorCell{"#"}},
        {with(CellValue::boolean(true), "A1>0"), TypedResult{"1", 'b'}},
        {with(CellValue::boolean(false), "A1>0"), TypedResult{"0", 'b'}},
        {with(CellValue::error("REF!"), "A1"), TypedResult{"#REF!", 'e'}},
        {with(CellValue::error("#N/A"), "CONSULTA(\"x\")"), ErrorCell{"#N/A"}},
        {with(CellValue::boolean(true), "CONSULTA(\"x\")"), std::nullopt},
        {with(CellValue::boolean(true)), std::nullopt},
        {with(CellValue::number(1), "A1"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cell_value_fix(c.cell), c.want);
}

TEST(CellValueRewrites, SheetText) {
    const std::map<std::string, CellValueFix> fixes = {
        {"B2", ErrorCell{"#DIV/0!"}}, {"C1", TypedResult{"1", 'b'}}, {"D4", ErrorCell{"#N/A"}},
        {"E5", TypedResult{"1", 'b'}}, {"F6", ErrorCell{"a<b"}}};
    const struct {
        std::string in, want;
    } cases[] = {
        {"<c r=\"B2\" s=\"3\" t=\"s\"><v>4</v></c>", "<c r=\"B2\" s=\"3\" t=\"e\"><v>#DIV/0!</v></c>"},
        {"<c r=\"C1\" t=\"str\"><f>A1&gt;0</f><v>TRUE</v></c>", "<c r=\"C1\" t=\"b\"><f>A1&gt;0</f><v>1</v></c>"},
        {"<c r=\"D4\" s=\"1\"/>", "<c r=\"D4\" s=\"1\" t=\"e\"><v>#N/A</v></c>"},
        {"<c r=\"E5\"><f>A1</f><v>1</v></c>", "<c r=\"E5\"><f>A1</f><v>1</v></c>"},  // no t="str": unchanged
        {"<c r=\"F6\" t=\"s\"><v>0</v></c>", "<c r=\"F6\" t=\"e\"><v>a&lt;b</v></c>"},
        {"<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B2\"><v>1</v></c></row>",
         "<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"e\"><v>#DIV/0!</v></c></row>"},
        {"<c r=\"B2\"", "<c r=\"B2\""},  // cut short: copied
    };
    for (const auto& c : cases) EXPECT_EQ(apply_cell_value_fixes(c.in, fixes), c.want) << c.in;
}

TEST(CellValueRewrites, DataTables) {
    DataTable t;
    t.range = "$B$2:$D$6";
    t.r1 = "A1";
    const std::string formula = data_table_formula(t);
    EXPECT_EQ(formula, "<f t=\"dataTable\" ref=\"$B$2:$D$6\" dt2D=\"0\" dtr=\"0\" r1=\"A1\"/>");
    t.dt2d = t.del1 = t.del2 = true;
    t.r2 = "A2";
    EXPECT_EQ(data_table_formula(t),
              "<f t=\"dataTable\" ref=\"$B$2:$D$6\" dt2D=\"1\" dtr=\"0\" del1=\"1\" del2=\"1\" r1=\"A1\" r2=\"A2\"/>");
    const std::map<std::string, std::string> formulas = {{"B2", formula}};
    const struct {
        std::string in, want;
    } cases[] = {
        {"<c r=\"B2\"/>", "<c r=\"B2\">" + formula + "</c>"},
        {"<c r=\"B2\"><v>5</v></c>", "<c r=\"B2\">" + formula + "<v>5</v></c>"},
        {"<c r=\"B2\"><f>1</f><v>5</v></c>", "<c r=\"B2\"><f>1</f><v>5</v></c>"},
        {"<c r=\"B3\"/>", "<c r=\"B3\"/>"},
    };
    for (const auto& c : cases) EXPECT_EQ(apply_data_table_formulas(c.in, formulas), c.want) << c.in;
}

TEST(CellValueRewrites, FontPass) {
    const auto needs = [](auto edit) {
        CellFormat f;
        edit(f);
        Workbook wb;
        Sheet s;
        s.row_formats[0] = f;
        wb.sheets.push_back(s);
        return needs_font_pass(wb);
    };
    const auto complete = [](CellFormat& f) {
        f.bold = true;
        f.font_family = "Arial";
        f.font_size = 11;
        f.color = "000000";
        f.font_family_id = 2;
        f.font_scheme = "minor";
    };
    EXPECT_FALSE(needs(complete));
    EXPECT_TRUE(needs([&](CellFormat& f) { complete(f); f.font_scheme.reset(); }));
    EXPECT_FALSE(needs([](CellFormat& f) { f.num_format = "0"; }));
    EXPECT_TRUE(needs([](CellFormat& f) { f.font_charset = 0; }));
}

}  // namespace
}  // namespace ondrel::sheets::writer
