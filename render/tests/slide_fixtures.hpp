#pragma once
// Shapes and slides for the slide renderer's tests, built in code: boxes in EMU at 96 pixels per
// inch (9525 EMU to the pixel), solid sRGB paints, and one Carlito face for text (the paragraphs
// come from the layout fixtures).
#include <memory>
#include <string>

#include "render/input/slide_input.hpp"
#include "render/tests/layout_fixtures.hpp"
#include "render/textlayout/fonts.hpp"

namespace ondrel::render::test {

inline constexpr std::int64_t emu_px = 9525;

inline ShapeWithText box_shape(double x, double y, double w, double h) {
    ShapeWithText shape;
    shape.base.xfrm = {static_cast<std::int64_t>(x * emu_px), static_cast<std::int64_t>(y * emu_px),
                       static_cast<std::int64_t>(w * emu_px), static_cast<std::int64_t>(h * emu_px)};
    return shape;
}

inline Fill solid_fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::optional<double> alpha = std::nullopt) {
    ColorSpec color{color_base::Srgb{r, g, b}, {}};
    if (alpha) color.mods.push_back({ColorModKind::Alpha, *alpha});
    return fill::Solid{color};
}

inline TextBody text_body_of(std::vector<ParagraphInput> paragraphs) {
    TextBody body;
    body.paragraphs = std::move(paragraphs);
    return body;
}

inline std::shared_ptr<const FontList> carlito_fonts() {
    auto fonts = std::make_shared<FontList>();
    register_font(*fonts, "Carlito", false, false, font_bytes(carlito), 0);
    return fonts;
}

inline SlideLayoutInput slide_of(std::vector<ShapeWithText> shapes, double w = 960, double h = 540) {
    SlideLayoutInput slide;
    slide.slide_w_emu = static_cast<std::int64_t>(w * emu_px);
    slide.slide_h_emu = static_cast<std::int64_t>(h * emu_px);
    slide.dpi = 96;
    slide.shapes = std::move(shapes);
    return slide;
}

}  // namespace ondrel::render::test
