#include "render/layout/document_layout.hpp"

#include "render/layout/document_flow.hpp"
#include "render/page_marks/page_assembly.hpp"
#include "render/textlayout/run_shaping.hpp"

namespace ondrel::render {

LaidOutDocument layout_document(std::span<const LayoutBlock> blocks,
                                std::span<const LayoutSection> sections,
                                std::span<const HeaderFloat> header_floats, double dpi,
                                const FontList& fonts, const HeaderFooterSources& header_footer,
                                bool kerning) {
    FaceCache faces;
    faces.kerning = kerning;
    GlyphTable glyphs;
    UsedFonts used;
    ColorTable colors;
    TextLayoutContext context{fonts, faces, glyphs, used, colors};
    FlowResult flow = flow_document(blocks, sections, dpi, header_footer, header_floats, context);

    LaidOutDocument out;
    out.pages = assemble_pages(flow, header_footer, header_floats, context);
    out.cut = flow.cut;
    out.images.reserve(flow.header_float_images.size() + flow.body_images.entries.size());
    for (const ImageEntry& e : flow.header_float_images) out.images.push_back(e);
    for (ImageEntry& e : flow.body_images.entries) {
        e.index += flow.header_image_base;
        out.images.push_back(std::move(e));
    }
    out.fonts = std::move(used.entries);
    out.glyph_outlines.reserve(glyphs.entries().size());
    for (const GlyphEntry& e : glyphs.entries()) {
        out.glyph_outlines.emplace_back(
            e.index, GlyphOutline{e.outline.value_or(""), e.text, e.size_px, e.font_index, e.glyph_id});
    }
    const std::vector<Rgba>& palette = colors.colors();
    out.glyph_colors.reserve(palette.size());
    for (std::uint32_t i = 0; i < palette.size(); ++i) out.glyph_colors.emplace_back(i, palette[i]);
    const SectionGeometry& first = flow.section_geometry.front();
    out.body_top = first.body_top;
    out.body_bottom = first.body_top + first.body_height;
    return out;
}

LaidOutDocument paginate_document(const DocumentLayoutInput& input, const FontList& fonts) {
    std::vector<LayoutSection> sections = input.sections;
    if (sections.empty()) sections.push_back({input.document_setup, 0, next_page_break});
    return layout_document(input.blocks, sections, input.header_floats, input.dpi, fonts,
                           input.header_footer, input.kerning);
}

}  // namespace ondrel::render
