#include "render/slide/table_items.hpp"

#include <algorithm>

#include "render/effects/fill.hpp"
#include "render/slide/paint_visibility.hpp"
#include "render/slide/text_body.hpp"

namespace ondrel::render {
namespace {

template <class Entries, class Length>
std::vector<double> edges(const Entries& entries, double start, double emu_per_px, Length length) {
    std::vector<double> out;
    out.reserve(entries.size() + 1);
    out.push_back(start);
    for (const auto& entry : entries) {
        out.push_back(out.back() + static_cast<double>(std::max<std::int64_t>(length(entry), 0)) / emu_per_px);
    }
    return out;
}

std::size_t span_end(std::size_t start, const std::optional<std::uint32_t>& span, std::size_t count) {
    const std::size_t n = std::max<std::uint32_t>(span.value_or(1), 1);
    return std::min(start + n, count);
}

}  // namespace

std::vector<DisplayItem> table_items(const TableBody& table, double shape_x, double shape_y, double emu_per_px,
                                     const Theme& theme, RenderContext& context, double dpi) {
    std::vector<DisplayItem> items;
    const std::vector<double> xs =
        edges(table.columns, shape_x, emu_per_px, [](const TableColumn& c) { return c.width_emu; });
    const std::vector<double> ys =
        edges(table.rows, shape_y, emu_per_px, [](const TableRow& r) { return r.height_emu; });
    const std::size_t columns = table.columns.size(), rows = table.rows.size();
    item::GlyphRun text;
    std::vector<item::Rect> decorations;
    for (std::size_t j = 0; j < rows; ++j) {
        const std::vector<TableCell>& cells = table.rows[j].cells;
        for (std::size_t i = 0; i < cells.size() && i < columns; ++i) {
            const TableCell& cell = cells[i];
            if (cell.h_merge || cell.v_merge) continue;
            const std::size_t i2 = span_end(i, cell.col_span, columns);
            const std::size_t j2 = span_end(j, cell.row_span, rows);
            const BoxF rect{xs[i], ys[j], xs[i2] - xs[i], ys[j2] - ys[j]};
            const Paint fill = resolve_fill(cell.style.fill, theme);
            const std::optional<Stroke> line = resolve_line(cell.style.line, theme, emu_per_px);
            if (paint_visible(fill) || (line && paint_visible(line->paint))) {
                item::Rect r{fill, std::nullopt, 0, rect.x, rect.y, rect.w, rect.h};
                if (line) {
                    r.stroke = line->paint;
                    r.stroke_width = line->width;
                }
                items.emplace_back(std::move(r));
            }
            if (cell.text) {
                PlacedText placed = place_text_body(context, *cell.text, rect, dpi);
                text.placements.insert(text.placements.end(), placed.items.begin(), placed.items.end());
                for (const FillRect& f : placed.rects) decorations.push_back(decoration_rect(f));
            }
        }
    }
    for (item::Rect& r : decorations) items.emplace_back(std::move(r));
    if (!text.placements.empty()) items.emplace_back(std::move(text));
    return items;
}

}  // namespace ondrel::render
