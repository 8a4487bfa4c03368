// The workbook PDF export: sheets in order, column bands at manual column breaks, chart pages, and
// header and footer texts with their codes expanded on every page of their sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/time/local_zone.hpp"
#include "src/pdf_export/sheets_renderer.hpp"
#include "src/pdf_export/text_metrics.hpp"
#include "src/tests/pdf_sheets_support.hpp"

namespace ondrel::app::pdf_export {
namespace {

using namespace sheets_test;

// 5 March 2024, 12:07 UTC; 09:07 in Brasília.
constexpr ExportMoment kMoment{{1709640420, 0}, -3 * 3600};

sheets::Workbook workbook_of(std::vector<sheets::Sheet> sheets) {
    sheets::Workbook workbook;
    workbook.sheets = std::move(sheets);
    return workbook;
}

SheetsRenderer export_pages(const std::vector<sheets::Sheet>& sheets, std::optional<std::string> path = std::nullopt,
                      ExportMoment moment = kMoment) {
    return render_workbook_pages(workbook_of(sheets), path, moment);
}

sheets::Sheet rows_with_breaks(std::string name, std::uint32_t pages) {
    std::vector<std::vector<sheets::Cell>> rows(pages, std::vector<sheets::Cell>{number_cell(1)});
    auto sheet = sheet_of(std::move(name), std::move(rows));
    auto& breaks = sheet.page_setup.emplace().row_breaks.emplace();
    for (std::uint32_t i = 1; i < pages; ++i) breaks.push_back(page_break(i));
    return sheet;
}

sheets::SheetsChart column_chart(std::vector<double> values) {
    sheets::SheetsChart chart;
    chart.chart_type = sheets::ChartType::column;
    sheets::ChartSeries series;
    series.name = "S";
    series.values = std::move(values);
    chart.series.push_back(std::move(series));
    return chart;
}

// The lower edges of the chart frames on a page.
std::vector<std::string> chart_frames(const PdfPage& page) {
    std::vector<std::string> out;
    for (const auto& op : page.ops) {
        const auto* frame = std::get_if<StrokeRectOp>(&op);
        if (frame && frame->line_width == 0.5) out.push_back(format_pdf_number(frame->y));
    }
    return out;
}

TEST(SheetsExport, SheetsAndColumnBandsEachStartAPage) {
    EXPECT_EQ(export_pages({sheet_of("A", {{number_cell(1)}}), sheet_of("B", {{number_cell(2)}})}).pages.size(), 2u);

    const struct {
        std::vector<std::uint32_t> breaks;
        std::optional<std::string> area;
        std::size_t pages;
    } cases[] = {
        {{2}, std::nullopt, 2},
        {{0, 5, 9}, std::nullopt, 1},        // at the first column, at the end, beyond it
        {{3, 3, 1}, std::nullopt, 3},        // duplicates give one boundary
        {{1}, "$B$1:$C$1", 1},               // at the first column of the print area
        {{2}, "$B$1:$C$1", 2},
    };
    for (const auto& c : cases) {
        auto sheet = sheet_of("Faixas", {std::vector<sheets::Cell>(5, number_cell(1))});
        auto& setup = sheet.page_setup.emplace();
        setup.print_area = c.area;
        auto& breaks = setup.col_breaks.emplace();
        for (const auto id : c.breaks) breaks.push_back(page_break(id));
        const auto renderer = export_pages({sheet});
        ASSERT_EQ(renderer.pages.size(), c.pages) << c.breaks.size();
        for (std::size_t p = 1; p < c.pages; ++p) {
            EXPECT_EQ(texts_on(renderer.pages[p])[0]->text, "Faixas (continuação)");
        }
    }
}

TEST(SheetsExport, ChartsFollowTheCellsOnPagesOfTheirOwn) {
    auto sheet = sheet_of("Gráficos", {{number_cell(1)}});
    sheets::SheetsChart waterfall = column_chart({1});
    waterfall.chart_type = sheets::ChartType::waterfall;
    sheet.charts = {waterfall, column_chart({1}), column_chart({std::nan("")}), column_chart({2}), column_chart({3})};
    const auto renderer = export_pages({sheet});
    ASSERT_EQ(renderer.pages.size(), 3u);
    EXPECT_EQ(describe(renderer.pages[1].ops[0]), "text 'Gráficos — gráficos' 36 795 11 HB 0,0,0");
    EXPECT_EQ(chart_frames(renderer.pages[1]), (std::vector<std::string>{"488.4", "180.4"}));
    EXPECT_EQ(chart_frames(renderer.pages[2]), (std::vector<std::string>{"488.4"}));
    ASSERT_EQ(renderer.warnings.size(), 1u);
    EXPECT_EQ(renderer.warnings[0].code, "grafico_nao_renderizado_pdf");
    EXPECT_EQ(renderer.warnings[0].location, "planilha Gráficos");
}

TEST(SheetsExport, ChartPagesKeepTheSheetsOrientation) {
    auto sheet = sheet_of("Deitada", {{number_cell(1)}});
    sheet.page_setup.emplace().orientation = sheets::Orientation::landscape;
    sheet.charts = {column_chart({1})};
    const auto renderer = export_pages({sheet});
    ASSERT_EQ(renderer.pages.size(), 2u);
    EXPECT_EQ(renderer.pages[1].width, 842);
    EXPECT_EQ(chart_frames(renderer.pages[1]), (std::vector<std::string>{"241.4"}));  // 595 - 36 - 17.6 - 300
    const auto* frame = std::get_if<StrokeRectOp>(&renderer.pages[1].ops[1]);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 770);
}

TEST(SheetsExport, FootersCountEveryPageOfTheirSheet) {
    const struct {
        std::optional<double> footer_margin;
        std::string baseline;
    } cases[] = {{std::nullopt, "21.6"}, {0.5, "36"}};
    for (const auto& c : cases) {
        auto sheet = rows_with_breaks("Rodapé", 2);
        sheet.charts = {column_chart({1})};
        auto& setup = *sheet.page_setup;
        setup.header_footer.emplace().odd_footer = "&CPágina &P de &N";
        if (c.footer_margin) {
            sheets::PageMargins margins;
            margins.header = 0.3;
            margins.footer = *c.footer_margin;
            setup.margins = margins;
        }
        const auto renderer = export_pages({sheet_of("Outra", {{number_cell(1)}}), sheet});
        ASSERT_EQ(renderer.pages.size(), 4u);
        EXPECT_TRUE(texts_on(renderer.pages[0]).size() == 2);  // the other sheet has no footer
        for (std::size_t p = 1; p < 4; ++p) {
            const std::string text = "Página " + std::to_string(p) + " de 3";
            const double x = (595 - text_width(text, 9, false)) / 2;
            EXPECT_EQ(describe(renderer.pages[p].ops.back()),
                      "text '" + text + "' " + format_pdf_number(x) + " " + c.baseline + " 9 H 0,0,0");
        }
    }
}

TEST(SheetsExport, HeaderPairsForFirstAndEvenPages) {
    const auto headers = [](const SheetsRenderer& renderer) {
        std::vector<std::string> out;
        for (const auto& page : renderer.pages) {
            const auto texts = texts_on(page);
            out.push_back(texts.back()->y > 800 ? texts.back()->text : "-");
        }
        return out;
    };
    auto sheet = rows_with_breaks("Cabeçalhos", 4);
    auto& hf = sheet.page_setup->header_footer.emplace();
    hf.odd_header = "ímpar &P";
    hf.even_header = "par &P";
    hf.different_first = true;
    EXPECT_EQ(headers(export_pages({sheet})), (std::vector<std::string>{"-", "ímpar 2", "ímpar 3", "ímpar 4"}));
    hf.different_odd_even = true;
    hf.first_header = "primeira";
    EXPECT_EQ(headers(export_pages({sheet})), (std::vector<std::string>{"primeira", "par 2", "ímpar 3", "par 4"}));
    hf.different_first = false;
    hf.even_header.reset();
    EXPECT_EQ(headers(export_pages({sheet})), (std::vector<std::string>{"ímpar 1", "-", "ímpar 3", "-"}));
}

TEST(SheetsExport, HeaderSectionsAndCodes) {
    const std::string sheet_name = "Vendas";
    const struct {
        std::string header;
        std::optional<std::string> path;
        ExportMoment moment;
        std::vector<std::string> want;  // text and x of each drawn section
    } cases[] = {
        {"&L&A&R&D", std::nullopt, kMoment,
         {"Vendas@36", "05/03/2024@" + format_pdf_number(559 - text_width("05/03/2024", 9, false))}},
        {"&C&T", std::nullopt, {{1709600400, 0}, -3 * 3600},  // 01:00 UTC is the evening before
         {"22:00@" + format_pdf_number((595 - text_width("22:00", 9, false)) / 2)}},
        {"&L&F|&Z", "/dados/relatório.xlsx", kMoment, {"relatório.xlsx|/dados\\@36"}},
        {"&L&F|&Z", "w.xlsx", kMoment, {"w.xlsx|\\@36"}},
        {"&L&F|&Z", std::nullopt, kMoment, {"|@36"}},
        {"&L&F|&Z", "/", kMoment, {"|@36"}},
        {"&L   &R&\"Arial,Bold\" ", std::nullopt, kMoment, {}},
        {"&L&&x&C  &R", std::nullopt, kMoment, {"&x@36"}},
    };
    for (const auto& c : cases) {
        auto sheet = sheet_of(sheet_name, {{number_cell(1)}});
        sheet.page_setup.emplace().header_footer.emplace().odd_header = c.header;
        const auto renderer = export_pages({sheet}, c.path, c.moment);
        std::vector<std::string> drawn;
        for (const auto* text : texts_on(renderer.pages[0])) {
            if (text->y != 842 - 21.6 - 9) continue;
            EXPECT_EQ(text->size, 9);
            drawn.push_back(text->text + "@" + format_pdf_number(text->x));
        }
        EXPECT_EQ(drawn, c.want) << c.header << " " << c.path.value_or("-");
    }
}

TEST(SheetsExport, TheLocalZoneComesFromTheSystemWithSummerTime) {
    const char* saved = std::getenv("TZ");
    const std::string old_tz = saved ? saved : "";
    const struct {
        const char* zone;
        std::int64_t seconds;
        std::int64_t want;
    } cases[] = {
        {"America/Sao_Paulo", 1709640420, -3 * 3600},
        {"Europe/Lisbon", 1709640420, 0},           // March: winter time
        {"Europe/Lisbon", 1720000000, 3600},        // July: summer time
        {"BRT+3", 1709640420, -3 * 3600},
    };
    for (const auto& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        EXPECT_EQ(time::system_utc_offset({c.seconds, 0}), c.want) << c.zone;
    }
    if (saved) {
        ::setenv("TZ", old_tz.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(SheetsExport, OneSheetCutAtThePageLimitLeavesTheNextWhole) {
    auto huge = rows_with_breaks("Enorme", kMaxSheetPages + 2);
    huge.charts = {column_chart({1})};
    huge.page_setup->header_footer.emplace().odd_footer = "&P/&N";
    const auto renderer = export_pages({huge, sheet_of("Depois", {{text_cell("fim")}})});
    ASSERT_EQ(renderer.pages.size(), kMaxSheetPages + 1);
    EXPECT_EQ(texts_on(renderer.pages[kMaxSheetPages - 1]).back()->text, "10000/10000");
    EXPECT_EQ(texts_on(renderer.pages[kMaxSheetPages])[0]->text, "Depois");
    ASSERT_EQ(renderer.warnings.size(), 1u);
    EXPECT_EQ(renderer.warnings[0].code, "paginas_demais_pdf");
}

TEST(SheetsExport, TheFileIsTheSameForTheSameWorkbook) {
    auto sheet = sheet_of("Plan1", {{text_cell("Olá"), number_cell(1.5)}, {sheets::Cell(sheets::CellValue::boolean(true))}});
    sheet.charts = {column_chart({1, 2})};
    sheet.page_setup.emplace().header_footer.emplace().odd_header = "&D &T &P";
    const auto workbook = workbook_of({sheet});
    const auto first = export_sheets_pdf(workbook, "/tmp/a.xlsx", kMoment);
    EXPECT_EQ(first.pdf, export_sheets_pdf(workbook, "/tmp/a.xlsx", kMoment).pdf);
    EXPECT_TRUE(first.pdf.starts_with("%PDF-1.4"));
    EXPECT_NE(first.pdf.find("/Count 2"), std::string::npos);
    EXPECT_NE(first.pdf.find("(05/03/2024 09:07 1) Tj"), std::string::npos);
    // VERDADEIRO is wider than a default column: drawn smaller, reported without a sheet.
    ASSERT_EQ(first.warnings.size(), 1u);
    EXPECT_EQ(first.warnings[0].code, "fonte_reduzida_pdf");
    EXPECT_EQ(first.warnings[0].location, std::nullopt);

    const auto empty = export_sheets_pdf(workbook_of({}), std::nullopt, kMoment);
    EXPECT_NE(empty.pdf.find("/Count 1"), std::string::npos);
    EXPECT_TRUE(empty.warnings.empty());
}

}  // namespace
}  // namespace ondrel::app::pdf_export
