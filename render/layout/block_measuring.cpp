// Block measuring. Every block is laid out exactly once here; table pieces are stacked from rows
// already laid out, never by laying the table out again. Rows are never split between pages: a
// row taller than the body overflows its page.
#include "render/layout/block_measuring.hpp"

#include <algorithm>

#include "render/layout/rotated_extent.hpp"
#include "render/layout/table_layout.hpp"

namespace ondrel::render {

namespace {

struct Measuring {
    std::uint64_t index;
    const SectionGeometry& g;
    TextLayoutContext& context;
    FlowResult& result;
    std::vector<std::uint8_t>& splittable;

    std::uint64_t place(LaidOutBlock laid, bool paragraph_piece) {
        const std::uint64_t at = result.placed_blocks.size();
        result.placed_blocks.push_back(std::move(laid));
        result.source_block.push_back(index);
        splittable.push_back(paragraph_piece ? 1 : 0);
        return at;
    }

    std::uint64_t place_empty(double height) {
        LaidOutBlock empty;
        empty.height = height;
        return place(std::move(empty), false);
    }

    void paragraph(const block::Paragraph& p) {
        LaidOutBlock laid = layout_paragraphs(p.paragraph, context, g.first_column_width, {});
        ++result.paragraph_layouts;
        const std::vector<std::uint64_t> breaks = laid.column_breaks;
        std::vector<LaidOutBlock> pieces = split_paragraph_layout(std::move(laid), breaks);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::uint64_t at = place(std::move(pieces[i]), true);
            // An explicit break begins a column in a section with columns, else a page.
            if (i > 0) (g.column_count < 2 ? result.forced_page_breaks : result.column_breaks).push_back(at);
        }
    }

    void image(const block::Image& b) {
        const double w = g.first_column_width;
        ImagePlacement placement;
        placement.width = b.width;
        placement.height = b.height;
        if (b.width > w && b.width > 0) {
            placement.height = b.height * w / b.width;
            placement.width = w;
        }
        placement.image = intern_image(result.body_images, b.key, b.data);
        if (b.alignment == 4) {
            placement.x = std::max(w - placement.width, 0.0) * 0.5;
        } else {
            placement.x = b.indent_left + b.indent_first_line;
            if (b.alignment == 1) placement.x += ((w - b.indent_right) - placement.x - placement.width) * 0.5;
            if (b.alignment == 2) placement.x = (w - b.indent_right) - placement.width;
        }
        const std::uint64_t at = place_empty(placement.height);
        result.image_placements.emplace(at, placement);
        if (b.crop) result.image_crops.emplace(at, *b.crop);
    }

    void table(const block::Table& b) {
        const double body = g.body_height;
        const std::vector<TableRowLayout> rows =
            layout_table_rows(b.table.rows, resolve_cell_margins(b.table.margins), g.first_column_width,
                              context, result.body_images, 0);
        double total = 0;
        for (const TableRowLayout& row : rows) total += row.height;
        std::vector<std::vector<const TableRowLayout*>> pieces(1);
        if (body <= 0 || total <= body) {
            for (const TableRowLayout& row : rows) pieces.back().push_back(&row);
        } else {
            const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(rows.size(), b.header_rows));
            double header = 0;
            for (std::size_t r = 0; r < k; ++r) header += rows[r].height;
            const bool repeat = body > header;
            double running = header;
            bool body_row = false;
            for (std::size_t r = 0; r < k; ++r) pieces.back().push_back(&rows[r]);
            for (std::size_t r = k; r < rows.size(); ++r) {
                if (body_row && running + rows[r].height > body) {
                    pieces.emplace_back();
                    running = 0;
                    if (repeat) {
                        for (std::size_t h = 0; h < k; ++h) pieces.back().push_back(&rows[h]);
                        running = header;
                    }
                }
                pieces.back().push_back(&rows[r]);
                running += rows[r].height;
                body_row = true;
            }
        }
        for (const auto& piece : pieces) {
            TableBlock stacked = stack_table_rows(piece);
            const std::uint64_t at = place(std::move(stacked.block), false);
            if (!stacked.rects.empty()) result.table_rects.emplace(at, std::move(stacked.rects));
            if (!stacked.pictures.empty()) result.table_pictures.emplace(at, std::move(stacked.pictures));
        }
    }

    // The room an anchored object takes in the flow: only top-and-bottom wrapping takes any.
    double anchored_height(const ObjectAnchor& anchor) const {
        if (anchor.wrap != wrap_top_and_bottom) return 0;
        const double e = 914400.0 / g.dpi;
        const double h = rotated_extent_px(std::max<std::int64_t>(0, anchor.cx),
                                           std::max<std::int64_t>(0, anchor.cy), anchor.rotation, g.dpi)
                             .height;
        return static_cast<double>(std::max<std::int64_t>(anchor.distance_top, 0)) / e + h +
               static_cast<double>(std::max<std::int64_t>(anchor.distance_bottom, 0)) / e;
    }

    void drawing(const block::Drawing& b) {
        const std::uint32_t image = intern_image(result.body_images, b.key, b.data);
        const std::uint64_t at = place_empty(anchored_height(b.anchor));
        result.anchored_objects.emplace(at, AnchoredObject{image, b.anchor});
        if (b.crop) result.image_crops.emplace(at, *b.crop);
    }

    void text_box(const block::TextBox& b) {
        const double e = 914400.0 / g.dpi;
        const double inner = std::max(
            1.0, static_cast<double>(std::max<std::int64_t>(0, b.anchor.cx)) / e - b.inset_left - b.inset_right);
        TextBoxLayout layout{b, {}, 0};
        layout.box.paragraphs.clear();  // the laid-out copies below are what is drawn
        for (const ParagraphInput& p : b.paragraphs) {
            LaidOutBlock laid = layout_paragraphs(p, context, inner, {});
            const double h = laid.height;
            layout.paragraphs.push_back({std::move(laid), 0, layout.text_height});
            layout.text_height += h;
        }
        const std::uint64_t at = place_empty(anchored_height(b.anchor));
        result.anchored_objects.emplace(at, AnchoredObject{text_box_image, b.anchor});
        result.text_boxes.emplace(at, std::move(layout));
    }

    void placeholder(const block::PlaceholderBox& b) {
        result.placeholder_blocks.insert(place_empty(b.height));
    }
};

}  // namespace

void measure_block(const LayoutBlock& block, std::uint64_t index, bool last_block,
                   const SectionGeometry& geometry, TextLayoutContext& context, FlowResult& result,
                   std::vector<std::uint8_t>& splittable) {
    Measuring m{index, geometry, context, result, splittable};
    std::visit(
        [&](const auto& b) {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, block::Paragraph>) {
                m.paragraph(b);
            } else if constexpr (std::is_same_v<T, block::PageBreak>) {
                m.place_empty(0);
                if (!last_block) result.forced_page_breaks.push_back(result.placed_blocks.size());
            } else if constexpr (std::is_same_v<T, block::Image>) {
                m.image(b);
            } else if constexpr (std::is_same_v<T, block::Table>) {
                m.table(b);
            } else if constexpr (std::is_same_v<T, block::Drawing>) {
                m.drawing(b);
            } else if constexpr (std::is_same_v<T, block::TextBox>) {
                m.text_box(b);
            } else {
                m.placeholder(b);
            }
        },
        block);
}

}  // namespace ondrel::render
