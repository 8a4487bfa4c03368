#include "render/slide/slide_pages.hpp"

namespace ondrel::render::pdf {

DisplayList slide_display_list(RenderOutput&& slide, const FontList& fonts) {
    DisplayList list;
    list.layers = std::move(slide.pages);
    for (const ImageEntry& e : slide.images.entries) list.images.push_back({e.key, e.key, e.index});
    for (const GlyphEntry& e : slide.glyph_outline_table.entries()) {
        list.glyphs.emplace_back(e.index, GlyphOutline{e.outline.value_or(""), e.text, e.size_px, e.font_index, e.glyph_id});
    }
    const std::vector<Rgba>& palette = slide.color_table.colors();
    for (std::uint32_t i = 0; i < palette.size(); ++i) list.glyph_colours.emplace_back(i, palette[i]);
    for (const UsedFont& f : slide.font_list.entries) {
        const std::optional<Font> font = find_font(fonts, f.family, f.bold, f.italic);
        list.faces.push_back(font ? FaceBytes{font->data, font->face_index} : FaceBytes{});
    }
    return list;
}

}  // namespace ondrel::render::pdf
