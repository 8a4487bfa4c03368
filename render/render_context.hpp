#pragma once
// The resources of one rendering (one slide, or the pages of one document): the tables that
// display items index into, and the text layout's parsed faces. A context belongs to one render
// on one thread; the font collection is shared read-only between renders.
#include <memory>

#include "render/resources.hpp"
#include "render/textlayout/fonts.hpp"
#include "render/textlayout/run_shaping.hpp"

namespace ondrel::render {

struct RenderContext {
    UsedFonts font_list;
    GlyphTable glyph_outline_table;
    ColorTable color_table;
    TextStyleTable text_style_table;
    FaceCache face_cache;
    // The fonts available to the text layout; empty or absent means no text can be laid out.
    std::shared_ptr<const FontList> font_collection;
};

}  // namespace ondrel::render
