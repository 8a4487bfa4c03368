// One worksheet, or one column band of it, on A4 pages: a title line, optional headings, then the
// rows of the printed range top to bottom, each cell with its fill, cell lines, borders and text.
// Columns never continue on another page: the range is scaled by one factor to fit across where it
// can, and what is still too wide is cut off with a warning. The layout is fixed and ignores the
// sheet's own margins, fonts, merges and hidden rows and columns.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "src/pdf_export/sheets_renderer.hpp"
#include "src/pdf_export/sheets_warnings.hpp"
#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {

namespace {

constexpr double kSheetMargin = 36;
constexpr double kDefaultColumnChars = 8.43;
constexpr double kPointsPerChar = 5.25;
constexpr double kDefaultRowHeight = 15;
constexpr double kBaseFontSize = 9;
constexpr double kHeadingHeight = 15;
constexpr PdfColor kBlack{0, 0, 0};
constexpr PdfColor kEmptySheetGrey{0.35, 0.35, 0.35};
constexpr PdfColor kCellLineGrey{0.78, 0.78, 0.78};
constexpr PdfColor kBorderGrey{0.2, 0.2, 0.2};
constexpr PdfColor kHeadingFill{0.94, 0.94, 0.94};
constexpr PdfColor kHeadingLine{0.35, 0.35, 0.35};

std::string sheet_location(std::string_view sheet_name) { return "planilha " + std::string(sheet_name); }

// Width in points at 100 % of one column: its width in characters, clamped to 0..255 (a width
// that is not a number counts as the default).
double column_points(const sheets::Sheet& sheet, std::uint64_t column) {
    double chars = kDefaultColumnChars;
    if (column <= std::numeric_limits<std::uint32_t>::max()) {
        const auto found = sheet.column_widths.find(static_cast<std::uint32_t>(column));
        if (found != sheet.column_widths.end() && !std::isnan(found->second)) chars = found->second;
    }
    return std::clamp(chars, 0.0, 255.0) * kPointsPerChar;
}

// The sum of column_points over [first, end) without walking the columns one by one: a print area
// may name sixteen thousand columns, a hand-made one billions.
double columns_points(const sheets::Sheet& sheet, std::uint64_t first, std::uint64_t end) {
    const double default_points = kDefaultColumnChars * kPointsPerChar;
    double total = static_cast<double>(end - first) * default_points;
    for (const auto& [column, chars] : sheet.column_widths) {
        if (column < first || column >= end) continue;
        total += column_points(sheet, column) - default_points;
    }
    return std::max(total, 0.0);
}

double row_points(const sheets::Sheet& sheet, std::uint64_t row) {
    double height = kDefaultRowHeight;
    if (row <= std::numeric_limits<std::uint32_t>::max()) {
        const auto found = sheet.row_heights.find(static_cast<std::uint32_t>(row));
        if (found != sheet.row_heights.end() && !std::isnan(found->second)) height = found->second;
    }
    return std::clamp(height, 8.0, 200.0);
}

void draw_sheet_title(SheetsRenderer& renderer, std::string text, double size) {
    renderer.current_page().ops.push_back(
        TextOp{std::move(text), kSheetMargin, renderer.cursor_y - size, size, kBlack, StandardFont::HelveticaBold});
    renderer.cursor_y -= 1.6 * size;
}

void draw_heading_cell(std::vector<PdfOp>& ops, const CellBox& box, const std::string& text, double size_limit) {
    ops.push_back(FillRectOp{box.x, box.y, box.width, box.height, kHeadingFill});
    ops.push_back(StrokeRectOp{box.x, box.y, box.width, box.height, kHeadingLine, 0.4});
    if (text.empty()) return;
    const double size = std::max(std::min(0.7 * box.height, size_limit), 5.0);
    const double width = text_width(text, size, false);
    ops.push_back(TextOp{text, box.x + (box.width - width) / 2, box.y + (box.height - size) / 2 + 0.18 * size, size,
                         kBlack, StandardFont::Helvetica});
}

struct HeadingLayout {
    double row_heading_width = 0;
    double height = 0;
    double size_limit = 0;
};

void draw_column_headings(SheetsRenderer& renderer, const std::vector<VisibleColumn>& columns,
                          const HeadingLayout& layout) {
    const double y = renderer.cursor_y - layout.height;
    auto& ops = renderer.current_page().ops;
    if (layout.row_heading_width > 0) {
        draw_heading_cell(ops, {kSheetMargin, y, layout.row_heading_width, layout.height}, "", layout.size_limit);
    }
    for (const auto& column : columns) {
        draw_heading_cell(ops, {column.x, y, column.width, layout.height}, column_letters(column.index),
                          layout.size_limit);
    }
    renderer.cursor_y = y;
}

bool side_counts(const std::optional<sheets::BorderEdge>& edge) {
    if (!edge) return false;
    const std::string_view style = text::trim(edge->style);
    return !style.empty() && !text::equals_ignoring_ascii_case(style, "none");
}

void draw_cell_borders(std::vector<PdfOp>& ops, const sheets::CellFormat& format, const CellBox& box) {
    const auto stroke = [&](double x, double y, double w, double h) {
        ops.push_back(StrokeRectOp{x, y, w, h, kBorderGrey, 0.8});
    };
    bool top = false, right = false, bottom = false, left = false;
    if (format.borders) {
        top = side_counts(format.borders->top);
        right = side_counts(format.borders->right);
        bottom = side_counts(format.borders->bottom);
        left = side_counts(format.borders->left);
    }
    if (top && right && bottom && left) {
        stroke(box.x, box.y, box.width, box.height);
        return;
    }
    if (top || right || bottom || left) {
        if (top) stroke(box.x, box.y + box.height, box.width, 0);
        if (bottom) stroke(box.x, box.y, box.width, 0);
        if (left) stroke(box.x, box.y, 0, box.height);
        if (right) stroke(box.x + box.width, box.y, 0, box.height);
        return;
    }
    const auto& shorthand = format.border;
    if (shorthand && (*shorthand == "all" || *shorthand == "thick" || *shorthand == "double" || *shorthand == "outside")) {
        stroke(box.x, box.y, box.width, box.height);
    }
}

std::uint64_t longest_row(const std::vector<sheets::Row>& rows) {
    std::uint64_t longest = 0;
    for (const auto& row : rows) longest = std::max<std::uint64_t>(longest, row.cells.size());
    return longest;
}

}  // namespace

bool SheetsRenderer::start_page(std::string_view sheet_name) {
    if (pages.size() - sheet_first_page >= kMaxSheetPages) {
        sheet_cut = true;
        add_warning_once(warnings, sheet_warning::kTooManyPagesCode, sheet_warning::kTooManyPagesMessage,
                         sheet_location(sheet_name));
        return false;
    }
    pages.push_back(PdfPage{{}, page_width, page_height});
    cursor_y = page_height - kSheetMargin;
    return true;
}

std::string column_letters(std::uint64_t index) {
    std::string letters;
    // Bijective base 26 of index + 1, computed on index itself so the largest index cannot overflow.
    for (std::uint64_t n = index;; n = n / 26 - 1) {
        letters.insert(letters.begin(), static_cast<char>('A' + n % 26));
        if (n < 26) break;
    }
    return letters;
}

std::optional<AreaCell> parse_area_cell_ref(std::string_view text) {
    std::string cleaned;
    for (const char c : text::trim(text)) {
        if (c != '$') cleaned.push_back(c);
    }
    const std::size_t digits_at = cleaned.find_first_of("0123456789");
    if (digits_at == std::string::npos || digits_at == 0) return std::nullopt;
    std::uint64_t column = 0;
    for (std::size_t i = 0; i < digits_at; ++i) {
        const char c = text::ascii_lower(cleaned[i]);
        if (c < 'a' || c > 'z') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - 'a' + 1);
        if (column > (std::numeric_limits<std::uint64_t>::max() - digit) / 26) return std::nullopt;
        column = column * 26 + digit;
    }
    std::uint64_t row = 0;
    for (std::size_t i = digits_at; i < cleaned.size(); ++i) {
        const char c = cleaned[i];
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (row > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        row = row * 10 + digit;
    }
    if (row == 0) return std::nullopt;
    return AreaCell{column - 1, row - 1};
}

std::optional<PrintArea> parse_print_area(std::string_view text) {
    text = text.substr(0, text.find(','));
    if (const std::size_t bang = text.rfind('!'); bang != std::string_view::npos) text.remove_prefix(bang + 1);
    text = text::trim(text);
    const std::size_t colon = text.find(':');
    const std::string_view first_text = text.substr(0, colon);
    const std::string_view second_text = colon == std::string_view::npos ? text : text.substr(colon + 1);
    const auto first = parse_area_cell_ref(first_text);
    const auto second = parse_area_cell_ref(second_text);
    if (!first || !second) return std::nullopt;
    return PrintArea{std::min(first->row, second->row), std::max(first->row, second->row),
                     std::min(first->col, second->col), std::max(first->col, second->col)};
}

bool range_has_content(const std::vector<sheets::Row>& rows, std::uint64_t first_row, std::uint64_t last_row,
                       std::uint64_t first_col, std::uint64_t last_col) {
    if (rows.empty() || first_row > last_row || first_col > last_col) return false;
    const std::uint64_t row_end = std::min<std::uint64_t>(last_row, rows.size() - 1);
    for (std::uint64_t r = first_row; r <= row_end; ++r) {
        const auto& cells = rows[r].cells;
        if (cells.empty() || first_col >= cells.size()) continue;
        const std::uint64_t col_end = std::min<std::uint64_t>(last_col, cells.size() - 1);
        for (std::uint64_t c = first_col; c <= col_end; ++c) {
            if (!cells[c].value.is_empty()) return true;
        }
    }
    return false;
}

double sheet_scale_factor(const std::optional<sheets::PageSetup>& setup, double columns_width, double available) {
    const double w = columns_width;
    const double a = available;
    const auto fit_width = [&] { return w > 0 ? std::max(a / w, 0.35) : 1.0; };
    const std::optional<std::uint32_t> scale = setup ? setup->scale : std::nullopt;
    if (scale && *scale >= 10 && *scale <= 400) {
        const double s0 = *scale / 100.0;
        double s = s0;
        if (w * s0 > a) {
            const double f = w == 0 ? 1.0 : std::min(1.0, std::max(0.35, a / w));
            s = std::min(s0, f);
        }
        return std::max(s, 0.35);
    }
    const std::optional<std::uint32_t> fit = setup ? setup->fit_to_width : std::nullopt;
    if (w > a) return fit_width();
    if (fit && *fit != 0) return fit_width();
    return 1.0;
}

void render_sheet_pages(SheetsRenderer& renderer, const sheets::Sheet& sheet, std::optional<ColumnBand> band,
                        bool continuation) {
    const auto& setup = sheet.page_setup;
    const bool landscape = setup && setup->orientation == sheets::Orientation::landscape;
    renderer.page_width = landscape ? 842 : 595;
    renderer.page_height = landscape ? 595 : 842;
    if (!renderer.start_page(sheet.name)) return;
    const std::string continued_title = sheet.name + " (continuação)";
    if (continuation) {
        draw_sheet_title(renderer, continued_title, 10);
    } else {
        draw_sheet_title(renderer, sheet.name, 13);
    }

    const auto& rows = sheet.rows.get();
    std::uint64_t first_col = 0;
    std::uint64_t col_end = std::max<std::uint64_t>(sheet.max_col, longest_row(rows));
    std::uint64_t first_row = 0;
    std::uint64_t last_row = std::numeric_limits<std::uint64_t>::max();
    const std::optional<PrintArea> area =
        setup && setup->print_area ? parse_print_area(*setup->print_area) : std::nullopt;
    if (area) {
        first_row = area->first_row;
        last_row = area->last_row;
        first_col = area->first_col;
        col_end = area->last_col + 1;  // a column index is at most the largest value less one
    }
    if (band) {
        first_col = std::max(first_col, band->first);
        col_end = std::min(col_end, band->end);
    }
    if (first_col >= col_end || rows.empty()) {
        renderer.current_page().ops.push_back(TextOp{"(planilha vazia)", kSheetMargin, renderer.cursor_y - 10, 10,
                                                     kEmptySheetGrey, StandardFont::HelveticaOblique});
        return;
    }
    const std::uint64_t last_col = col_end - 1;
    const std::uint64_t printed_last_row = area ? area->last_row : rows.size() - 1;

    const bool headings = setup && setup->print_options && setup->print_options->headings;
    double row_heading_width = 0;
    if (headings) {
        const std::uint64_t largest = area ? std::min<std::uint64_t>(area->last_row + 1, rows.size()) : rows.size();
        row_heading_width = std::max(text_width(std::to_string(largest), kBaseFontSize, false) + 4, 14.0);
    }

    const double available = renderer.page_width - 2 * kSheetMargin - row_heading_width;
    const double s = sheet_scale_factor(setup, columns_points(sheet, first_col, col_end), available);
    const double base_size = std::max(kBaseFontSize * s, 5.0);
    const double row_factor = std::max(s, 0.6);
    const HeadingLayout heading{row_heading_width, kHeadingHeight * row_factor, base_size};

    if (base_size < kBaseFontSize && range_has_content(rows, first_row, printed_last_row, first_col, last_col)) {
        add_warning_once(renderer.warnings, sheet_warning::kFontReducedCode, sheet_warning::kFontReducedMessage,
                         sheet_location(sheet.name));
    }

    const double right_limit = renderer.page_width - kSheetMargin;
    std::vector<VisibleColumn> columns;
    double x = kSheetMargin + row_heading_width;
    for (std::uint64_t c = first_col; c < col_end; ++c) {
        if (x >= right_limit - 1) {
            if (range_has_content(rows, first_row, printed_last_row, c, last_col)) {
                add_warning_once(renderer.warnings, sheet_warning::kColumnsClippedCode,
                                 sheet_warning::kColumnsClippedMessage, sheet_location(sheet.name));
            }
            break;
        }
        const double scaled = std::max(column_points(sheet, c) * s, 2.0);
        const double drawn = std::isnan(scaled) ? right_limit - x : std::min(scaled, right_limit - x);
        columns.push_back({c, x, drawn});
        x += drawn;
    }

    const bool cell_lines = setup && setup->print_options ? setup->print_options->grid_lines
                                                          : sheet.show_gridlines.value_or(true);
    if (headings) draw_column_headings(renderer, columns, heading);

    std::unordered_set<std::uint64_t> breaks;
    if (setup && setup->row_breaks) {
        for (const auto& brk : *setup->row_breaks) breaks.insert(brk.id);
    }

    const std::uint64_t row_end = std::min<std::uint64_t>(last_row, rows.size() - 1);
    for (std::uint64_t i = first_row; i <= row_end; ++i) {
        const double h = row_points(sheet, i) * row_factor;
        if ((i != first_row && breaks.contains(i)) || renderer.cursor_y - h < kSheetMargin) {
            if (!renderer.start_page(sheet.name)) return;
            draw_sheet_title(renderer, continued_title, 10);
            if (headings) draw_column_headings(renderer, columns, heading);
        }
        const double y = renderer.cursor_y - h;
        auto& ops = renderer.current_page().ops;
        if (headings) draw_heading_cell(ops, {kSheetMargin, y, row_heading_width, h}, std::to_string(i + 1), base_size);
        const auto& cells = rows[i].cells;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const auto& column = columns[k];
            const CellBox box{column.x, y, column.width, h};
            const sheets::Cell* cell = column.index < cells.size() ? &cells[column.index] : nullptr;
            const sheets::CellFormat* format = cell && cell->format ? &cell->format->format : nullptr;
            if (format && format->bg_color) {
                if (const auto fill = parse_pdf_color(*format->bg_color)) {
                    ops.push_back(FillRectOp{box.x, box.y, box.width, box.height, *fill});
                }
            }
            if (cell_lines) ops.push_back(StrokeRectOp{box.x, box.y, box.width, box.height, kCellLineGrey, 0.4});
            if (format) draw_cell_borders(ops, *format, box);
            if (cell) draw_cell_text(renderer, cells, k, box, base_size, columns, right_limit);
        }
        renderer.cursor_y = y;
    }
}

}  // namespace ondrel::app::pdf_export
