// Cell text of the workbook PDF export: values formatted the Brazilian way with the cell's number
// format, then fitted into the cell by spilling, shrinking and cutting, with their warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/pdf_export/sheets_renderer.hpp"
#include "src/pdf_export/text_metrics.hpp"
#include "src/tests/pdf_sheets_support.hpp"

namespace ondrel::app::pdf_export {
namespace {

using namespace sheets_test;

std::optional<CellText> shown(const sheets::CellValue& value, std::optional<std::string> code = std::nullopt) {
    sheets::CellFormat format;
    format.num_format = std::move(code);
    return cell_display_text(value, format.num_format ? &format : nullptr);
}

TEST(SheetCellText, NumbersWithoutAFormat) {
    const struct {
        double value;
        std::string want;
    } cases[] = {
        {1234.5, "1234,5"},
        {42, "42"},
        {-7, "-7"},
        {-0.0, "0"},
        {0.1 + 0.2, "0,30000000000000004"},
        {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {1e-7, "0,0000001"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(sheets::CellValue::number(c.value)), (CellText{c.want, CellAlign::Right})) << c.want;
    }
}

TEST(SheetCellText, NumbersWithACode) {
    const struct {
        double value;
        std::string code;
        std::string want;
    } cases[] = {
        {1234.5, "#,##0.00", "1.234,50"},
        {1234.56, "0", "1235"},
        {0.125, "0.0%", "12,5%"},
        {-1234.5, "R$ #,##0.00", "-R$ 1.234,50"},
        {10, "[$R$-416] #,##0.00", "R$ 10,00"},
        {10, "[$-416]0.0", "10,0"},
        {-2, "0.00;[Red]-0.00", "-2,00"},
        {1234567, "#,##0", "1.234.567"},
        {1234, "\"Total: \"0", "Total: 1234"},
        {3, "0\\ \"kg\"", "3 kg"},
        {1, "_(0_)", "1"},
        {5, "[Blue]0.00", "5,00"},
        {5, "0.00E+00", "5"},
        {5, "@", "5"},
        {5, "General", "5"},
        {5, "  general ", "5"},
        {5, "\"só texto\"", "5"},
        {std::nan(""), "0.00", "NaN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(sheets::CellValue::number(c.value), c.code), (CellText{c.want, CellAlign::Right})) << c.code;
    }
}

TEST(SheetCellText, DateCodesAndDateTimeValues) {
    const struct {
        sheets::CellValue value;
        std::optional<std::string> code;
        std::string want;
    } cases[] = {
        {sheets::CellValue::number(45000), "dd/mm/yyyy", "15/03/2023"},
        {sheets::CellValue::number(45000.75), "dd/mm/yyyy hh:mm", "15/03/2023 18:00"},
        {sheets::CellValue::number(45000.75), "yyyy-mm-dd hh:mm:ss", "15/03/2023 18:00:00"},
        {sheets::CellValue::number(0.5), "h:mm:ss", "12:00:00"},
        {sheets::CellValue::number(0.5), "[h]:mm", "0,5"},  // no date letter outside the brackets
        {sheets::CellValue::number(45000), "mmm-yy", "15/03/2023"},
        {sheets::CellValue::number(6'000'000), "dd/mm/yyyy", "6000000"},
        {sheets::CellValue::number(0.99999999), "hh:mm", "00:00"},
        {sheets::CellValue::number(-1), "dd/mm/yyyy", "29/12/1899"},
        {sheets::CellValue::datetime("2024-03-05T14:30:00"), std::nullopt, "05/03/2024 14:30"},
        {sheets::CellValue::datetime("2024-03-05"), std::nullopt, "05/03/2024"},
        {sheets::CellValue::datetime("2024-03-05T00:00:00"), std::nullopt, "05/03/2024"},
        {sheets::CellValue::datetime("2024-03-05T14:30"), "General", "05/03/2024"},
        {sheets::CellValue::datetime("2024-03-05T14:30"), "hh:mm:ss", "14:30:00"},
        {sheets::CellValue::datetime("2024-03-05T14:30:00.5"), std::nullopt, "2024-03-05T14:30:00.5"},
        {sheets::CellValue::datetime("ontem"), "dd/mm/yyyy", "ontem"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(c.value, c.code), (CellText{c.want, CellAlign::Right})) << c.want;
    }
}

TEST(SheetCellText, OtherKindsOfValue) {
    EXPECT_EQ(shown(sheets::CellValue::boolean(true)), (CellText{"VERDADEIRO", CellAlign::Center}));
    EXPECT_EQ(shown(sheets::CellValue::boolean(false)), (CellText{"FALSO", CellAlign::Center}));
    EXPECT_EQ(shown(sheets::CellValue::error("#N/A")), (CellText{"#N/A", CellAlign::Center}));
    EXPECT_EQ(shown(sheets::CellValue::string("texto")), (CellText{"texto", CellAlign::Left}));
    EXPECT_EQ(shown(sheets::CellValue::empty(), "0.00"), std::nullopt);
}

TEST(SheetCellText, DateFormatParts) {
    const struct {
        std::string code;
        DateFormatParts want;
    } cases[] = {
        {"dd/mm/yyyy", {true, false, false}},
        {"h:mm", {false, true, false}},
        {"HH:MM:SS", {false, true, true}},
        {"dd/mm/yyyy hh:mm:ss", {true, true, true}},
        {"mm:ss", {false, false, false}},
        {"\"day\" mm", {false, false, false}},
        {"[$-416]d \"de\" mmmm", {true, false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(date_format_parts(c.code), c.want) << c.code;
}

// One row of five default columns from x 36; the cell drawn is the first.
struct OneCell {
    SheetsRenderer renderer;
    std::vector<VisibleColumn> columns;

    explicit OneCell(std::vector<double> widths = std::vector<double>(5, 8.43 * 5.25)) {
        renderer.pages.emplace_back();
        double x = 36;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            columns.push_back({i, x, widths[i]});
            x += widths[i];
        }
    }
    const TextOp* draw(const std::vector<sheets::Cell>& cells) {
        draw_cell_text(renderer, cells, 0, CellBox{columns[0].x, 700, columns[0].width, 15}, 9, columns, 559);
        if (renderer.pages[0].ops.empty()) return nullptr;
        return std::get_if<TextOp>(&renderer.pages[0].ops.back());
    }
    std::vector<std::string> codes() const {
        std::vector<std::string> out;
        for (const auto& w : renderer.warnings) {
            EXPECT_FALSE(w.location.has_value()) << w.code;
            out.push_back(w.code);
        }
        return out;
    }
};

sheets::CellFormat aligned(std::string align) {
    sheets::CellFormat format;
    format.align = std::move(align);
    return format;
}

const std::string kLong = "Texto longo que passa";  // 91.05 points at 9

TEST(SheetCellText, LeftTextSpillsOverEmptyNeighboursUpToTheNextFilledCell) {
    OneCell row;
    std::vector<sheets::Cell> cells{text_cell(kLong), sheets::Cell{}, sheets::Cell{}};
    cells.resize(5);
    cells[4] = number_cell(1);
    const TextOp* text = row.draw(cells);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(describe(*text), "text '" + kLong + "' 38 704.62 9 H 0,0,0");
    EXPECT_TRUE(row.codes().empty());
}

TEST(SheetCellText, CentredTextShrinksThenIsCutInsideItsCell) {
    OneCell row;
    const TextOp* text = row.draw({formatted(text_cell(kLong), aligned("center"))});
    ASSERT_NE(text, nullptr);
    // At the 5-point floor the text is 50.59 wide; its first wrapped line is "Texto longo que".
    EXPECT_EQ(describe(*text), "text 'Texto longo que' 40.2 705.9 5 H 0,0,0");
    EXPECT_EQ(row.codes(), (std::vector<std::string>{"fonte_reduzida_pdf", "texto_truncado_pdf"}));
}

TEST(SheetCellText, TextOneAndAHalfTimesTooWideIsDrawnAtTwoThirdsWhole) {
    const double natural = text_width("mmmm", 9, false);  // 29.988
    OneCell row({natural / 1.5 + 4, 44.2575});
    const TextOp* text = row.draw({formatted(text_cell("mmmm"), aligned("center"))});
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "mmmm");
    EXPECT_NEAR(text->size, 6, 1e-9);
    EXPECT_EQ(row.codes(), (std::vector<std::string>{"fonte_reduzida_pdf"}));
}

TEST(SheetCellText, NarrowCellsCutToWhatTheFirstLineHolds) {
    const struct {
        double width;
        std::vector<std::string> codes;
    } cases[] = {
        {10, {"fonte_reduzida_pdf", "texto_truncado_pdf"}},
        // Available width 2: not even one character fits, and "m" is wider than the cell.
        {3, {"fonte_reduzida_pdf", "texto_truncado_pdf", "texto_nao_cabe_na_caixa_pdf"}},
    };
    for (const auto& c : cases) {
        OneCell row({c.width, 44.2575});
        const TextOp* text = row.draw({formatted(text_cell("mmmm"), aligned("center"))});
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, "m");
        EXPECT_EQ(text->size, 5);
        EXPECT_NEAR(text->x, 36 + (c.width - text_width("m", 5, false)) / 2, 1e-9);
        EXPECT_EQ(row.codes(), c.codes) << c.width;
    }
}

TEST(SheetCellText, AlignmentFontAndColour) {
    const auto format_with = [](auto edit) {
        sheets::CellFormat format;
        edit(format);
        return format;
    };
    const struct {
        std::string name;
        sheets::Cell cell;
        std::string want;
    } cases[] = {
        {"number, Center is not recognised", formatted(number_cell(5), aligned("Center")),
         "text '5' 73.25 704.62 9 H 0,0,0"},
        {"number forced left", formatted(number_cell(5), aligned("left")), "text '5' 38 704.62 9 H 0,0,0"},
        {"number, left with a leading space is not recognised", formatted(number_cell(5), aligned(" left")),
         "text '5' 73.25 704.62 9 H 0,0,0"},
        {"bold red", formatted(text_cell("a"), format_with([](auto& f) { f.bold = true; f.color = "FFFF0000"; })),
         "text 'a' 38 704.62 9 HB 1,0,0"},
        {"italic, bad colour", formatted(text_cell("a"), format_with([](auto& f) { f.italic = true; f.color = "vermelho"; })),
         "text 'a' 38 704.62 9 HO 0,0,0"},
        {"bold italic", formatted(text_cell("a"), format_with([](auto& f) { f.bold = f.italic = true; })),
         "text 'a' 38 704.62 9 HBO 0,0,0"},
        {"boolean centred", sheets::Cell(sheets::CellValue::boolean(false)), ""},
    };
    for (const auto& c : cases) {
        OneCell row;
        const TextOp* text = row.draw({c.cell});
        ASSERT_NE(text, nullptr) << c.name;
        if (c.want.empty()) {
            EXPECT_NEAR(text->x, 36 + (44.2575 - text_width("FALSO", 9, false)) / 2, 1e-9);
            continue;
        }
        EXPECT_EQ(describe(*text), c.want) << c.name;
    }
    OneCell empty_row;
    EXPECT_EQ(empty_row.draw({formatted(sheets::Cell{}, aligned("left"))}), nullptr);
}

}  // namespace
}  // namespace ondrel::app::pdf_export
