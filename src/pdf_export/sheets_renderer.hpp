// The workbook renderer of the PDF export: every worksheet on A4 pages with a fixed layout of its
// own (title line, optional headings, cells with fills, cell lines, borders and one line of text
// each, scaled to fit across the page), its charts on pages after its cells, and its header and
// footer texts. Whatever cannot be shown is reported once per code in the export's warnings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/time/civil.hpp"
#include "sheets/model/sheet.hpp"
#include "sheets/model/workbook.hpp"
#include "src/pdf_export/export_warnings.hpp"
#include "src/pdf_export/pdf_writer.hpp"

namespace ondrel::app::pdf_export {

// A sheet stops after this many pages: every page stays in memory until the file is written, so
// a million filled rows must not take the process down.
inline constexpr std::size_t kMaxSheetPages = 10'000;

struct SheetsRenderer {
    std::vector<PdfPage> pages;
    WarningList warnings;
    double page_width = 595;
    double page_height = 842;
    double cursor_y = 0;
    // Pages before the sheet being drawn, and whether that sheet ran into kMaxSheetPages.
    std::size_t sheet_first_page = 0;
    bool sheet_cut = false;

    PdfPage& current_page() { return pages.back(); }
    // Appends a page of the current size with the cursor at the top margin; false (with the
    // warning) when the sheet already has kMaxSheetPages pages.
    bool start_page(std::string_view sheet_name);
};

// Columns [first, end), zero-based.
struct ColumnBand {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
};

// Zero-based and inclusive.
struct PrintArea {
    std::uint64_t first_row = 0;
    std::uint64_t last_row = 0;
    std::uint64_t first_col = 0;
    std::uint64_t last_col = 0;
    bool operator==(const PrintArea&) const = default;
};

struct AreaCell {
    std::uint64_t col = 0;
    std::uint64_t row = 0;
    bool operator==(const AreaCell&) const = default;
};

// Sheet pages.
void render_sheet_pages(SheetsRenderer& renderer, const sheets::Sheet& sheet, std::optional<ColumnBand> band,
                        bool continuation);
std::optional<PrintArea> parse_print_area(std::string_view text);
std::optional<AreaCell> parse_area_cell_ref(std::string_view text);
// Whether any cell of the rows and columns (both inclusive) holds a value; missing cells are empty.
bool range_has_content(const std::vector<sheets::Row>& rows, std::uint64_t first_row, std::uint64_t last_row,
                       std::uint64_t first_col, std::uint64_t last_col);
// Letters of a zero-based column index: 0 "A", 25 "Z", 26 "AA".
std::string column_letters(std::uint64_t index);
// The page's drawing scale for a range of columns of total width `columns_width` (points at 100 %).
double sheet_scale_factor(const std::optional<sheets::PageSetup>& setup, double columns_width, double available);

// Cell text.
enum class CellAlign : std::uint8_t { Left, Center, Right };

struct CellText {
    std::string text;
    CellAlign align = CellAlign::Left;
    bool operator==(const CellText&) const = default;
};

// A drawn column of a band: its index in the sheet, left edge and drawn width.
struct VisibleColumn {
    std::uint64_t index = 0;
    double x = 0;
    double width = 0;
};

struct CellBox {
    double x = 0;
    double y = 0;  // lower edge
    double width = 0;
    double height = 0;
};

std::optional<CellText> cell_display_text(const sheets::CellValue& value, const sheets::CellFormat* format);
std::string format_general_number(double value);
std::optional<std::string> format_number_with_code(double value, std::string_view code);

struct DateFormatParts {
    bool has_date = false;
    bool has_time = false;
    bool has_seconds = false;
    bool operator==(const DateFormatParts&) const = default;
};
DateFormatParts date_format_parts(std::string_view code);

// One line of text for the cell at `position` among the band's visible columns.
void draw_cell_text(SheetsRenderer& renderer, const std::vector<sheets::Cell>& cells, std::size_t position,
                    const CellBox& box, double base_size, const std::vector<VisibleColumn>& columns,
                    double right_limit);

// Chart hints read from the chart part's XML by plain text search.
enum class SeriesDrawKind : std::uint8_t { Bars = 0, Line = 1, Area = 2 };

struct SeriesStyle {
    SeriesDrawKind kind = SeriesDrawKind::Bars;
    bool dashed = false;
    bool operator==(const SeriesStyle&) const = default;
};

struct ChartXmlHints {
    std::optional<double> axis_min;
    std::optional<double> axis_max;
    std::optional<std::string> legend_position;
    bool show_values = false;
    std::vector<SeriesStyle> series_styles;
};

std::optional<std::string_view> find_xml_element(std::string_view text, std::string_view tag);
std::optional<std::string> xml_val_attribute(std::string_view text, std::string_view tag);
ChartXmlHints read_chart_xml_hints(std::string_view xml);

// Charts.
inline constexpr double kChartFrameHeight = 288;
std::vector<PdfOp> render_sheet_chart(const sheets::SheetsChart& chart, double bottom, double width);
std::string format_chart_number(double value);
// Whether the export draws the chart: a type it knows and at least one finite value.
bool chart_is_drawable(const sheets::SheetsChart& chart);

// The whole workbook.
struct SheetsPdfResult {
    std::string pdf;
    WarningList warnings;
};

// The local moment that &D and &T print: the instant and the zone's offset east of UTC.
struct ExportMoment {
    time::UtcTime now;
    std::int64_t utc_offset_seconds = 0;
};

// Reads the system clock and zone.
ExportMoment current_export_moment();

SheetsPdfResult export_sheets_pdf(const sheets::Workbook& workbook, const std::optional<std::string>& document_path);
// The drawn pages and warnings of a workbook, before the file is written.
SheetsRenderer render_workbook_pages(const sheets::Workbook& workbook, const std::optional<std::string>& document_path,
                                     const ExportMoment& moment);
SheetsPdfResult export_sheets_pdf(const sheets::Workbook& workbook, const std::optional<std::string>& document_path,
                                  const ExportMoment& moment);

}  // namespace ondrel::app::pdf_export
