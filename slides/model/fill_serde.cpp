// The JSON and MessagePack form of fills: solid, gradient, picture and pattern fills with their
// stops, rectangles and picture modes.
#include <cmath>

#include "serde/dsl.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"
#include "slides/model/model_serde.hpp"

namespace ondrel::slides {

using namespace serde::dsl;

namespace {

class FiniteF64Codec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        return serde::read_value(source, serde::f64_codec(), out);
    }
    void write(serde::Sink& sink, const void* value) const override {
        const double v = *static_cast<const double*>(value);
        sink.write_f64(std::isfinite(v) ? v : 0.0);
    }
};

}  // namespace

const serde::Codec& finite_f64_codec() {
    static const FiniteF64Codec codec;
    return codec;
}

const serde::Codec& serde_codec(const FillRectFrac*) {
    static const auto codec = record<FillRectFrac>("FillRectFrac")
                                  .field("l", &FillRectFrac::l, defaulted | with(&finite_f64_codec))
                                  .field("t", &FillRectFrac::t, defaulted | with(&finite_f64_codec))
                                  .field("r", &FillRectFrac::r, defaulted | with(&finite_f64_codec))
                                  .field("b", &FillRectFrac::b, defaulted | with(&finite_f64_codec));
    return codec;
}

const serde::Codec& serde_codec(const GradientStop*) {
    static const auto codec = record<GradientStop>("GradientStop")
                                  .field("position", &GradientStop::position, with(&finite_f64_codec))
                                  .field("color", &GradientStop::color);
    return codec;
}

const serde::Codec& serde_codec(const GradientPathShape*) {
    static const auto codec = unit_enum<GradientPathShape>("GradientPathShape", {"circle", "shape", "rect"});
    return codec;
}

const serde::Codec& serde_codec(const RectAlignment*) {
    static const auto codec =
        unit_enum<RectAlignment>("RectAlignment", {"tl", "t", "tr", "l", "ctr", "r", "bl", "b", "br"});
    return codec;
}

const serde::Codec& serde_codec(const BlipMode::Stretch*) {
    static const auto codec =
        record<BlipMode::Stretch>("BlipMode", "Stretch").field("fill_rect", &BlipMode::Stretch::fill_rect, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const BlipMode::Tile*) {
    using T = BlipMode::Tile;
    static const auto codec = record<T>("BlipMode", "Tile")
                                  .field("tx_emu", &T::tx_emu, defaulted)
                                  .field("ty_emu", &T::ty_emu, defaulted)
                                  .field("sx", &T::sx, defaulted | with(&finite_f64_codec))
                                  .field("sy", &T::sy, defaulted | with(&finite_f64_codec))
                                  .field("align", &T::align, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const BlipMode*) {
    static const auto codec =
        enum_of<BlipMode>("BlipMode", internally_tagged("kind")).variant("stretch").variant("tile");
    return codec;
}

const serde::Codec& serde_codec(const Fill::Solid*) {
    static const auto codec = record<Fill::Solid>("Fill", "Solid").field("color", &Fill::Solid::color);
    return codec;
}

const serde::Codec& serde_codec(const Fill::Gradient*) {
    using G = Fill::Gradient;
    static const auto codec = record<G>("Fill", "Gradient")
                                  .field("stops", &G::stops)
                                  .field("angle_deg", &G::angle_deg, if_set)
                                  .field("radial", &G::radial, if_true)
                                  .field("path_shape", &G::path_shape, if_set)
                                  .field("fill_to_rect", &G::fill_to_rect, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Fill::Blip*) {
    using B = Fill::Blip;
    static const auto codec = record<B>("Fill", "Blip")
                                  .field("image_id", &B::image_id, if_set)
                                  .field("mime", &B::mime, if_set)
                                  .field("src_cx_emu", &B::src_cx_emu, if_set)
                                  .field("src_cy_emu", &B::src_cy_emu, if_set)
                                  .field("src_rect", &B::src_rect, if_set)
                                  .field("alpha_mod_fix", &B::alpha_mod_fix, if_set)
                                  .field("mode", &B::mode, if_set);
    return codec;
}

const serde::Codec& serde_codec(const Fill::Pattern*) {
    using P = Fill::Pattern;
    static const auto codec = record<P>("Fill", "Pattern")
                                  .field("preset", &P::preset)
                                  .field("fg_color", &P::fg_color)
                                  .field("bg_color", &P::bg_color);
    return codec;
}

const serde::Codec& serde_codec(const Fill*) {
    static const auto codec = enum_of<Fill>("Fill", internally_tagged("kind"))
                                  .variant("none", "None")
                                  .variant("solid")
                                  .variant("gradient")
                                  .variant("blip")
                                  .variant("pattern");
    return codec;
}

}  // namespace ondrel::slides
