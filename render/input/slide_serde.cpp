// The slide list and everything below it are read straight from the request; only the keys of a
// shape entry that are not bodies, and what lies inside tagged unions, are read from buffered
// copies (see the shape, fill and colour descriptors).
#include "render/input/slide_serde.hpp"

#include "render/input/animation_serde.hpp"
#include "render/input/color_serde.hpp"
#include "render/input/shape_serde.hpp"
#include "serde/serde.hpp"

namespace ondrel::render {

using namespace serde::dsl;

const serde::Codec& serde_codec(const SlideLayoutInput*) {
    static const auto codec = record<SlideLayoutInput>("SlideLayoutInput")
                                  .field("slide_w_emu", &SlideLayoutInput::slide_w_emu)
                                  .field("slide_h_emu", &SlideLayoutInput::slide_h_emu)
                                  .field("shapes", &SlideLayoutInput::shapes)
                                  .field("theme", &SlideLayoutInput::theme)
                                  .field("dpi", &SlideLayoutInput::dpi)
                                  .field("time_ms", &SlideLayoutInput::time_ms, defaulted)
                                  .field("animation", &SlideLayoutInput::animation, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const SlidesEngineInput*) {
    static const auto codec = record<SlidesEngineInput>("SlidesEngineInput")
                                  .field("slides", &SlidesEngineInput::slides)
                                  .field("fonts", &SlidesEngineInput::fonts, defaulted);
    return codec;
}

std::expected<SlidesEngineInput, serde::Error> read_slides_engine_input(const serde::Json& value) {
    return serde::from_json<SlidesEngineInput>(value);
}

}  // namespace ondrel::render
