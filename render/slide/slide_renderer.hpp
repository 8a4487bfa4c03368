#pragma once
// One slide of the render input drawn into a display list: groups flattened, then shape by shape
// its transform bracket, effect placeholders, picture fill, outline, text and table cells, in
// pixels at the slide's resolution. A render starts from nothing on the caller's thread; the font
// collection is only read, so slides may render side by side.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "render/display_list.hpp"
#include "render/input/slide_input.hpp"
#include "render/resources.hpp"
#include "render/slide/flatten.hpp"
#include "render/textlayout/fonts.hpp"
#include "render/textlayout/run_shaping.hpp"

namespace ondrel::render {

struct RenderOutput {
    std::vector<DisplayLayer> pages;  // one for a slide
    UsedFonts font_list;
    ImageTable images;  // keyed by picture reference; the bytes come from the caller's media
    GlyphTable glyph_outline_table;
    ColorTable color_table;
    TextStyleTable text_style_table;
};

// The affine map of a shape's rotation about its centre after its flips, as
// x' = a x + c y + e, y' = b x + d y + f.
item::PushTransform shape_matrix(double x, double y, double w, double h, std::int64_t rot_60k, bool flip_h,
                                 bool flip_v);

RenderOutput render_slide(const SlideLayoutInput& slide, std::shared_ptr<const FontList> fonts);

// The flat shapes of one slide; render_slide flattens and calls this.
RenderOutput render_shapes(std::span<const FlatShape> shapes, const SlideLayoutInput& slide,
                           std::shared_ptr<const FontList> fonts);

}  // namespace ondrel::render
