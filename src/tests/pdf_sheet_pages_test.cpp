// The sheet page renderer of the workbook PDF export: scale factor, print areas, column letters,
// cell lines, fills and borders, headings, row breaks and heights, clipped columns, empty sheets
// and the page limit of one sheet.
#include <gtest/gtest.h>

#include <cmath>

#include "src/pdf_export/sheets_renderer.hpp"
#include "src/pdf_export/text_metrics.hpp"
#include "src/tests/pdf_sheets_support.hpp"

namespace ondrel::app::pdf_export {
namespace {

using namespace sheets_test;

std::vector<std::string> warning_codes(const WarningList& warnings) {
    std::vector<std::string> out;
    for (const auto& w : warnings) out.push_back(w.code + (w.location ? " @" + *w.location : ""));
    return out;
}

SheetsRenderer render_one(const sheets::Sheet& sheet, std::optional<ColumnBand> band = std::nullopt,
                      bool continuation = false) {
    SheetsRenderer renderer;
    render_sheet_pages(renderer, sheet, band, continuation);
    return renderer;
}

sheets::PageSetup& setup_of(sheets::Sheet& sheet) {
    if (!sheet.page_setup) sheet.page_setup.emplace();
    return *sheet.page_setup;
}

std::vector<std::string> ops_matching(const PdfPage& page, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& op : page.ops) {
        std::string text = describe(op);
        if (text.starts_with(prefix)) out.push_back(std::move(text));
    }
    return out;
}

TEST(SheetPages, ScaleFactorFollowsScaleThenFitToWidth) {
    const double a = 523;
    const double twenty_columns = 20 * 8.43 * 5.25;  // 885.15
    const struct {
        std::optional<std::uint32_t> scale;
        std::optional<std::uint32_t> fit;
        double width;
        double want;
    } cases[] = {
        {100, std::nullopt, 200, 1},
        {10, std::nullopt, 200, 0.35},              // raised to the floor
        {200, std::nullopt, 200, 2},                // 400 still fits
        {200, std::nullopt, 400, 1},                // too wide at 200 %: f = 1
        {50, std::nullopt, 2000, 0.35},             // f held at its floor
        {80, std::nullopt, twenty_columns, a / twenty_columns},
        {150, std::nullopt, 0, 1.5},
        {500, std::nullopt, 200, 1},                // out of 10..400: ignored
        {5, std::nullopt, twenty_columns, a / twenty_columns},
        {std::nullopt, 1, twenty_columns, a / twenty_columns},
        {std::nullopt, 1, 200, a / 200},            // enlarged to the full width
        {std::nullopt, 0, 200, 1},
        {std::nullopt, 0, 2000, 0.35},
        {std::nullopt, std::nullopt, 2000, 0.35},
        {std::nullopt, std::nullopt, twenty_columns, a / twenty_columns},
        {std::nullopt, std::nullopt, 200, 1},
        {std::nullopt, 3, 0, 1},                    // nothing to enlarge: stays finite
    };
    for (const auto& c : cases) {
        sheets::PageSetup setup;
        setup.scale = c.scale;
        setup.fit_to_width = c.fit;
        EXPECT_NEAR(sheet_scale_factor(setup, c.width, a), c.want, 1e-12)
            << "scale " << c.scale.value_or(0) << " fit " << c.fit.value_or(99) << " W " << c.width;
    }
    EXPECT_EQ(sheet_scale_factor(std::nullopt, 200, a), 1);
}

TEST(SheetPages, PrintAreasAndCellReferences) {
    const struct {
        std::string text;
        std::optional<PrintArea> want;
    } cases[] = {
        {"Plan1!$B$2:$D$10", PrintArea{1, 9, 1, 3}},
        {"Plan1!$B$2:$D$10,Plan1!$F$1", PrintArea{1, 9, 1, 3}},
        {"$D$10:$B$2", PrintArea{1, 9, 1, 3}},
        {"'Minha planilha'!b2", PrintArea{1, 1, 1, 1}},
        {"  Plan1!  $AA$3 : $A$1 ", PrintArea{0, 2, 0, 26}},
        {"2:5", std::nullopt},
        {"A:B", std::nullopt},
        {"A0", std::nullopt},
        {"1A", std::nullopt},
        {"Ç1", std::nullopt},
        {"A1x", std::nullopt},
        {"", std::nullopt},
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1", std::nullopt},  // letters overflow
        {"A99999999999999999999999", std::nullopt},                   // row overflow
    };
    for (const auto& c : cases) EXPECT_EQ(parse_print_area(c.text), c.want) << c.text;
    EXPECT_EQ(parse_area_cell_ref("$XFD$1048576"), (AreaCell{16383, 1048575}));
}

TEST(SheetPages, ColumnLettersAreBijectiveBase26) {
    const std::pair<std::uint64_t, std::string> cases[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [index, want] : cases) EXPECT_EQ(column_letters(index), want) << index;
}

TEST(SheetPages, RangeContentIgnoresEmptyAndMissingCells) {
    const auto sheet = sheet_of("P", {{sheets::Cell{}, sheets::Cell{}}, {}, {sheets::Cell{}, sheets::Cell{}, number_cell(1)}});
    const auto& rows = sheet.rows.get();
    EXPECT_FALSE(range_has_content(rows, 0, 1, 0, 5));
    EXPECT_TRUE(range_has_content(rows, 0, 9, 2, 2));
    EXPECT_FALSE(range_has_content(rows, 0, 9, 3, 9));
    EXPECT_FALSE(range_has_content(rows, 3, 9, 0, 9));
}

TEST(SheetPages, CellsDrawFillLinesBordersThenText) {
    sheets::CellFormat filled;
    filled.bg_color = "FFFF00";
    filled.borders = sheets::CellBorders{};
    for (auto* side : {&filled.borders->top, &filled.borders->right, &filled.borders->bottom, &filled.borders->left}) {
        *side = sheets::BorderEdge{"thin", std::nullopt};
    }
    const auto sheet = sheet_of("Plan1", {{formatted(text_cell("Nome"), filled), number_cell(1234.5)}});
    const auto renderer = render_one(sheet);
    ASSERT_EQ(renderer.pages.size(), 1u);
    EXPECT_EQ(describe_all(renderer.pages[0].ops), (std::vector<std::string>{
        "text 'Plan1' 36 793 13 HB 0,0,0",
        "fill 36 770.2 44.26 15 1,1,0",
        "stroke 36 770.2 44.26 15 0.78,0.78,0.78 0.4",
        "stroke 36 770.2 44.26 15 0.2,0.2,0.2 0.8",
        "text 'Nome' 38 774.82 9 H 0,0,0",
        "stroke 80.26 770.2 44.26 15 0.78,0.78,0.78 0.4",
        "text '1234,5' 94.99 774.82 9 H 0,0,0",
    }));
    EXPECT_TRUE(renderer.warnings.empty());
    EXPECT_NEAR(renderer.cursor_y, 770.2, 1e-9);
}

TEST(SheetPages, BorderSidesAndShorthand) {
    const auto edge = [](std::string style) { return sheets::BorderEdge{std::move(style), "FF0000"}; };
    const struct {
        std::string name;
        std::optional<sheets::CellBorders> borders;
        std::optional<std::string> border;
        std::vector<std::string> want;
    } cases[] = {
        {"four thin sides", borders_of(edge("thin"), edge("thin"), edge("thick"), edge("dashed")), std::nullopt,
         {"stroke 36 770.2 44.26 15 0.2,0.2,0.2 0.8"}},
        {"top only, bottom NONE", borders_of(edge("thin"), std::nullopt, edge("NONE"), std::nullopt),
         std::nullopt, {"stroke 36 785.2 44.26 0 0.2,0.2,0.2 0.8"}},
        {"left and right", borders_of(std::nullopt, edge("thin"), edge(" "), edge(" hair ")), std::nullopt,
         {"stroke 36 770.2 0 15 0.2,0.2,0.2 0.8", "stroke 80.26 770.2 0 15 0.2,0.2,0.2 0.8"}},
        {"shorthand outside", std::nullopt, "outside", {"stroke 36 770.2 44.26 15 0.2,0.2,0.2 0.8"}},
        {"shorthand with no counting side", borders_of(edge("none"), {}, {}, {}), "all",
         {"stroke 36 770.2 44.26 15 0.2,0.2,0.2 0.8"}},
        {"shorthand in another case", std::nullopt, "Outside", {}},
    };
    for (const auto& c : cases) {
        sheets::CellFormat format;
        format.borders = c.borders;
        format.border = c.border;
        auto sheet = sheet_of("P", {{formatted(number_cell(1), format)}});
        sheet.show_gridlines = false;
        const auto renderer = render_one(sheet);
        EXPECT_EQ(ops_matching(renderer.pages[0], "stroke"), c.want) << c.name;
    }
}

TEST(SheetPages, CellLinesFollowPrintOptionsThenGridlines) {
    // The second row is shorter than the first: its lines still cover both columns.
    const auto base = sheet_of("P", {{number_cell(1), number_cell(2)}, {number_cell(3)}});
    const struct {
        std::optional<bool> print_grid;
        std::optional<bool> show_gridlines;
        std::size_t want;
    } cases[] = {
        {std::nullopt, std::nullopt, 4},
        {std::nullopt, false, 0},
        {false, true, 0},
        {true, false, 4},
    };
    for (const auto& c : cases) {
        auto sheet = base;
        sheet.show_gridlines = c.show_gridlines;
        if (c.print_grid) {
            sheets::PrintOptions options;
            options.grid_lines = *c.print_grid;
            setup_of(sheet).print_options = options;
        }
        EXPECT_EQ(ops_matching(render_one(sheet).pages[0], "stroke").size(), c.want)
            << c.print_grid.value_or(false) << " " << c.show_gridlines.value_or(true);
    }
}

TEST(SheetPages, EmptySheetsAndEmptyBands) {
    const std::string grey = " 10 HO 0.35,0.35,0.35";
    const auto no_rows = render_one(sheet_of("Vazia", {}));
    EXPECT_EQ(describe_all(no_rows.pages[0].ops),
              (std::vector<std::string>{"text 'Vazia' 36 793 13 HB 0,0,0", "text '(planilha vazia)' 36 775.2" + grey}));
    const auto empty_band = render_one(sheet_of("B", {{number_cell(1)}}), ColumnBand{3, 3}, true);
    EXPECT_EQ(describe_all(empty_band.pages[0].ops),
              (std::vector<std::string>{"text 'B (continuação)' 36 796 10 HB 0,0,0",
                                        "text '(planilha vazia)' 36 780" + grey}));
}

TEST(SheetPages, TwentyDefaultColumnsShrinkTheFontAndRows) {
    std::vector<sheets::Cell> cells(20);
    cells[19] = number_cell(7);
    auto sheet = sheet_of("Larga", {cells});
    const auto renderer = render_one(sheet);
    const double s = 523 / (20 * 8.43 * 5.25);
    const auto lines = ops_matching(renderer.pages[0], "stroke");
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "stroke 36 776.2 " + format_pdf_number(8.43 * 5.25 * s) + " 9 0.78,0.78,0.78 0.4");
    const auto texts = texts_on(renderer.pages[0]);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NEAR(texts[1]->size, 9 * s, 1e-9);
    EXPECT_EQ(warning_codes(renderer.warnings), (std::vector<std::string>{"fonte_reduzida_pdf @planilha Larga"}));

    // Without content nothing was made smaller that anyone can see.
    EXPECT_TRUE(render_one(sheet_of("Vazia", {std::vector<sheets::Cell>(20)})).warnings.empty());
}

TEST(SheetPages, ColumnsBeyondTheRightLimitAreCutWithAWarningOnlyWhenFilled) {
    // Three columns of 255 characters at the 0.35 floor: 468.56 points each; the second is
    // narrowed to end at 559, the third is cut.
    const struct {
        std::size_t filled;
        bool warned;
    } cases[] = {{2, true}, {1, false}, {0, false}};
    for (const auto& c : cases) {
        std::vector<sheets::Cell> cells(3);
        cells[c.filled] = text_cell("x");
        auto sheet = sheet_of("Corte", {cells});
        for (std::uint32_t col = 0; col < 3; ++col) sheet.column_widths[col] = 255;
        const auto renderer = render_one(sheet);
        EXPECT_EQ(ops_matching(renderer.pages[0], "stroke"),
                  (std::vector<std::string>{"stroke 36 776.2 468.56 9 0.78,0.78,0.78 0.4",
                                            "stroke 504.56 776.2 54.44 9 0.78,0.78,0.78 0.4"}));
        const auto codes = warning_codes(renderer.warnings);
        const bool clipped = std::ranges::find(codes, "colunas_clipadas_pdf @planilha Corte") != codes.end();
        EXPECT_EQ(clipped, c.warned) << c.filled;
    }
}

TEST(SheetPages, RowHeightsAreClampedAndScaled) {
    auto sheet = sheet_of("Alturas", {{number_cell(1)}, {number_cell(2)}, {number_cell(3)}});
    sheet.row_heights[0] = 500;
    sheet.row_heights[1] = 2;
    sheet.row_heights[2] = std::nan("");
    const auto lines = ops_matching(render_one(sheet).pages[0], "stroke");
    EXPECT_EQ(lines, (std::vector<std::string>{"stroke 36 585.2 44.26 200 0.78,0.78,0.78 0.4",
                                               "stroke 36 577.2 44.26 8 0.78,0.78,0.78 0.4",
                                               "stroke 36 562.2 44.26 15 0.78,0.78,0.78 0.4"}));
}

TEST(SheetPages, ColumnWidthsAreClampedBeforeScaling) {
    // 0 characters keeps a 2-point sliver; 10,000 counts as 255 (1338.75 points), which scales
    // the pair down to 523 / 1338.75 and narrows the wide column to the right limit.
    auto sheet = sheet_of("Larguras", {{number_cell(1), number_cell(2)}});
    sheet.column_widths[0] = 0;
    sheet.column_widths[1] = 10'000;
    EXPECT_EQ(ops_matching(render_one(sheet).pages[0], "stroke"),
              (std::vector<std::string>{"stroke 36 776.2 2 9 0.78,0.78,0.78 0.4",
                                        "stroke 38 776.2 521 9 0.78,0.78,0.78 0.4"}));
}

TEST(SheetPages, APrintAreaThatDoesNotParseIsIgnored) {
    auto sheet = sheet_of("Toda", {{text_cell("a")}, {text_cell("b")}});
    sheet.page_setup.emplace().print_area = "Toda!2:5";
    const auto texts = texts_on(render_one(sheet).pages[0]);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1]->text, "a");
    EXPECT_EQ(texts[2]->text, "b");
}

TEST(SheetPages, ManualRowBreaksStartContinuationPagesWithHeadings) {
    auto sheet = sheet_of("Quebras", {{number_cell(1)}, {number_cell(2)}, {number_cell(3)}});
    auto& setup = setup_of(sheet);
    setup.row_breaks = std::vector<sheets::PageBreak>{page_break(0), page_break(2)};
    setup.print_options = with_headings();
    const auto renderer = render_one(sheet);
    ASSERT_EQ(renderer.pages.size(), 2u);
    const auto page2 = describe_all(renderer.pages[1].ops);
    ASSERT_GE(page2.size(), 4u);
    EXPECT_EQ(page2[0], "text 'Quebras (continuação)' 36 796 10 HB 0,0,0");
    EXPECT_EQ(page2[1], "fill 36 775 14 15 0.94,0.94,0.94");  // corner box below the title
    EXPECT_EQ(page2[3], "fill 50 775 44.26 15 0.94,0.94,0.94");
    const auto texts = texts_on(renderer.pages[1]);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1]->text, "A");
    EXPECT_EQ(texts[2]->text, "3");  // the row heading of the third row
    EXPECT_EQ(texts[3]->text, "3");
}

TEST(SheetPages, RowHeadingWidthFollowsTheLargestPrintedRow) {
    const struct {
        std::size_t rows;
        std::optional<std::string> area;
        double want;
    } cases[] = {
        {1200, std::nullopt, text_width("1200", 9, false) + 4},
        {5, std::nullopt, 14},
        {1200, "$A$1:$A$5", 14},
        {3, "$A$1:$A$20000", 14},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<sheets::Cell>> rows(c.rows, std::vector<sheets::Cell>{number_cell(1)});
        auto sheet = sheet_of("H", std::move(rows));
        auto& setup = setup_of(sheet);
        setup.print_options = with_headings();
        setup.print_area = c.area;
        const auto renderer = render_one(sheet);
        const auto* corner = std::get_if<FillRectOp>(&renderer.pages[0].ops[1]);
        ASSERT_NE(corner, nullptr);
        EXPECT_NEAR(corner->width, c.want, 1e-9) << c.rows;
    }
    EXPECT_NEAR(text_width("1200", 9, false) + 4, 24.016, 1e-9);
}

TEST(SheetPages, PrintAreaLimitsRowsAndColumns) {
    std::vector<std::vector<sheets::Cell>> rows;
    for (int r = 0; r < 4; ++r) rows.push_back({text_cell("a"), text_cell("b" + std::to_string(r)), text_cell("c")});
    auto sheet = sheet_of("Area", std::move(rows));
    setup_of(sheet).print_area = "Area!$B$2:$B$3";
    const auto texts = texts_on(render_one(sheet).pages[0]);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1]->text, "b1");
    EXPECT_EQ(texts[1]->x, 38);
    EXPECT_EQ(texts[2]->text, "b2");
}

TEST(SheetPages, LandscapeSetsThePageSize) {
    auto sheet = sheet_of("Deitada", {{number_cell(1)}});
    setup_of(sheet).orientation = sheets::Orientation::landscape;
    const auto renderer = render_one(sheet);
    EXPECT_EQ(renderer.pages[0].width, 842);
    EXPECT_EQ(renderer.pages[0].height, 595);
    EXPECT_EQ(describe(renderer.pages[0].ops[0]), "text 'Deitada' 36 546 13 HB 0,0,0");
}

TEST(SheetPages, ASheetStopsAtItsPageLimit) {
    std::vector<std::vector<sheets::Cell>> rows(kMaxSheetPages + 5, std::vector<sheets::Cell>{number_cell(1)});
    auto sheet = sheet_of("Enorme", std::move(rows));
    auto& breaks = setup_of(sheet).row_breaks.emplace();
    for (std::uint32_t i = 0; i < kMaxSheetPages + 5; ++i) breaks.push_back(page_break(i));
    const auto renderer = render_one(sheet);
    EXPECT_EQ(renderer.pages.size(), kMaxSheetPages);
    EXPECT_TRUE(renderer.sheet_cut);
    ASSERT_EQ(renderer.warnings.size(), 1u);
    EXPECT_EQ(renderer.warnings[0].code, "paginas_demais_pdf");
    EXPECT_EQ(renderer.warnings[0].message, "A planilha gerou páginas demais; o PDF foi cortado em 10.000 páginas.");
    EXPECT_EQ(renderer.warnings[0].location, "planilha Enorme");
}

}  // namespace
}  // namespace ondrel::app::pdf_export
