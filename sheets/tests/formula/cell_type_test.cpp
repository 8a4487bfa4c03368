// CELL, TYPE and N.
#include "function_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondrel::sheets::formula {
namespace {

using testing::check_cases;
using testing::FunctionCase;

FormatHandle number_format(std::string code) {
    CellFormat format;
    format.num_format = std::move(code);
    return make_format(std::move(format));
}

FormatHandle aligned(std::optional<std::string> align) {
    CellFormat format;
    format.align = std::move(align);
    return make_format(std::move(format));
}

TEST(CellType, PositionAndValueFacts) {
    // A1 empty, B1 "", C1 text, D1 number, E1 TRUE, F1 #DIV/0!.
    const Workbook wb = testing::workbook({{"Plan1", {{"", "'", "'abc", "7", "TRUE", "#DIV/0!"}}}, {"Frio", {}, false}});
    const FunctionCase cases[] = {
        {"CELL(\"row\", C5:B2)", "2"},
        {"CELL(\"col\", C5:B2)", "2"},
        {"CELL(\"address\", B3)", "\"$B$3\""},
        {"CELL(\"address\", AB10)", "\"$AB$10\""},
        {"CELL(\"address\", Plan2!AAA7)", "\"$AAA$7\""},
        {"CELL(\"  ROW \", D4)", "4"},
        {"CELL(\"protect\", A1)", "1"},
        {"CELL(\"row\", 5)", "#VALUE!"},
        {"CELL(\"col\", A:A)", "#VALUE!"},
        {"CELL(\"protect\", 5)", "#VALUE!"},
        {"CELL(\"width\", 5)", "8"},
        {"CELL(\"width\", Z9)", "8"},
        {"CELL(\"filename\", A1)", "#VALUE!"},
        {"CELL(\"row\")", "#VALUE!"},
        {"CELL({\"row\"}, A1)", "#VALUE!"},
        {"CELL(1/0, A1)", "#DIV/0!"},
        {"CEL(\"col\", D1)", "4"},
        {"CELL(\"type\", A1)", "\"b\""},
        {"CELL(\"type\", B1)", "\"b\""},
        {"CELL(\"type\", C1)", "\"l\""},
        {"CELL(\"type\", D1)", "\"v\""},
        {"CELL(\"type\", E1)", "\"v\""},
        {"CELL(\"type\", F1)", "#DIV/0!"},
        {"CELL(\"type\", {1,2})", "\"v\""},
        {"CELL(\"type\", A1:B2)", "#VALUE!"},
        {"CELL(\"contents\", A1)", "0"},
        {"CELL(\"contents\", C1)", "\"abc\""},
        {"CELL(\"contents\", F1)", "#DIV/0!"},
        {"CELL(\"contents\", A1:B2)", "#VALUE!"},
        {"CELL(\"row\", A1:B2)", "1"},
        {"CELL(\"format\", Missing!A1)", "#REF!"},
        {"CELL(\"color\", Frio!A1)", "#REF!"},
        {"CELL(\"format\", 5)", "\"G\""},
    };
    check_cases(wb, cases);
}

TEST(CellType, FormatCategories) {
    const struct {
        const char* code;
        const char* category;
    } cases[] = {
        {"General", "G"},         {"  GENERAL ", "G"},     {"", "G"},           {"0.00", "F2"},
        {"#,##0", ",0"},          {"#,##0.0", ",1"},       {"0,00", "F0"},      {"R$ #,##0.00", "C2"},
        {"0%", "P0"},             {"0.0%", "P1"},          {"0.00E+00", "S2"},  {"0.0e-0", "S1"},
        {"dd/mm/yyyy", "D4"},     {"hh:mm", "D9"},         {"mm:ss", "D9"},     {"d/m/yy h:mm", "D4"},
        {"[Red]0.00", "D4"},      {"0\" dias\"", "D4"},    {"mmm", "D4"},       {"am/pm", "D9"},
        {"\u20ac #,##0.00", "C2"}, {"\\u20ac0.0", "C1"},   {"0.#0#;(0.00)", "F3"}, {"0.000;0", "F3"},
    };
    for (const auto& c : cases) {
        Workbook wb = testing::workbook({{"Plan1", {{"5"}}}});
        wb.sheets[0].rows.make_mut()[0].cells[0].format = number_format(c.code);
        EXPECT_EQ(testing::show(testing::evaluate_file_form(wb, "CELL(\"format\", A1)")), std::string("\"") + c.category + "\"")
            << c.code;
    }
    // No format record at all, and a record without a number format.
    Workbook wb = testing::workbook({{"Plan1", {{"5", "6"}}}});
    wb.sheets[0].rows.make_mut()[0].cells[1].format = aligned("left");
    const FunctionCase plain[] = {
        {"CELL(\"format\", A1)", "\"G\""},
        {"CELL(\"format\", B1)", "\"G\""},
        {"CELL(\"format\", Z99)", "\"G\""},
        {"CELL(\"color\", A1)", "0"},
        {"CELL(\"parentheses\", B1)", "0"},
    };
    check_cases(wb, plain);
}

TEST(CellType, NegativeSectionFlags) {
    const struct {
        const char* code;
        const char* color;
        const char* parentheses;
    } cases[] = {
        {"0.00;[Red]-0.00", "1", "0"},
        {"[Red]0.00", "1", "0"},
        {"0.00;-0.00;[Red]0", "0", "0"},
        {"0.00;[Vermelho]-0.00", "1", "0"},
        {"0.00;[COLOR10]-0.00", "1", "0"},
        {"0.00;(0.00)", "0", "1"},
        {"(0.00)", "0", "1"},
        {"0.00;)0.00(", "0", "1"},
        {"0.00;-0.00", "0", "0"},
        {"(0.00);-0.00", "0", "0"},
        {"0.00;[Red](0.00)", "1", "1"},
    };
    for (const auto& c : cases) {
        Workbook wb = testing::workbook({{"Plan1", {{"-5"}}}});
        wb.sheets[0].rows.make_mut()[0].cells[0].format = number_format(c.code);
        EXPECT_EQ(testing::show(testing::evaluate_file_form(wb, "CELL(\"color\", A1)")), c.color) << c.code;
        EXPECT_EQ(testing::show(testing::evaluate_file_form(wb, "CELL(\"parentheses\", A1)")), c.parentheses) << c.code;
    }
}

TEST(CellType, AlignmentPrefixAndTableFormats) {
    // A: text cells right, center, fill, left, other, unset alignment; B1 a right-aligned number;
    // C1 text without a record; D1 an empty text, left-aligned; E1 a record in the workbook table.
    Workbook wb = testing::workbook({{"Plan1", {{"'a", "5", "'c", "'", "'e"}, {"'b"}, {"'c"}, {"'d"}, {"'e"}, {"'f"}}}});
    auto& rows = wb.sheets[0].rows.make_mut();
    rows[0].cells[0].format = aligned("right");
    rows[1].cells[0].format = aligned("center");
    rows[2].cells[0].format = aligned("fill");
    rows[3].cells[0].format = aligned("left");
    rows[4].cells[0].format = aligned("justify");
    rows[5].cells[0].format = aligned(std::nullopt);
    rows[0].cells[1].format = aligned("right");
    rows[0].cells[3].format = aligned("left");
    CellFormat table_entry;
    table_entry.num_format = "0.0%";
    wb.cell_formats = {CellFormat{}, table_entry};
    rows[0].cells[4].format = make_format_index(1);
    const FunctionCase cases[] = {
        {"CELL(\"prefix\", A1)", "\"\"\""},
        {"CELL(\"prefix\", A2)", "\"^\""},
        {"CELL(\"prefix\", A3)", "\"\\\""},
        {"CELL(\"prefix\", A4)", "\"'\""},
        {"CELL(\"prefix\", A5)", "\"'\""},
        {"CELL(\"prefix\", A6)", "\"'\""},
        {"CELL(\"prefix\", A1:B2)", "\"\""},
        {"CELL(\"prefix\", B1)", "\"\""},
        {"CELL(\"prefix\", C1)", "\"\""},
        {"CELL(\"prefix\", D1)", "\"'\""},
        {"CELL(\"prefix\", Z9)", "\"\""},
        {"CELL(\"format\", E1)", "\"P1\""},
        {"CELL(\"format\", E1:F2)", "\"P1\""},
        {"CELL(\"format\", F2:E1)", "\"P1\""},
        {"CELL(\"format\", D1:E1)", "\"G\""},
    };
    check_cases(wb, cases);
}

TEST(CellType, TypeAndN) {
    const Workbook wb = testing::workbook({{"Plan1", {{"", "'12", "3", "TRUE", "#N/A"}}}, {"Frio", {}, false}});
    const FunctionCase cases[] = {
        {"TYPE(A1)", "1"},
        {"TYPE(C1)", "1"},
        {"TYPE(B1)", "2"},
        {"TYPE(D1)", "4"},
        {"TYPE(E1)", "16"},
        {"TYPE(Frio!A1)", "16"},
        {"TYPE({1,2})", "64"},
        {"TYPE(A1:A3)", "16"},
        {"TYPE(1, 2)", "#VALUE!"},
        {"TIPO(\"x\")", "2"},
        {"N(B1)", "0"},
        {"N(\"12\")", "0"},
        {"N(TRUE)", "1"},
        {"N(FALSE)", "0"},
        {"N(C1)", "3"},
        {"N(A1)", "0"},
        {"N(E1)", "#N/A"},
        {"N(A1:A3)", "#VALUE!"},
        {"N({1,2})", "#VALUE!"},
        {"N()", "#VALUE!"},
    };
    check_cases(wb, cases);
}

}  // namespace
}  // namespace ondrel::sheets::formula
