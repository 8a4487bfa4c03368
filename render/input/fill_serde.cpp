// A fill is an internally tagged union: its body is read from a buffered copy of the fill object,
// so everything inside a fill (colours, stops, the picture mode) may give its tags by index.
// Every record here also has the positional form, in the order of its fields.
#include "render/input/fill_serde.hpp"

#include "render/input/color_serde.hpp"
#include "serde/dsl.hpp"

namespace ondrel::render {

using namespace serde::dsl;

const serde::Codec& fill::serde_codec(const fill::Solid*) {
    static const auto codec = record<fill::Solid>("Fill", "Solid").field("color", &fill::Solid::color);
    return codec;
}

const serde::Codec& fill::serde_codec(const fill::Gradient*) {
    static const auto codec = record<fill::Gradient>("Fill", "Gradient")
                                  .field("angle_deg", &fill::Gradient::angle_deg)
                                  .field("radial", &fill::Gradient::radial)
                                  .field("path_shape", &fill::Gradient::path_shape)
                                  .field("fill_to_rect", &fill::Gradient::fill_to_rect)
                                  .field("stops", &fill::Gradient::stops);
    return codec;
}

const serde::Codec& fill::serde_codec(const fill::Ref*) {
    static const auto codec = record<fill::Ref>("Fill", "Ref").field("id", &fill::Ref::id);
    return codec;
}

const serde::Codec& fill::serde_codec(const fill::Pattern*) {
    static const auto codec = record<fill::Pattern>("Fill", "Pattern")
                                  .field("fg", &fill::Pattern::fg)
                                  .field("bg", &fill::Pattern::bg)
                                  .field("preset", &fill::Pattern::preset);
    return codec;
}

// The picture variant holds its BlipFill as the variant's whole content: the members beside
// "kind" are the BlipFill's own.
namespace {

class BlipContentCodec final : public serde::BoxedCodec {
public:
    BlipContentCodec() : BoxedCodec(&serde::codec_of<BlipFill>) {}
    const void* value(const void* box) const override { return &static_cast<const fill::Blip*>(box)->blip; }
    void* emplace(void* box) const override { return &static_cast<fill::Blip*>(box)->blip; }
};

}  // namespace

const serde::Codec& fill::serde_codec(const fill::Blip*) {
    static const BlipContentCodec codec;
    return codec;
}

const serde::Codec& blip_mode::serde_codec(const blip_mode::Stretch*) {
    static const auto codec =
        record<blip_mode::Stretch>("BlipMode", "Stretch").field("fill_rect", &blip_mode::Stretch::fill_rect, defaulted);
    return codec;
}

const serde::Codec& blip_mode::serde_codec(const blip_mode::Tile*) {
    static const auto codec = record<blip_mode::Tile>("BlipMode", "Tile")
                                  .field("tx_emu", &blip_mode::Tile::tx_emu, defaulted)
                                  .field("ty_emu", &blip_mode::Tile::ty_emu, defaulted)
                                  .field("sx", &blip_mode::Tile::sx, defaulted)
                                  .field("sy", &blip_mode::Tile::sy, defaulted)
                                  .field("align", &blip_mode::Tile::align, defaulted);
    return codec;
}

const serde::Codec& fill_codec() {
    static const auto codec = enum_of<Fill>("Fill", internally_tagged("kind"))
                                  .variant("none")
                                  .variant("solid")
                                  .variant("gradient")
                                  .variant("ref")
                                  .variant("pattern")
                                  .variant("blip");
    return codec;
}

const serde::Codec& blip_mode_codec() {
    static const auto codec = enum_of<BlipMode>("BlipMode", internally_tagged("kind"))
                                  .variant("stretch")
                                  .variant("tile");
    return codec;
}

const serde::Codec& serde_codec(const PathShade*) {
    static const auto codec = unit_enum<PathShade>("PathShade", {"circle", "shape", "rect"});
    return codec;
}

const serde::Codec& serde_codec(const RectAlign*) {
    static const auto codec = unit_enum<RectAlign>("RectAlign", {"tl", "t", "tr", "l", "ctr", "r", "bl", "b", "br"});
    return codec;
}

const serde::Codec& serde_codec(const RectFrac*) {
    static const auto codec = record<RectFrac>("RectFrac")
                                  .field("l", &RectFrac::l, defaulted)
                                  .field("t", &RectFrac::t, defaulted)
                                  .field("r", &RectFrac::r, defaulted)
                                  .field("b", &RectFrac::b, defaulted);
    return codec;
}

// The stop's position comes first in the positional form, although the record holds the colour
// first.
const serde::Codec& serde_codec(const GradStop*) {
    static const auto codec =
        record<GradStop>("GradStop").field("pos", &GradStop::pos).field("color", &GradStop::color);
    return codec;
}

const serde::Codec& serde_codec(const BlipFill*) {
    static const auto codec = record<BlipFill>("BlipFill")
                                  .field("image_id", &BlipFill::image_id, defaulted)
                                  .field("mime_type", &BlipFill::mime_type, defaulted | alias("mime"))
                                  .field("src_cx_emu", &BlipFill::src_cx_emu, defaulted)
                                  .field("src_cy_emu", &BlipFill::src_cy_emu, defaulted)
                                  .field("src_rect", &BlipFill::src_rect, defaulted)
                                  .field("alpha_mod_fix", &BlipFill::alpha_mod_fix, defaulted)
                                  .field("alpha", &BlipFill::alpha, defaulted)
                                  .field("mode", &BlipFill::mode, &blip_mode_codec, defaulted);
    return codec;
}

}  // namespace ondrel::render
