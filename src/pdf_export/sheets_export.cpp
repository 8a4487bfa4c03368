// A whole workbook as one PDF file: sheet by sheet in workbook order (hidden sheets too), each
// split into column bands at its manual column breaks, then its charts on pages of their own, then
// its header and footer texts on every one of its pages. Apart from the &D and &T codes, which
// print the local date and time of the export, a workbook always gives the same bytes.
#include <algorithm>
#include <filesystem>

#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "core/time/format.hpp"
#include "core/time/local_zone.hpp"
#include "sheets/print_layout.hpp"
#include "src/pdf_export/sheets_renderer.hpp"
#include "src/pdf_export/sheets_warnings.hpp"
#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {

namespace {

constexpr double kChartSlot = 300;
constexpr double kChartGap = 8;
constexpr double kPageMargin = 36;
constexpr double kDefaultHeaderMargin = 21.6;  // 0.3 inch
constexpr double kHeaderFooterSize = 9;

struct DocumentNames {
    std::string file_name;
    std::string directory;
};

// The file name and its folder as &F and &Z print them; the folder ends in a backslash, and a
// bare file name has the backslash alone.
DocumentNames document_names(const std::optional<std::string>& document_path) {
    if (!document_path || document_path->empty()) return {};
    const std::filesystem::path path(*document_path);
    if (!path.has_relative_path()) return {};
    return {text::to_utf8_lossy(path.filename().string()), text::to_utf8_lossy(path.parent_path().string()) + "\\"};
}

std::vector<ColumnBand> column_bands(const sheets::Sheet& sheet) {
    const auto& setup = sheet.page_setup;
    if (!setup || !setup->col_breaks) return {};
    std::uint64_t first = 0;
    std::uint64_t end = sheet.max_col;
    for (const auto& row : sheet.rows.get()) end = std::max<std::uint64_t>(end, row.cells.size());
    if (setup->print_area) {
        if (const auto area = parse_print_area(*setup->print_area)) {
            first = area->first_col;
            end = area->last_col + 1;
        }
    }
    std::vector<std::uint64_t> cuts;
    for (const auto& brk : *setup->col_breaks) {
        if (first < brk.id && brk.id < end) cuts.push_back(brk.id);
    }
    std::ranges::sort(cuts);
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    if (cuts.empty()) return {};
    std::vector<ColumnBand> bands;
    std::uint64_t start = first;
    for (const auto cut : cuts) {
        bands.push_back({start, cut});
        start = cut;
    }
    bands.push_back({start, end});
    return bands;
}

void draw_sheet_charts(SheetsRenderer& renderer, const sheets::Sheet& sheet) {
    bool first_drawn = true;
    for (const auto& chart : sheet.charts) {
        if (!chart_is_drawable(chart)) {
            add_warning_once(renderer.warnings, sheet_warning::kChartSkippedCode, sheet_warning::kChartSkippedMessage,
                             "planilha " + sheet.name);
            continue;
        }
        if (first_drawn || renderer.cursor_y - kChartSlot < kPageMargin) {
            if (!renderer.start_page(sheet.name)) return;
            renderer.current_page().ops.push_back(TextOp{sheet.name + " — gráficos", kPageMargin,
                                                         renderer.cursor_y - 11, 11, PdfColor{},
                                                         StandardFont::HelveticaBold});
            renderer.cursor_y -= 17.6;
            first_drawn = false;
        }
        auto ops = render_sheet_chart(chart, renderer.cursor_y - kChartSlot, renderer.page_width - 2 * kPageMargin);
        auto& page_ops = renderer.current_page().ops;
        page_ops.insert(page_ops.end(), std::make_move_iterator(ops.begin()), std::make_move_iterator(ops.end()));
        renderer.cursor_y -= kChartSlot + kChartGap;
    }
}

void draw_header_footer_line(PdfPage& page, const std::string& text, double baseline,
                             const sheets::HeaderFooterContext& context) {
    const auto sections = sheets::split_header_footer_sections(text);
    const std::string* parts[] = {&sections.left, &sections.centre, &sections.right};
    for (int which = 0; which < 3; ++which) {
        std::string expanded = sheets::expand_header_footer_codes(*parts[which], context);
        if (text::trim(expanded).empty()) continue;
        const double width = text_width(expanded, kHeaderFooterSize, false);
        const double x = which == 0 ? kPageMargin
                         : which == 1 ? (page.width - width) / 2
                                      : page.width - kPageMargin - width;
        page.ops.push_back(
            TextOp{std::move(expanded), x, baseline, kHeaderFooterSize, PdfColor{}, StandardFont::Helvetica});
    }
}

void draw_headers_and_footers(SheetsRenderer& renderer, const sheets::Sheet& sheet, std::size_t first_page,
                              sheets::HeaderFooterContext context) {
    const auto& setup = *sheet.page_setup;
    const auto& texts = *setup.header_footer;
    const double header_margin = setup.margins ? setup.margins->header * 72 : kDefaultHeaderMargin;
    const double footer_margin = setup.margins ? setup.margins->footer * 72 : kDefaultHeaderMargin;
    const std::size_t count = renderer.pages.size() - first_page;
    context.sheet_name = sheet.name;
    context.page_count = count;
    for (std::size_t i = 0; i < count; ++i) {
        auto& page = renderer.pages[first_page + i];
        context.page_number = static_cast<std::int64_t>(i + 1);
        const std::optional<std::string>* header = &texts.odd_header;
        const std::optional<std::string>* footer = &texts.odd_footer;
        if (i == 0 && texts.different_first) {
            header = &texts.first_header;
            footer = &texts.first_footer;
        } else if (texts.different_odd_even && i % 2 == 1) {
            header = &texts.even_header;
            footer = &texts.even_footer;
        }
        if (*header) draw_header_footer_line(page, **header, page.height - header_margin - kHeaderFooterSize, context);
        if (*footer) draw_header_footer_line(page, **footer, footer_margin, context);
    }
}

}  // namespace

ExportMoment current_export_moment() {
    const time::UtcTime now = time::system_clock().now();
    return {now, time::system_utc_offset(now)};
}

SheetsPdfResult export_sheets_pdf(const sheets::Workbook& workbook, const std::optional<std::string>& document_path) {
    return export_sheets_pdf(workbook, document_path, current_export_moment());
}

SheetsRenderer render_workbook_pages(const sheets::Workbook& workbook, const std::optional<std::string>& document_path,
                                     const ExportMoment& moment) {
    const time::UtcTime local{moment.now.seconds + moment.utc_offset_seconds, 0};
    const DocumentNames names = document_names(document_path);
    sheets::HeaderFooterContext context;
    context.date = time::format_utc(local, "%d/%m/%Y");
    context.time = time::format_utc(local, "%H:%M");
    context.file_name = names.file_name;
    context.file_path = names.directory;

    SheetsRenderer renderer;
    for (const auto& sheet : workbook.sheets) {
        const std::size_t first_page = renderer.pages.size();
        renderer.sheet_first_page = first_page;
        renderer.sheet_cut = false;
        const auto bands = column_bands(sheet);
        if (bands.empty()) {
            render_sheet_pages(renderer, sheet, std::nullopt, false);
        } else {
            for (std::size_t b = 0; b < bands.size() && !renderer.sheet_cut; ++b) {
                render_sheet_pages(renderer, sheet, bands[b], b > 0);
            }
        }
        if (!renderer.sheet_cut) draw_sheet_charts(renderer, sheet);
        if (sheet.page_setup && sheet.page_setup->header_footer && renderer.pages.size() > first_page) {
            draw_headers_and_footers(renderer, sheet, first_page, context);
        }
    }
    return renderer;
}

SheetsPdfResult export_sheets_pdf(const sheets::Workbook& workbook, const std::optional<std::string>& document_path,
                                  const ExportMoment& moment) {
    auto renderer = render_workbook_pages(workbook, document_path, moment);
    return {write_pdf_document(renderer.pages, {}), std::move(renderer.warnings)};
}

}  // namespace ondrel::app::pdf_export
