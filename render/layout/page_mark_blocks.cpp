// Header and footer block lists. Pictures shrink to the width keeping their proportions and
// never grow; tables lay out with their own cell margins at depth 0.
#include "render/layout/page_mark_blocks.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/layout/table_layout.hpp"

namespace ondrel::render {

ParagraphInput substitute_page_fields(const ParagraphInput& paragraph, std::uint32_t page,
                                      std::uint32_t page_count) {
    ParagraphInput copy = paragraph;
    for (RunInput& run : copy.runs) {
        if (!run.field) continue;
        run.text = std::to_string(*run.field == RunFieldKind::Page ? page : page_count);
    }
    return copy;
}

namespace {

bool has_field(const ParagraphInput& paragraph) {
    return std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                       [](const RunInput& run) { return run.field.has_value(); });
}

}  // namespace

bool rows_have_page_fields(std::span<const LayoutTableRow> rows, std::uint64_t depth) {
    for (const LayoutTableRow& row : rows) {
        for (const LayoutTableCell& cell : row) {
            for (const CellBlock& block : cell.blocks) {
                if (const auto* p = std::get_if<ParagraphInput>(&block.content)) {
                    if (has_field(*p)) return true;
                } else if (const auto* t = std::get_if<LayoutTable>(&block.content)) {
                    if (depth >= max_table_depth || rows_have_page_fields(t->rows, depth + 1)) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

std::vector<LayoutTableRow> substitute_page_fields_in_rows(std::span<const LayoutTableRow> rows,
                                                           std::uint32_t page,
                                                           std::uint32_t page_count) {
    std::vector<LayoutTableRow> out(rows.begin(), rows.end());
    for (LayoutTableRow& row : out) {
        for (LayoutTableCell& cell : row) {
            for (CellBlock& block : cell.blocks) {
                if (auto* p = std::get_if<ParagraphInput>(&block.content)) {
                    *p = substitute_page_fields(*p, page, page_count);
                } else if (auto* t = std::get_if<LayoutTable>(&block.content)) {
                    t->rows = substitute_page_fields_in_rows(t->rows, page, page_count);
                }
            }
        }
    }
    return out;
}

LaidOutFrame lay_out_page_mark_blocks(std::span<const CellBlock> blocks, double width,
                                      std::uint32_t page, std::uint32_t page_count,
                                      TextLayoutContext& context) {
    LaidOutFrame frame;
    double y = 0;
    for (const CellBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<ParagraphInput>(&block.content)) {
            frame.blocks.push_back(layout_paragraphs(substitute_page_fields(*paragraph, page, page_count),
                                                     context, width, {}));
            y += frame.blocks.back().height;
        } else if (const auto* image = std::get_if<CellImageInput>(&block.content)) {
            double w = image->width_px, h = image->height_px;
            if (w > width && w > 0) {
                h = h * width / w;
                w = width;
            }
            const std::vector<std::uint8_t> data(image->mime_type.begin(), image->mime_type.end());
            const std::uint32_t source = intern_image(frame.picture_sources, image->image_id, data);
            frame.pictures.push_back({source, 0, y, w, h});
            LaidOutBlock empty;
            empty.height = h;
            frame.blocks.push_back(std::move(empty));
            y += h;
        } else {
            const auto& table = std::get<LayoutTable>(block.content);
            const std::vector<LayoutTableRow> filled =
                rows_have_page_fields(table.rows) ? substitute_page_fields_in_rows(table.rows, page, page_count)
                                                  : std::vector<LayoutTableRow>{};
            const std::span<const LayoutTableRow> rows = filled.empty() ? std::span(table.rows) : std::span(filled);
            TableBlock laid = layout_table_block(rows, resolve_cell_margins(table.margins), context,
                                                 width, frame.picture_sources, 0);
            for (FillRect r : laid.rects) {
                r.y += y;
                frame.rects.push_back(r);
            }
            for (PicturePlacement p : laid.pictures) {
                p.y += y;
                frame.pictures.push_back(p);
            }
            y += laid.block.height;
            frame.blocks.push_back(std::move(laid.block));
        }
    }
    frame.height = y;
    return frame;
}

double max_header_footer_height(const HeaderFooterVariants& sources, bool different_first,
                                bool different_odd_even, TextLayoutContext& context,
                                double width) {
    const bool used[3] = {true, different_first, different_odd_even};
    double tallest = 0;
    for (std::size_t v = 0; v < 3; ++v) {
        if (!used[v] || sources[v].empty()) continue;
        const double h = lay_out_page_mark_blocks(sources[v], width, 99999, 99999, context).height;
        if (!std::isnan(h)) tallest = std::max(tallest, h);
    }
    return tallest;
}

}  // namespace ondrel::render
