// Table layout. Column widths come from the first single-column cell of each column that gives
// one; columns without a width share what is left; a table wider than the room shrinks, one
// narrower is never stretched. Borders are drawn inside each cell, so neighbours each draw
// their own line.
#include "render/layout/table_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "render/layout/laid_out_block.hpp"

namespace ondrel::render {

ResolvedMargins resolve_cell_margins(const std::optional<CellMargins>& margins) {
    ResolvedMargins out;
    if (!margins) return out;
    out.top = margins->top.value_or(0);
    out.bottom = margins->bottom.value_or(0);
    out.left = margins->left.value_or(7.2);
    out.right = margins->right.value_or(7.2);
    return out;
}

namespace {

constexpr Rgba border_grey{128, 128, 128, 255};

std::uint64_t span_of(const LayoutTableCell& cell) {
    return cell.column_span.value_or(0) == 0 ? 1 : *cell.column_span;
}

std::uint32_t saturate32(std::uint64_t value) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 4294967295u));
}

std::uint64_t column_count(std::span<const LayoutTableRow> rows) {
    std::uint64_t count = 0;
    for (const LayoutTableRow& row : rows) {
        std::uint64_t sum = 0;
        for (const LayoutTableCell& cell : row) {
            const std::uint64_t span = span_of(cell);
            sum = sum > std::numeric_limits<std::uint64_t>::max() - span
                      ? std::numeric_limits<std::uint64_t>::max()
                      : sum + span;
        }
        count = std::max(count, sum);
    }
    return std::min(count, max_table_columns);
}

std::vector<double> column_widths(std::span<const LayoutTableRow> rows, std::uint64_t columns,
                                  double width) {
    std::vector<std::optional<double>> given(columns);
    for (const LayoutTableRow& row : rows) {
        std::uint64_t cursor = 0;
        for (const LayoutTableCell& cell : row) {
            if (cursor >= columns) break;
            const std::uint64_t span = std::min(span_of(cell), columns - cursor);
            if (span == 1 && !given[cursor] && cell.width && *cell.width > 0) {
                given[cursor] = *cell.width;
            }
            cursor += span;
        }
    }
    double known = 0;
    std::uint64_t free = 0;
    for (const auto& w : given) {
        if (w) {
            known += *w;
        } else {
            ++free;
        }
    }
    const double share = free == 0 ? 0 : std::max(width - known, 0.0) / static_cast<double>(free);
    std::vector<double> widths;
    widths.reserve(columns);
    double sum = 0;
    for (const auto& w : given) {
        widths.push_back(w.value_or(share));
        sum += widths.back();
    }
    if (sum > width && sum > 0) {
        for (double& w : widths) w *= width / sum;
    }
    return widths;
}

struct CellItem {
    enum class Kind : std::uint8_t { Paragraph, Image, Table } kind;
    LaidOutBlock paragraph{};
    PicturePlacement picture{};
    TableBlock table{};
    double height = 0;
};

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<CellItem> layout_cell_blocks(const LayoutTableCell& cell, double content_width,
                                         TextLayoutContext& context, ImageTable& images,
                                         std::uint64_t depth) {
    std::vector<CellItem> items;
    for (const CellBlock& block : cell.blocks) {
        if (const auto* paragraph = std::get_if<ParagraphInput>(&block.content)) {
            CellItem item{CellItem::Kind::Paragraph};
            item.paragraph = layout_paragraphs(*paragraph, context, content_width, {});
            item.height = item.paragraph.height;
            items.push_back(std::move(item));
        } else if (const auto* image = std::get_if<CellImageInput>(&block.content)) {
            CellItem item{CellItem::Kind::Image};
            item.picture.image = intern_image(images, image->image_id, bytes_of(image->mime_type));
            item.picture.width = image->width_px;
            item.picture.height = image->height_px;
            if (image->width_px > 0 && image->width_px > content_width) {
                item.picture.width = content_width;
                item.picture.height = image->height_px * content_width / image->width_px;
            }
            item.height = item.picture.height;
            items.push_back(std::move(item));
        } else if (depth < max_table_depth) {
            const auto& nested = std::get<LayoutTable>(block.content);
            CellItem item{CellItem::Kind::Table};
            item.table = layout_table_block(nested.rows, resolve_cell_margins(nested.margins),
                                            context, content_width, images, depth + 1);
            item.height = item.table.block.height;
            items.push_back(std::move(item));
        }
    }
    return items;
}

struct SideStyle {
    bool present = false;
    double width = 0;
    Rgba color;
};

SideStyle side_style(const std::optional<CellBorderSide>& side) {
    if (!side) return {};
    return {true, side->width ? std::max(*side->width, 1.0) : 1.0,
            side->color.value_or(border_grey)};
}

void draw_borders(const LayoutTableCell& cell, double x, double width, double height,
                  std::vector<FillRect>& borders) {
    SideStyle top{true, 1.0, border_grey}, bottom = top, left = top, right = top;
    if (cell.borders) {
        top = side_style(cell.borders->top);
        bottom = side_style(cell.borders->bottom);
        left = side_style(cell.borders->left);
        right = side_style(cell.borders->right);
    }
    if (top.present && !cell.top_border_suppressed) {
        borders.push_back({x, 0, width, top.width, top.color});
    }
    if (bottom.present) {
        borders.push_back({x, height - bottom.width, width, bottom.width, bottom.color});
    }
    if (left.present) borders.push_back({x, 0, left.width, height, left.color});
    if (right.present) {
        borders.push_back({x + width - right.width, 0, right.width, height, right.color});
    }
}

void append_moved(std::vector<FillRect>& to, const std::vector<FillRect>& from, double dx,
                  double dy) {
    for (FillRect r : from) {
        r.x += dx;
        r.y += dy;
        to.push_back(r);
    }
}

void append_moved(std::vector<PicturePlacement>& to, const std::vector<PicturePlacement>& from,
                  double dx, double dy) {
    for (PicturePlacement p : from) {
        p.x += dx;
        p.y += dy;
        to.push_back(p);
    }
}

}  // namespace

std::vector<TableRowLayout> layout_table_rows(std::span<const LayoutTableRow> rows,
                                              const ResolvedMargins& margins, double width,
                                              TextLayoutContext& context, ImageTable& images,
                                              std::uint64_t depth) {
    const std::uint64_t columns = column_count(rows);
    if (columns == 0) return {};
    const std::vector<double> widths = column_widths(rows, columns, width);
    std::vector<double> offsets(columns, 0.0);
    for (std::uint64_t c = 1; c < columns; ++c) offsets[c] = offsets[c - 1] + widths[c - 1];

    std::vector<TableRowLayout> out;
    out.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        struct Laid {
            const LayoutTableCell* cell;
            std::uint64_t column;
            double width;
            std::vector<CellItem> items;
        };
        std::vector<Laid> cells;
        double row_height = margins.top + margins.bottom;
        std::uint64_t cursor = 0;
        for (const LayoutTableCell& cell : rows[r]) {
            if (cursor >= columns) break;
            const std::uint64_t span = std::min(span_of(cell), columns - cursor);
            double cell_width = 0;
            for (std::uint64_t c = cursor; c < cursor + span; ++c) cell_width += widths[c];
            const double content_width = std::max(cell_width - margins.left - margins.right, 0.0);
            Laid laid{&cell, cursor, cell_width,
                      layout_cell_blocks(cell, content_width, context, images, depth)};
            double cell_height = margins.top + margins.bottom;
            for (const CellItem& item : laid.items) cell_height += item.height;
            if (!std::isnan(cell_height)) row_height = std::max(row_height, cell_height);
            cells.push_back(std::move(laid));
            cursor += span;
        }

        TableRowLayout row;
        row.height = row_height;
        for (Laid& laid : cells) {
            const double x = offsets[laid.column];
            if (laid.cell->fill) row.fills.push_back({x, 0, laid.width, row_height, *laid.cell->fill});
            draw_borders(*laid.cell, x, laid.width, row_height, row.borders);
            const double pen_x = x + margins.left;
            double pen_y = margins.top;
            CellTextRegion region;
            for (CellItem& item : laid.items) {
                switch (item.kind) {
                    case CellItem::Kind::Paragraph:
                        append_laid_out_block(row.content, item.paragraph, pen_x, pen_y);
                        region.paragraphs.push_back({std::move(item.paragraph), pen_x, pen_y});
                        break;
                    case CellItem::Kind::Image:
                        item.picture.x = pen_x;
                        item.picture.y = pen_y;
                        row.pictures.push_back(item.picture);
                        break;
                    case CellItem::Kind::Table:
                        append_moved(row.fills, item.table.rects, pen_x, pen_y);
                        append_moved(row.pictures, item.table.pictures, pen_x, pen_y);
                        append_laid_out_block(row.content, item.table.block, pen_x, pen_y);
                        break;
                }
                pen_y += item.height;
            }
            if (!region.paragraphs.empty()) {
                region.x = x;
                region.width = laid.width;
                region.height = row_height;
                region.row = saturate32(r);
                region.column = saturate32(laid.column);
                row.cell_regions.push_back(std::move(region));
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

TableBlock stack_table_rows(std::span<const TableRowLayout* const> rows) {
    TableBlock out;
    std::vector<FillRect> borders;
    double y = 0;
    for (const TableRowLayout* laid : rows) {
        const TableRowLayout& row = *laid;
        append_moved(out.rects, row.fills, 0, y);
        append_moved(borders, row.borders, 0, y);
        append_moved(out.pictures, row.pictures, 0, y);
        append_laid_out_block(out.block, row.content, 0, y);
        for (CellTextRegion region : row.cell_regions) {
            region.y += y;
            for (PositionedParagraph& p : region.paragraphs) p.y += y;
            out.cell_regions.push_back(std::move(region));
        }
        y += row.height;
    }
    out.rects.insert(out.rects.end(), borders.begin(), borders.end());
    out.block.height = y;
    return out;
}

TableBlock layout_table_block(std::span<const LayoutTableRow> rows, const ResolvedMargins& margins,
                              TextLayoutContext& context, double width, ImageTable& images,
                              std::uint64_t depth) {
    const std::vector<TableRowLayout> laid = layout_table_rows(rows, margins, width, context, images, depth);
    std::vector<const TableRowLayout*> stack;
    stack.reserve(laid.size());
    for (const TableRowLayout& row : laid) stack.push_back(&row);
    return stack_table_rows(stack);
}

}  // namespace ondrel::render
