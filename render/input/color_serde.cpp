// Colours always sit inside a tagged union (a fill, an effect), so they are read from a buffered
// copy and a tag may be given by its index as well as by its name. The theme is read straight from
// the request: its colour map takes slot names only.
#include "render/input/color_serde.hpp"

#include <array>
#include <string_view>

#include "serde/dsl.hpp"

namespace ondrel::render {

using namespace serde::dsl;

namespace {

constexpr std::array<std::string_view, 16> scheme_slot_names = {
    "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4",
    "accent5", "accent6", "hlink", "folHlink", "tx1", "bg1", "tx2", "bg2",
};

constexpr std::array<std::string_view, 14> color_mod_names = {
    "alpha", "alphaMod", "alphaOff", "lumMod", "lumOff", "tint", "shade",
    "satMod", "satOff", "hueMod", "hueOff", "gray", "comp", "inv",
};

// The first kind whose modifier takes no value; the kinds from here on read "val" as unit.
constexpr std::size_t first_unit_mod = static_cast<std::size_t>(ColorModKind::Gray);

// ColorMod is a kind and a value rather than a std::variant: the adjacently tagged form maps the
// tag to `kind` and the content to `value`, which the kinds without a value leave at 0.
class ColorModCodec final : public serde::EnumCodec {
public:
    ColorModCodec() {
        repr = serde::EnumRepr::Adjacent;
        tag = "kind";
        content_key = "val";
        internal::name_enum(*this, "ColorMod");
        for (std::size_t i = 0; i < color_mod_names.size(); ++i) {
            internal::add_variant(*this, color_mod_names[i], {}, i >= first_unit_mod, &serde::codec_of<double>);
        }
    }
    std::size_t index(const void* v) const override {
        return static_cast<std::size_t>(static_cast<const ColorMod*>(v)->kind);
    }
    const void* content(const void* v) const override { return &static_cast<const ColorMod*>(v)->value; }
    void* emplace(void* v, std::size_t i) const override {
        auto* mod = static_cast<ColorMod*>(v);
        *mod = ColorMod{static_cast<ColorModKind>(i), 0.0};
        return &mod->value;
    }
};

}  // namespace

const serde::Codec& color_base::serde_codec(const color_base::Srgb*) {
    static const auto codec = record<color_base::Srgb>("ColorBase", "Srgb")
                                  .field("r", &color_base::Srgb::r)
                                  .field("g", &color_base::Srgb::g)
                                  .field("b", &color_base::Srgb::b);
    return codec;
}
const serde::Codec& color_base::serde_codec(const color_base::Scheme*) {
    static const auto codec =
        record<color_base::Scheme>("ColorBase", "Scheme").field("slot", &color_base::Scheme::slot, &scheme_slot_codec);
    return codec;
}
const serde::Codec& color_base::serde_codec(const color_base::Preset*) {
    static const auto codec = record<color_base::Preset>("ColorBase", "Preset").field("name", &color_base::Preset::name);
    return codec;
}
const serde::Codec& color_base::serde_codec(const color_base::System*) {
    static const auto codec = record<color_base::System>("ColorBase", "System")
                                  .field("name", &color_base::System::name)
                                  .field("last", &color_base::System::last, defaulted);
    return codec;
}

const serde::Codec& scheme_slot_codec() {
    static const auto codec = unit_enum<SchemeSlot>("SchemeSlot", scheme_slot_names);
    return codec;
}

const serde::Codec& color_base_codec() {
    static const auto codec = enum_of<ColorBase>("ColorBase", internally_tagged("base"))
                                  .variant("srgb")
                                  .variant("scheme")
                                  .variant("preset")
                                  .variant("system");
    return codec;
}

// A colour triple is only ever an array of three channels.
const serde::Codec& serde_codec(const SrgbTriple*) {
    static const auto codec = record<SrgbTriple>("SrgbTriple")
                                  .field("r", &SrgbTriple::r)
                                  .field("g", &SrgbTriple::g)
                                  .field("b", &SrgbTriple::b)
                                  .tuple_struct();
    return codec;
}

const serde::Codec& serde_codec(const ColorMod*) {
    static const ColorModCodec codec;
    return codec;
}

const serde::Codec& serde_codec(const ColorSpec*) {
    static const auto codec = record<ColorSpec>("ColorSpec")
                                  .field("base", &ColorSpec::base, &color_base_codec)
                                  .field("mods", &ColorSpec::mods, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const ClrMap*) {
    static const auto codec = record<ClrMap>("ClrMap")
                                  .field("tx1", &ClrMap::tx1, &scheme_slot_codec, defaulted)
                                  .field("bg1", &ClrMap::bg1, &scheme_slot_codec, defaulted)
                                  .field("tx2", &ClrMap::tx2, &scheme_slot_codec, defaulted)
                                  .field("bg2", &ClrMap::bg2, &scheme_slot_codec, defaulted)
                                  .field("accent1", &ClrMap::accent1, &scheme_slot_codec, defaulted)
                                  .field("accent2", &ClrMap::accent2, &scheme_slot_codec, defaulted)
                                  .field("accent3", &ClrMap::accent3, &scheme_slot_codec, defaulted)
                                  .field("accent4", &ClrMap::accent4, &scheme_slot_codec, defaulted)
                                  .field("accent5", &ClrMap::accent5, &scheme_slot_codec, defaulted)
                                  .field("accent6", &ClrMap::accent6, &scheme_slot_codec, defaulted)
                                  .field("hlink", &ClrMap::hlink, &scheme_slot_codec, defaulted)
                                  .field("fol_hlink", &ClrMap::fol_hlink, &scheme_slot_codec,
                                         defaulted | alias("folHlink"));
    return codec;
}

const serde::Codec& serde_codec(const Theme*) {
    static const auto codec = record<Theme>("Theme")
                                  .field("dk1", &Theme::dk1)
                                  .field("lt1", &Theme::lt1)
                                  .field("dk2", &Theme::dk2)
                                  .field("lt2", &Theme::lt2)
                                  .field("accent1", &Theme::accent1)
                                  .field("accent2", &Theme::accent2)
                                  .field("accent3", &Theme::accent3)
                                  .field("accent4", &Theme::accent4)
                                  .field("accent5", &Theme::accent5)
                                  .field("accent6", &Theme::accent6)
                                  .field("hlink", &Theme::hlink)
                                  .field("fol_hlink", &Theme::fol_hlink)
                                  .field("clr_map", &Theme::clr_map, defaulted);
    return codec;
}

}  // namespace ondrel::render
