// Page assembly. Headers and footers without page fields are laid out once per section and
// variant and reused on every page; those with page fields are laid out for each page with its
// number. All text of a page goes into one glyph run, so the PDF writer opens one text object
// per page.
#include "render/page_marks/page_assembly.hpp"

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>

#include "render/geometry/preset_geometry.hpp"
#include "render/page_marks/page_items.hpp"

namespace ondrel::render {

namespace {

constexpr Rgba page_white{255, 255, 255, 255};
constexpr Rgba placeholder_grey{244, 245, 247, 255};
constexpr Rgba separator_black{0, 0, 0, 255};
constexpr double separator_width = 0.75;  // px

item::Rect solid_rect(double x, double y, double w, double h, Rgba color) {
    return rect_item({x, y, w, h, color}, 0, 0);
}

void draw_borders(const SectionGeometry& g, std::vector<DisplayItem>& items) {
    const PageBorders& b = *g.page_borders;
    const double d = g.dpi;
    const double space = static_cast<double>(b.space) * d / 72;
    double left = g.margin_left - space, top = g.margin_top - space;
    double right = g.page_width - g.margin_right + space, bottom = g.page_height - g.margin_bottom + space;
    if (b.from_page_edge) {
        left = space;
        top = space;
        right = g.page_width - space;
        bottom = g.page_height - space;
    }
    const auto thickness = [&](const PageBorderSide& side) {
        return std::max(static_cast<double>(side.width) * 0.125 * d / 72, 0.5);
    };
    const double w = right - left, h = bottom - top;
    if (b.top.present == 1) items.emplace_back(solid_rect(left, top, w, thickness(b.top), b.top.color));
    if (b.bottom.present == 1) {
        const double t = thickness(b.bottom);
        items.emplace_back(solid_rect(left, bottom - t, w, t, b.bottom.color));
    }
    if (b.left.present == 1) items.emplace_back(solid_rect(left, top, thickness(b.left), h, b.left.color));
    if (b.right.present == 1) {
        const double t = thickness(b.right);
        items.emplace_back(solid_rect(right - t, top, t, h, b.right.color));
    }
}

bool blocks_have_page_fields(std::span<const CellBlock> blocks) {
    for (const CellBlock& block : blocks) {
        if (const auto* p = std::get_if<ParagraphInput>(&block.content)) {
            for (const RunInput& run : p->runs) {
                if (run.field) return true;
            }
        } else if (const auto* t = std::get_if<LayoutTable>(&block.content)) {
            if (rows_have_page_fields(t->rows)) return true;
        }
    }
    return false;
}

class Assembler {
public:
    Assembler(FlowResult& flow, const HeaderFooterSources& hf, std::span<const HeaderFloat> floats,
              TextLayoutContext& context)
        : flow_(flow), hf_(hf), floats_(floats), context_(context) {}

    std::vector<LaidOutPage> run() {
        const std::size_t count = flow_.page_first_item.size();
        std::vector<LaidOutPage> pages;
        pages.reserve(count);
        for (std::size_t p = 0; p < count; ++p) pages.push_back(page(p, count));
        return pages;
    }

private:
    LaidOutPage page(std::size_t p, std::size_t count) {
        const std::size_t sections = flow_.section_geometry.size();
        const std::size_t s = std::min<std::size_t>(p < flow_.page_section.size() ? flow_.page_section[p] : 0,
                                                    sections - 1);
        const SectionGeometry& g = flow_.section_geometry[s];
        const std::uint64_t total = flow_.placed_blocks.size();
        const std::uint64_t first = std::min(flow_.page_first_item[p], total);
        const std::uint64_t end =
            p + 1 < count ? std::clamp(flow_.page_first_item[p + 1], first, total) : total;

        LaidOutPage out;
        out.width = g.page_width;
        out.height = g.page_height;
        out.index = p;
        items_.clear();
        front_.clear();
        glyphs_.clear();
        items_.emplace_back(solid_rect(0, 0, g.page_width, g.page_height, page_white));
        if (g.page_borders) draw_borders(g, items_);

        std::uint8_t variant = 0;
        if (p == 0 && hf_.different_first) {
            variant = 1;
        } else if (hf_.different_odd_even && p % 2 == 1) {
            variant = 2;
        }
        for (const HeaderFloat& f : floats_) {
            if (f.variant != variant) continue;
            const PlacedBox box = place_anchor(f.anchor, g.emu, g.emu.margin_top, g.dpi);
            items_.emplace_back(item::Picture{box.x, box.y, box.width, box.height, 1.0, f.id});
        }
        const std::uint32_t page_number = static_cast<std::uint32_t>(std::min<std::size_t>(p + 1, 4294967295u));
        const std::uint32_t page_count = static_cast<std::uint32_t>(std::min<std::size_t>(count, 4294967295u));
        const LaidOutFrame& header = frame(hf_.headers, 0, s, variant, g, page_number, page_count);
        const LaidOutFrame& footer = frame(hf_.footers, 1, s, variant, g, page_number, page_count);

        std::size_t body_glyphs = 0;
        for (std::uint64_t k = first; k < end; ++k) body_glyphs += flow_.placed_blocks[k].glyphs.size();
        glyphs_.reserve(body_glyphs);
        if (flow_.placements.empty()) {
            double y = g.body_top;
            for (std::uint64_t k = first; k < end; ++k) {
                body_block(k, g.margin_left, y, g);
                y += flow_.placed_blocks[k].height;
            }
        } else {
            column_blocks(p, first, end, g);
        }

        emit_frame_items(header, g.margin_left, hf_.header_distance, flow_.body_images,
                         flow_.header_image_base, items_, glyphs_);
        emit_frame_items(footer, g.margin_left, g.page_height - hf_.footer_distance - footer.height,
                         flow_.body_images, flow_.header_image_base, items_, glyphs_);
        per_page_.clear();
        if (!glyphs_.empty()) items_.emplace_back(item::GlyphRun{std::move(glyphs_)});
        glyphs_ = {};
        std::move(front_.begin(), front_.end(), std::back_inserter(items_));
        out.items = std::move(items_);
        items_ = {};
        return out;
    }

    // The header (kind 0) or footer (kind 1) frame of a page: from the section's cache when it
    // holds no page field, laid out for this page otherwise.
    const LaidOutFrame& frame(const HeaderFooterVariants& sources, int kind, std::size_t s,
                              std::uint8_t variant, const SectionGeometry& g, std::uint32_t page,
                              std::uint32_t count) {
        const std::vector<CellBlock>& blocks = sources[variant];
        if (blocks_have_page_fields(blocks)) {
            per_page_.push_back(lay_out_page_mark_blocks(blocks, g.content_width, page, count, context_));
            return per_page_.back();
        }
        const auto key = std::make_tuple(kind, s, variant);
        auto found = static_frames_.find(key);
        if (found == static_frames_.end()) {
            found = static_frames_.emplace(key, lay_out_page_mark_blocks(blocks, g.content_width, 1, count, context_))
                        .first;
        }
        return found->second;
    }

    // Blocks of a page with text columns stand where column breaking put them, each in its own
    // section's columns; the separators of each section run between its columns.
    void column_blocks(std::size_t p, std::uint64_t first, std::uint64_t end, const SectionGeometry& g) {
        const auto& firsts = flow_.section_first_item;
        const std::size_t sections = flow_.section_geometry.size();
        for (std::uint64_t k = first; k < end && k < flow_.placements.size(); ++k) {
            const auto after = std::upper_bound(firsts.begin(), firsts.end(), k);
            const std::size_t s = after == firsts.begin() ? 0 : static_cast<std::size_t>(after - firsts.begin() - 1);
            const SectionGeometry& own = flow_.section_geometry[std::min(s, sections - 1)];
            const std::size_t column = std::min<std::size_t>(flow_.placements[k].column, own.column_count - 1);
            body_block(k, own.margin_left + own.column_x[column], g.body_top + flow_.placements[k].y, own);
        }
        if (p >= flow_.column_separators.size()) return;
        for (const ColumnSeparator& separator : flow_.column_separators[p]) {
            const SectionGeometry& own = flow_.section_geometry[std::min<std::size_t>(separator.section, sections - 1)];
            for (std::size_t c = 1; c < own.column_count; ++c) {
                const double gap_left = own.column_x[c - 1] + own.column_width[c - 1];
                const double x = own.margin_left + (gap_left + own.column_x[c]) / 2;
                items_.emplace_back(solid_rect(x - separator_width / 2, g.body_top + separator.top, separator_width,
                                               separator.bottom - separator.top, separator_black));
            }
        }
    }

    std::uint32_t image_id(std::uint32_t id) const { return id + flow_.header_image_base; }

    void body_block(std::uint64_t k, double x, double y, const SectionGeometry& g) {
        const LaidOutBlock& block = flow_.placed_blocks[k];
        const auto crop = [&]() -> std::optional<Crop> {
            const auto c = flow_.image_crops.find(k);
            return c == flow_.image_crops.end() ? std::nullopt : std::optional<Crop>(c->second);
        };
        if (const auto p = flow_.image_placements.find(k); p != flow_.image_placements.end()) {
            const ImagePlacement& i = p->second;
            push_picture_items(items_, {x + i.x, y, i.width, i.height}, image_id(i.image), crop());
        } else if (const auto t = flow_.text_boxes.find(k); t != flow_.text_boxes.end()) {
            text_box(t->second, y, g);
        } else if (const auto a = flow_.anchored_objects.find(k); a != flow_.anchored_objects.end()) {
            const PlacedBox box = place_anchored_picture(a->second.anchor, g.emu, y, g.dpi);
            push_picture_items(a->second.anchor.behind_text() ? items_ : front_, box,
                               image_id(a->second.image), crop());
        } else if (flow_.placeholder_blocks.contains(k)) {
            items_.emplace_back(solid_rect(x, y, g.first_column_width, block.height, placeholder_grey));
        }
        if (const auto r = flow_.table_rects.find(k); r != flow_.table_rects.end()) {
            for (const FillRect& rect : r->second) items_.emplace_back(rect_item(rect, x, y));
        }
        if (const auto t = flow_.table_pictures.find(k); t != flow_.table_pictures.end()) {
            for (const PicturePlacement& pic : t->second) {
                items_.emplace_back(item::Picture{pic.x + x, pic.y + y, pic.width, pic.height, 1.0, image_id(pic.image)});
            }
        }
        for (const FillRect& rect : block.shading_rects) items_.emplace_back(rect_item(rect, x, y));
        for (const PlacedImage& pic : block.images) {
            const std::vector<std::uint8_t> data(pic.mime_type.begin(), pic.mime_type.end());
            const std::uint32_t id = intern_image(flow_.body_images, pic.image_id, data);
            items_.emplace_back(item::Picture{pic.x + x, pic.y + y, pic.width, pic.height, 1.0, image_id(id)});
        }
        for (const FillRect& rect : block.rects) items_.emplace_back(rect_item(rect, x, y));
        append_page_glyphs(glyphs_, block, x, y);
    }

    void text_box(const TextBoxLayout& t, double y, const SectionGeometry& g) {
        const block::TextBox& b = t.box;
        const PlacedBox box = place_anchored_picture(b.anchor, g.emu, y, g.dpi);
        std::vector<DisplayItem>& to = b.anchor.behind_text() ? items_ : front_;
        for (const ShapePath& path : preset_shape_paths(b.preset, b.adjust, {box.x, box.y, box.width, box.height})) {
            item::Path drawn;
            drawn.data = path.d;
            if (path.fill && b.fill) drawn.fill = paint::Solid{*b.fill};
            if (path.stroke && b.line) drawn.stroke = paint::Solid{*b.line};
            drawn.stroke_width = std::max(b.line_width, 1.0);
            drawn.x = box.x;
            drawn.y = box.y;
            drawn.w = box.width;
            drawn.h = box.height;
            to.emplace_back(std::move(drawn));
        }
        double top = box.y + b.inset_top;
        if (b.vertical_anchor != 0) {
            double free = std::max(box.height - b.inset_top - b.inset_bottom, 1.0) - t.text_height;
            if (b.vertical_anchor == 1) free *= 0.5;
            if (free > 0) top += free;
        }
        const double left = box.x + b.inset_left;
        std::vector<GlyphPlacement> glyphs;
        for (const PositionedParagraph& p : t.paragraphs) {
            for (const FillRect& rect : p.block.shading_rects) to.emplace_back(rect_item(rect, left, top + p.y));
            for (const FillRect& rect : p.block.rects) to.emplace_back(rect_item(rect, left, top + p.y));
            append_page_glyphs(glyphs, p.block, left, top + p.y);
        }
        if (!glyphs.empty()) to.emplace_back(item::GlyphRun{std::move(glyphs)});
    }

    FlowResult& flow_;
    const HeaderFooterSources& hf_;
    std::span<const HeaderFloat> floats_;
    TextLayoutContext& context_;
    std::map<std::tuple<int, std::size_t, std::uint8_t>, LaidOutFrame> static_frames_;
    std::deque<LaidOutFrame> per_page_;  // references to earlier entries stay valid
    std::vector<DisplayItem> items_;
    std::vector<DisplayItem> front_;
    std::vector<GlyphPlacement> glyphs_;
};

}  // namespace

std::vector<LaidOutPage> assemble_pages(FlowResult& flow, const HeaderFooterSources& header_footer,
                                        std::span<const HeaderFloat> header_floats,
                                        TextLayoutContext& context) {
    return Assembler(flow, header_footer, header_floats, context).run();
}

}  // namespace ondrel::render
