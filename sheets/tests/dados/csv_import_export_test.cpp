#include "sheets/api/construction.hpp"
#include "sheets/csv_import.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ondrel::sheets {
namespace {

CsvImportOptions csv_options(char32_t delimiter, bool header = false, std::optional<char32_t> decimal = {}) {
    CsvImportOptions o;
    o.delimiter = delimiter;
    o.has_header = header;
    o.decimal_separator = decimal;
    return o;
}

std::vector<std::vector<CellValue>> values_of(const Sheet& sheet) {
    std::vector<std::vector<CellValue>> out;
    for (const Row& row : sheet.rows.get()) {
        auto& values = out.emplace_back();
        for (const Cell& cell : row.cells) {
            values.push_back(cell.value);
            EXPECT_FALSE(cell.formula.has_value());
            EXPECT_EQ(cell.extras(), nullptr);
        }
    }
    return out;
}

const CellValue kEmptyCell = CellValue::empty();
CellValue num(double n) { return CellValue::number(n); }
CellValue str(std::string s) { return CellValue::string(std::move(s)); }

TEST(CsvImport, RefusedOptionsAndEmptyText) {
    struct Case {
        std::string_view text;
        CsvImportOptions options;
        std::string_view message;
    };
    const Case cases[] = {
        {"a", csv_options(U':'), "delimiter invalido: ':' (esperado ',', ';', TAB ou '|')"},
        {"a", csv_options(U'\n'), "delimiter invalido: '\\n' (esperado ',', ';', TAB ou '|')"},
        {"a", csv_options(U',', false, U';'), "separador decimal invalido: ';' (esperado ',' ou '.')"},
        // The delimiter is tested first.
        {"a", csv_options(U':', false, U';'), "delimiter invalido: ':' (esperado ',', ';', TAB ou '|')"},
        {"", csv_options(U','), "CSV vazio (sem linhas detectadas)"},
    };
    for (const Case& c : cases) {
        const auto sheet = import_csv(c.text, c.options);
        ASSERT_FALSE(sheet.has_value()) << c.message;
        EXPECT_EQ(sheet.error().message(), c.message);
    }
}

TEST(CsvImport, ValuesRowsAndName) {
    struct Case {
        std::string_view text;
        CsvImportOptions options;
        std::vector<std::vector<CellValue>> rows;
        std::uint64_t max_col;
    };
    const Case cases[] = {
        {"1,5;x;3", csv_options(U';'), {{num(1.5), str("x"), num(3)}}, 3},
        {"1.5,x", csv_options(U','), {{num(1.5), str("x")}}, 2},
        {"a;b\n1,5;x", csv_options(U';', true), {{str("a"), str("b")}, {num(1.5), str("x")}}, 2},
        {"1.500;1,5", csv_options(U';'), {{num(1500), num(1.5)}}, 2},
        {"1,5\t2.5", csv_options(U'\t', false, U','), {{num(1.5), num(2.5)}}, 2},
        {"\n", csv_options(U','), {{}}, 0},
        {"2024,,=A1\n=A1,-5,-x\n007,,", csv_options(U',', true),
         {{str("2024"), str(""), str("'=A1")}, {str("'=A1"), num(-5), str("'-x")}, {str("007"), kEmptyCell, kEmptyCell}},
         3},
        {"a,b\n1,2,3,4,5\nx,y,z", csv_options(U','),
         {{str("a"), str("b")}, {num(1), num(2), num(3), num(4), num(5)}, {str("x"), str("y"), str("z")}}, 5},
        {"a\n\nb\n", csv_options(U','), {{str("a")}, {}, {str("b")}}, 1},
    };
    for (const Case& c : cases) {
        const auto sheet = import_csv(c.text, c.options);
        ASSERT_TRUE(sheet.has_value()) << c.text;
        EXPECT_EQ(values_of(*sheet), c.rows) << c.text;
        EXPECT_EQ(sheet->max_col, c.max_col) << c.text;
        EXPECT_EQ(sheet->name, "Importado");
        EXPECT_TRUE(sheet->rows_loaded);
    }
    CsvImportOptions named = csv_options(U',');
    named.sheet_name = "Vendas";
    EXPECT_EQ(import_csv("a", named)->name, "Vendas");
}

TEST(CsvExport, FieldTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<std::vector<CellValue>> rows;
        std::uint64_t max_col;
        char32_t delimiter;
        std::string_view csv;
    };
    const Case cases[] = {
        {{{num(1)}}, 3, U',', "1,,"},
        {{{}}, 0, U',', ""},
        {{{}, {}}, 0, U',', "\r\n"},
        {{{num(3), num(-0.0), num(2.5), num(0.1 + 0.2), num(1e-7), num(1e20)}}, 0, U',',
         "3,0,2.5,0.30000000000000004,0.0000001,100000000000000000000"},
        {{{num(1e15), num(-123456789012345), num(999999999999999.5), num(-2.75)}}, 0, U',',
         "1000000000000000,-123456789012345,999999999999999.5,-2.75"},
        {{{str("a,b"), str("say \"hi\""), str("   "), str("l1\nl2"), str("cr\r")}}, 0, U',',
         "\"a,b\",\"say \"\"hi\"\"\",   ,\"l1\nl2\",\"cr\r\""},
        {{{str("a,b"), str("c\td")}}, 0, U'\t', "a,b\t\"c\td\""},
        {{{CellValue::boolean(true), CellValue::boolean(false), CellValue::error("#N/A"), num(inf),
           num(std::nan("")), CellValue::datetime("2024-03-05T14:30:00"), kEmptyCell}},
         0, U',', "TRUE,FALSE,#N/A,,,2024-03-05T14:30:00,"},
        {{{str("x\xC2\xA7y"), str("\xC2")}}, 0, U'\u00A7', "\"x\xC2\xA7y\"\xC2\xA7\xC2"},
        {{{num(1), num(2)}, {num(3)}}, 1, U';', "1;2\r\n3"},
    };
    for (const Case& c : cases) {
        Sheet sheet = new_sheet("S");
        std::vector<Row> rows;
        for (const auto& values : c.rows) {
            Row& row = rows.emplace_back();
            for (const CellValue& v : values) row.cells.emplace_back(v);
        }
        sheet.rows = RowList(std::move(rows));
        sheet.max_col = c.max_col;
        EXPECT_EQ(sheet_to_csv(sheet, c.delimiter), c.csv);
    }
}

TEST(CsvExport, ExportedSheetImportsBackToTheSameValues) {
    Sheet sheet = new_sheet("S");
    std::vector<Row> rows(3);
    for (const CellValue& v : {num(1), str("palavra"), num(-2.5), str("a, \"b\""), num(1e-7)}) rows[0].cells.emplace_back(v);
    for (const CellValue& v : {kEmptyCell, num(123456789012.75), str("l1\r\nl2")}) rows[1].cells.emplace_back(v);
    for (const CellValue& v : {CellValue::boolean(true), CellValue::datetime("2024-01-02T00:00:00"), CellValue::error("#DIV/0!")})
        rows[2].cells.emplace_back(v);
    sheet.rows = RowList(rows);
    sheet.max_col = 5;
    const auto back = import_csv(sheet_to_csv(sheet, U','), csv_options(U',', false, U'.'));
    ASSERT_TRUE(back.has_value());
    const auto values = values_of(*back);
    ASSERT_EQ(values.size(), 3U);
    for (std::size_t r = 0; r < 2; ++r) {
        for (std::size_t c = 0; c < rows[r].cells.size(); ++c) EXPECT_EQ(values[r][c], rows[r].cells[c].value) << r << c;
        for (std::size_t c = rows[r].cells.size(); c < 5; ++c) EXPECT_EQ(values[r][c], kEmptyCell);
    }
    // Booleans, date-times and errors come back as their texts.
    EXPECT_EQ(values[2][0], str("TRUE"));
    EXPECT_EQ(values[2][1], str("2024-01-02T00:00:00"));
    EXPECT_EQ(values[2][2], str("#DIV/0!"));
}

}  // namespace
}  // namespace ondrel::sheets
