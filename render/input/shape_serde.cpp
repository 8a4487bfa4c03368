// A style is read straight from the request inside a table cell and from the buffered members of
// a shape; the same descriptors serve both, the fill's kind index being accepted only in the latter.
#include "render/input/shape_serde.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "render/input/color_serde.hpp"
#include "render/input/fill_serde.hpp"
#include "render/input/geometry_serde.hpp"
#include "render/input/text_serde.hpp"
#include "serde/dsl.hpp"

namespace ondrel::render {

using namespace serde::dsl;

const serde::Codec& serde_codec(const LineSpec*) {
    static const auto codec = record<LineSpec>("LineSpec")
                                  .field("fill", &LineSpec::fill, &fill_codec)
                                  .field("width_emu", &LineSpec::width_emu);
    return codec;
}

// A left-out line is no line in both forms.
const serde::Codec& serde_codec(const ShapeStyle*) {
    static const auto codec = record<ShapeStyle>("ShapeStyle")
                                  .field("fill", &ShapeStyle::fill, &fill_codec)
                                  .field("line", &ShapeStyle::line, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const TableColumn*) {
    static const auto codec = record<TableColumn>("TableColumn").field("width_emu", &TableColumn::width_emu);
    return codec;
}

// A cell without "style" gets the empty style; every field has its default.
const serde::Codec& serde_codec(const TableCell*) {
    static const auto codec = record<TableCell>("TableCell")
                                  .field("text", &TableCell::text, defaulted)
                                  .field("style", &TableCell::style, defaulted)
                                  .field("col_span", &TableCell::col_span, defaulted)
                                  .field("row_span", &TableCell::row_span, defaulted)
                                  .field("h_merge", &TableCell::h_merge, defaulted)
                                  .field("v_merge", &TableCell::v_merge, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const TableRow*) {
    static const auto codec = record<TableRow>("TableRow")
                                  .field("height_emu", &TableRow::height_emu)
                                  .field("cells", &TableRow::cells, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const TableBody*) {
    static const auto codec =
        record<TableBody>("TableBody").field("columns", &TableBody::columns).field("rows", &TableBody::rows);
    return codec;
}

const serde::Codec& serde_codec(const Xfrm*) {
    static const auto codec = record<Xfrm>("Xfrm")
                                  .field("off_x_emu", &Xfrm::off_x_emu)
                                  .field("off_y_emu", &Xfrm::off_y_emu)
                                  .field("ext_cx_emu", &Xfrm::ext_cx_emu)
                                  .field("ext_cy_emu", &Xfrm::ext_cy_emu)
                                  .field("rot_60k", &Xfrm::rot_60k)
                                  .field("flip_h", &Xfrm::flip_h)
                                  .field("flip_v", &Xfrm::flip_v);
    return codec;
}

namespace {

// The number of the six presets that take one, as the content of their variant.
struct PresetNumber {
    double value = 0;
};

const serde::Codec& radius_frac_codec() {
    static const auto codec = record<PresetNumber>("Preset", "RoundRect").field("radius_frac", &PresetNumber::value);
    return codec;
}

template <const char* Variant>
const serde::Codec& adj_codec() {
    static const auto codec = record<PresetNumber>("Preset", Variant).field("adj", &PresetNumber::value);
    return codec;
}

constexpr char parallelogram_name[] = "Parallelogram";
constexpr char trapezoid_name[] = "Trapezoid";
constexpr char plus_name[] = "Plus";
constexpr char frame_name[] = "Frame";
constexpr char donut_name[] = "Donut";

serde::CodecRef preset_number_codec(ShapePreset kind) {
    switch (kind) {
        case ShapePreset::RoundRect: return &radius_frac_codec;
        case ShapePreset::Parallelogram: return &adj_codec<parallelogram_name>;
        case ShapePreset::Trapezoid: return &adj_codec<trapezoid_name>;
        case ShapePreset::Plus: return &adj_codec<plus_name>;
        case ShapePreset::Frame: return &adj_codec<frame_name>;
        case ShapePreset::Donut: return &adj_codec<donut_name>;
        default: return nullptr;
    }
}

// A preset is its tag alone, or a single-key object whose value is the content: null (or, in a
// buffered copy, an empty object) for the 72 presets without a number, the number's record for
// the other six, whose tag alone is refused since the number has no default.
class PresetCodec final : public serde::EnumCodec {
public:
    PresetCodec() {
        repr = serde::EnumRepr::External;
        internal::name_enum(*this, "Preset");
        for (std::size_t i = 0; i < shape_preset_count; ++i) {
            const serde::CodecRef number = preset_number_codec(static_cast<ShapePreset>(i));
            internal::add_variant(*this, shape_preset_names[i], {}, number == nullptr, number);
        }
    }
    std::size_t index(const void* v) const override { return static_cast<std::size_t>(static_cast<const Preset*>(v)->kind); }
    const void* content(const void* v) const override { return &static_cast<const Preset*>(v)->value; }
    void* emplace(void* v, std::size_t i) const override {
        auto* preset = static_cast<Preset*>(v);
        *preset = Preset{static_cast<ShapePreset>(i), 0.0};
        return &preset->value;
    }
};

static_assert(offsetof(PresetNumber, value) == 0);

}  // namespace

const serde::Codec& serde_codec(const Preset*) {
    static const PresetCodec codec;
    return codec;
}

const serde::Codec& effect::serde_codec(const OuterShadow*) {
    static const auto codec = record<OuterShadow>("EffectSpec", "OuterShadow")
                                  .field("blur_emu", &OuterShadow::blur_emu, defaulted)
                                  .field("dist_emu", &OuterShadow::dist_emu, defaulted)
                                  .field("dir_60k", &OuterShadow::dir_60k, defaulted)
                                  .field("color", &OuterShadow::color);
    return codec;
}

const serde::Codec& effect::serde_codec(const InnerShadow*) {
    static const auto codec = record<InnerShadow>("EffectSpec", "InnerShadow")
                                  .field("blur_emu", &InnerShadow::blur_emu, defaulted)
                                  .field("dist_emu", &InnerShadow::dist_emu, defaulted)
                                  .field("dir_60k", &InnerShadow::dir_60k, defaulted)
                                  .field("color", &InnerShadow::color);
    return codec;
}

const serde::Codec& effect::serde_codec(const PresetShadow*) {
    static const auto codec = record<PresetShadow>("EffectSpec", "PresetShadow")
                                  .field("preset", &PresetShadow::preset, defaulted)
                                  .field("dist_emu", &PresetShadow::dist_emu, defaulted)
                                  .field("dir_60k", &PresetShadow::dir_60k, defaulted)
                                  .field("color", &PresetShadow::color);
    return codec;
}

const serde::Codec& effect::serde_codec(const Glow*) {
    static const auto codec = record<Glow>("EffectSpec", "Glow")
                                  .field("radius_emu", &Glow::radius_emu, defaulted)
                                  .field("color", &Glow::color);
    return codec;
}

const serde::Codec& effect::serde_codec(const SoftEdge*) {
    static const auto codec =
        record<SoftEdge>("EffectSpec", "SoftEdge").field("radius_emu", &SoftEdge::radius_emu, defaulted);
    return codec;
}

const serde::Codec& effect::serde_codec(const Blur*) {
    static const auto codec = record<Blur>("EffectSpec", "Blur")
                                  .field("radius_emu", &Blur::radius_emu, defaulted)
                                  .field("grow", &Blur::grow, defaulted);
    return codec;
}

const serde::Codec& effect::serde_codec(const Reflection*) {
    static const auto codec = record<Reflection>("EffectSpec", "Reflection")
                                  .field("blur_emu", &Reflection::blur_emu, defaulted)
                                  .field("dist_emu", &Reflection::dist_emu, defaulted)
                                  .field("dir_60k", &Reflection::dir_60k, defaulted)
                                  .field("start_alpha", &Reflection::start_alpha, defaulted)
                                  .field("end_alpha", &Reflection::end_alpha, defaulted);
    return codec;
}

const serde::Codec& effect::serde_codec(const Unsupported*) {
    static const auto codec = record<Unsupported>("EffectSpec", "Unsupported").field("name", &Unsupported::name);
    return codec;
}

const serde::Codec& effect_spec_codec() {
    static const auto codec = enum_of<EffectSpec>("EffectSpec", internally_tagged("kind"))
                                  .variant("outerShadow")
                                  .variant("innerShadow")
                                  .variant("presetShadow")
                                  .variant("glow")
                                  .variant("softEdge")
                                  .variant("blur")
                                  .variant("reflection")
                                  .variant("unsupported");
    return codec;
}

namespace {

class EffectListCodec final : public serde::ListCodec {
    using V = std::vector<EffectSpec>;

public:
    EffectListCodec() : ListCodec(&effect_spec_codec, sizeof(EffectSpec)) {}
    std::size_t size(const void* l) const override { return static_cast<const V*>(l)->size(); }
    const void* at(const void* l, std::size_t i) const override { return &(*static_cast<const V*>(l))[i]; }
    void* append(void* l) const override { return &static_cast<V*>(l)->emplace_back(); }
    void reserve(void* l, std::size_t n) const override { static_cast<V*>(l)->reserve(n); }
};

const serde::Codec& effect_list_codec() {
    static const EffectListCodec codec;
    return codec;
}

}  // namespace

// Read from the shape entry's set-aside keys, which are buffered: tags there may be indexes.
const serde::Codec& serde_codec(const ShapeBase*) {
    static const auto codec = record<ShapeBase>("ShapeBase")
                                  .field("xfrm", &ShapeBase::xfrm)
                                  .field("style", &ShapeBase::style)
                                  .field("preset", &ShapeBase::preset, defaulted)
                                  .field("effects", &ShapeBase::effects, &effect_list_codec, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const GroupBody*) {
    static const auto codec = record<GroupBody>("GroupBody")
                                  .field("ch_off_x_emu", &GroupBody::ch_off_x_emu, defaulted)
                                  .field("ch_off_y_emu", &GroupBody::ch_off_y_emu, defaulted)
                                  .field("ch_ext_cx_emu", &GroupBody::ch_ext_cx_emu, defaulted)
                                  .field("ch_ext_cy_emu", &GroupBody::ch_ext_cy_emu, defaulted)
                                  .field("children", &GroupBody::children, defaulted);
    return codec;
}

// The bodies are read as their keys come; every other key is set aside and read afterwards as
// the ShapeBase, so a body's error wins over an error of the frame or style.
const serde::Codec& serde_codec(const ShapeWithText*) {
    static const auto codec = record<ShapeWithText>("ShapeWithText")
                                  .field("base", &ShapeWithText::base, flatten)
                                  .field("text", &ShapeWithText::text)
                                  .field("cust_geom", &ShapeWithText::cust_geom)
                                  .field("table", &ShapeWithText::table)
                                  .field("group", &ShapeWithText::group)
                                  .field("sp3d_xml", &ShapeWithText::sp3d_xml)
                                  .no_array_form();
    return codec;
}

}  // namespace ondrel::render
