// Tables span the text area; columns share it by how much text they hold (3 to 40 characters of
// weight); cells are plain 9-point text with a thin grey border. Rows are never split across
// pages: a row taller than the text area is cut and its lines past the cut are dropped.
#include <algorithm>
#include <cctype>

#include "src/pdf_export/docs_renderer.hpp"
#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {

namespace {

constexpr PdfColor kCellBorderGrey{0.35, 0.35, 0.35};

bool has_visible_text(std::string_view line) {
    return std::ranges::any_of(line, [](char c) { return std::isspace(static_cast<unsigned char>(c)) == 0; });
}

std::vector<std::string> literal_lines(const std::vector<docs::Block>& blocks) {
    std::vector<std::string> lines;
    block_text_lines(blocks, true, lines);
    return lines;
}

}  // namespace

void layout_table(DocsRenderer& renderer, const docs::Table& table) {
    std::size_t columns = 0;
    for (const auto& row : table.rows) columns = std::max(columns, row.cells.size());
    if (columns == 0) return;

    std::vector<double> weights(columns, 3.0);
    for (const auto& row : table.rows) {
        for (std::size_t j = 0; j < row.cells.size(); ++j) {
            std::size_t longest = 0;
            for (const auto& line : literal_lines(row.cells[j].blocks)) {
                longest = std::max(longest, utf8_code_points(line).size());
            }
            weights[j] = std::max(weights[j], std::clamp(static_cast<double>(longest), 3.0, 40.0));
        }
    }
    const double content = renderer.content_width();
    double weight_sum = 0;
    for (const double w : weights) weight_sum += w;
    std::vector<double> widths(columns);
    for (std::size_t j = 0; j < columns; ++j) widths[j] = weights[j] * content / weight_sum;

    for (const auto& row : table.rows) {
        std::vector<std::vector<std::string>> cell_lines(columns);
        std::size_t line_count = 1;
        for (std::size_t j = 0; j < columns; ++j) {
            if (j < row.cells.size()) {
                for (const auto& line : literal_lines(row.cells[j].blocks)) {
                    for (auto& wrapped : wrap_words(line, widths[j] - 6, 9, false)) {
                        cell_lines[j].push_back(std::move(wrapped));
                    }
                }
            }
            if (cell_lines[j].empty()) cell_lines[j].emplace_back();
            for (const auto& line : cell_lines[j]) {
                if (text_width(line, 9, false) > widths[j]) {
                    add_warning_once(renderer.warnings, warning_text::kTextOverflowCode,
                                     warning_text::kTextOverflowMessage);
                }
            }
            line_count = std::max(line_count, cell_lines[j].size());
        }
        const auto& g = renderer.geometry;
        const double row_height =
            std::min(static_cast<double>(line_count) * 11 + 6, std::max(g.height - g.margin_top - g.margin_bottom, 60.0));
        if (renderer.geometry.margin_bottom > renderer.cursor - row_height) start_new_page(renderer);
        const double bottom = renderer.cursor - row_height;
        const double first_baseline = renderer.cursor - 3 - 8.1;
        const double cut_off = bottom + 1.5;
        double x = renderer.geometry.margin_left;
        auto& page = renderer.current_page();
        for (std::size_t j = 0; j < columns; ++j) {
            if (j < row.cells.size() && row.cells[j].shading) {
                if (const auto fill = parse_pdf_color(*row.cells[j].shading)) {
                    page.ops.emplace_back(FillRectOp{x, bottom, widths[j], row_height, *fill});
                }
            }
            page.ops.emplace_back(StrokeRectOp{x, bottom, widths[j], row_height, kCellBorderGrey, 0.7});
            const auto& lines = cell_lines[j];
            for (std::size_t k = 0; k < lines.size(); ++k) {
                const double baseline = first_baseline - 11.0 * static_cast<double>(k);
                if (cut_off > baseline) {
                    const bool lost = std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(k), lines.end(),
                                                  [](const std::string& l) { return has_visible_text(l); });
                    if (lost) {
                        add_warning_once(renderer.warnings, warning_text::kRowDroppedCode,
                                         warning_text::kRowDroppedMessage);
                    }
                    break;
                }
                if (!lines[k].empty()) {
                    page.ops.emplace_back(TextOp{lines[k], x + 3, baseline, 9, PdfColor{}, StandardFont::Helvetica});
                }
            }
            x += widths[j];
        }
        renderer.cursor -= row_height;
    }
    renderer.cursor -= 5;
}

}  // namespace ondrel::app::pdf_export
