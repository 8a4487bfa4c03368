#include "render/effects/image_effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <cstdio>
#include <optional>

#include "render/effects/effect_list_syntax.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"
#include "serde/sink.hpp"
#include "serde/source.hpp"

namespace ondrel::render {
namespace {

using namespace serde::dsl;

// Lists nest at most this deep (the list itself is the first level), members that are ignored
// included.
constexpr std::size_t max_effect_nesting = 127;

// Three bytes written as a JSON array of exactly three integers from 0 to 255.
class ColorTripleCodec final : public serde::CustomCodec {
public:
    bool read(serde::Source& source, void* out) const override {
        static constexpr std::string_view expecting = "an array of length 3";
        auto& triple = *static_cast<ColorTriple*>(out);
        std::size_t known = 0;
        if (!source.open_seq(expecting, serde::Source::SeqUse::Tuple, known)) return false;
        for (std::size_t i = 0; i < triple.size(); ++i) {
            bool has = false;
            if (!source.next_element(has)) return false;
            if (!has) return source.fail("invalid length " + std::to_string(i) + ", expected " + std::string(expecting));
            std::uint64_t value = 0;
            if (!source.read_uint(value, 255, "u8")) return false;
            triple[i] = static_cast<std::uint8_t>(value);
        }
        return source.close_fixed_seq(triple.size());
    }
    void write(serde::Sink& sink, const void* value) const override {
        const auto& triple = *static_cast<const ColorTriple*>(value);
        sink.begin_seq(triple.size());
        for (std::uint8_t c : triple) sink.write_u64(c);
        sink.end_seq();
    }
};

const serde::Codec& color_triple_codec() {
    static const ColorTripleCodec codec;
    return codec;
}

double unit_clamp(double v) { return std::clamp(v, 0.0, 1.0); }

// Below 2^-52, the limit under which the hue formula takes two channels as equal.
bool near_zero(double v) { return std::abs(v) < std::numeric_limits<double>::epsilon(); }

struct Pixel {
    double r, g, b, a;
};

void apply_hsl(Pixel& p, const image_effect::Hsl& e) {
    const double mx = std::max({p.r, p.g, p.b}), mn = std::min({p.r, p.g, p.b});
    const double light = (mx + mn) * 0.5, d = mx - mn;
    double hue = 0, sat = 0;
    if (!near_zero(d)) {
        if (near_zero(mx - p.r)) {
            hue = (p.g - p.b) / d + (p.g < p.b ? 6 : 0);
        } else if (near_zero(mx - p.g)) {
            hue = (p.b - p.r) / d + 2;
        } else {
            hue = (p.r - p.g) / d + 4;
        }
        hue *= 60;
        sat = light > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    }
    double h = std::fmod(hue + e.hue, 360);
    const double s = unit_clamp(sat + e.sat), l = unit_clamp(light + e.lum);
    if (s <= 0) {
        p.r = p.g = p.b = l;
        return;
    }
    const double q = l < 0.5 ? (s + 1) * l : (l + s) - l * s;
    const double pp = 2 * l - q;
    if (h < 0) h += 360;
    const double t = h / 360;
    const auto channel = [&](double x) {
        double u = std::fmod(x, 1.0);
        if (u < 0) u += 1;
        if (u < 1.0 / 6) return pp + (q - pp) * 6 * u;
        if (u < 0.5) return q;
        if (u < 2.0 / 3) return pp + (2.0 / 3 - u) * (q - pp) * 6;
        return pp;
    };
    p.r = channel(t + 1.0 / 3);
    p.g = channel(t);
    p.b = channel(t - 1.0 / 3);
}

// ITU-R BT.601 luma, summed in this order.
double luma(const Pixel& p) { return (0.587 * p.g + 0.299 * p.r) + 0.114 * p.b; }

void apply(Pixel& p, const image_effect::Grayscale&) { p.r = p.g = p.b = luma(p); }

void apply(Pixel& p, const image_effect::BiLevel& e) { p.r = p.g = p.b = luma(p) >= e.thresh ? 1.0 : 0.0; }

void apply(Pixel& p, const image_effect::Duotone& e) {
    const double y = luma(p);
    const auto mix = [y](std::uint8_t dark, std::uint8_t light) {
        return (dark + (static_cast<double>(light) - dark) * y) / 255;
    };
    p.r = mix(e.dark[0], e.light[0]);
    p.g = mix(e.dark[1], e.light[1]);
    p.b = mix(e.dark[2], e.light[2]);
}

void apply(Pixel& p, const image_effect::Lum& e) {
    const double bright = std::clamp(e.bright, -1.0, 1.0), contrast = std::clamp(e.contrast, -1.0, 1.0);
    const double k = contrast >= 0 ? 1 / std::max(1 - contrast, 0.01) : 1 + contrast;
    p.r = unit_clamp((p.r - 0.5) * k + 0.5 + bright);
    p.g = unit_clamp((p.g - 0.5) * k + 0.5 + bright);
    p.b = unit_clamp((p.b - 0.5) * k + 0.5 + bright);
}

void apply(Pixel& p, const image_effect::Hsl& e) { apply_hsl(p, e); }

// The only effect that changes alpha.
void apply(Pixel& p, const image_effect::ClrChange& e) {
    const bool matches = std::abs(255 * p.r - e.from[0]) <= 1.5 && std::abs(255 * p.g - e.from[1]) <= 1.5 &&
                         std::abs(255 * p.b - e.from[2]) <= 1.5;
    if (!matches) return;
    p.r = e.to[0] / 255.0;
    p.g = e.to[1] / 255.0;
    p.b = e.to[2] / 255.0;
    p.a *= unit_clamp(e.to_alpha);
}

// Clamped to 0-1, scaled to 255 and rounded half away from zero; NaN (an infinite hue, say) is 0.
// Written without branches on the value: the pass spends most of its time here.
std::uint8_t channel_byte(double v) {
    const double clamped = v > 0 ? (v < 1 ? v : 1.0) : 0.0;
    const double scaled = clamped * 255;
    const auto whole = static_cast<int>(scaled);
    return static_cast<std::uint8_t>(whole + (scaled - whole >= 0.5 ? 1 : 0));
}

// The 0-1 value of every byte, as the division gives it.
const std::array<double, 256>& unit_values() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = i / 255.0;
        return t;
    }();
    return table;
}

// One sweep over the whole pixels; `step` changes one pixel on the 0-1 scale. A byte converted to
// that scale and back is the same byte, so alpha is written back only by steps that may change it.
template <bool writes_alpha, class Step>
void sweep(std::span<std::uint8_t> rgba, Step step) {
    const std::array<double, 256>& unit = unit_values();
    std::uint8_t* px = rgba.data();
    for (std::size_t n = rgba.size() / 4; n > 0; --n, px += 4) {
        Pixel p{unit[px[0]], unit[px[1]], unit[px[2]], unit[px[3]]};
        step(p);
        px[0] = channel_byte(p.r);
        px[1] = channel_byte(p.g);
        px[2] = channel_byte(p.b);
        if constexpr (writes_alpha) px[3] = channel_byte(p.a);
    }
}

// The typed reader's message split from its " at line L column C" suffix.
struct PlacedMessage {
    std::string message;
    TextPosition at;
};

std::optional<PlacedMessage> typed_fault(const std::string& message) {
    const std::size_t suffix = message.rfind(" at line ");
    if (suffix == std::string::npos) return std::nullopt;
    TextPosition at;
    if (std::sscanf(message.c_str() + suffix, " at line %zu column %zu", &at.line, &at.column) != 2) return std::nullopt;
    std::string text = message.substr(0, suffix);
    // A JSON null is a unit value in this reader's words.
    static constexpr std::string_view null_found = "invalid type: null,";
    if (text.starts_with(null_found)) text.replace(0, null_found.size(), "invalid type: unit value,");
    return PlacedMessage{std::move(text), at};
}

std::string with_position(const std::string& message, TextPosition at) {
    return message + " at line " + std::to_string(at.line) + " column " + std::to_string(at.column);
}

}  // namespace

namespace image_effect {
const serde::Codec& serde_codec(const BiLevel*) {
    static const auto codec = record<BiLevel>("ImageEffect", "BiLevel").field("thresh", &BiLevel::thresh);
    return codec;
}
const serde::Codec& serde_codec(const Duotone*) {
    static const auto codec = record<Duotone>("ImageEffect", "Duotone")
                                  .field("dark", &Duotone::dark, &color_triple_codec)
                                  .field("light", &Duotone::light, &color_triple_codec);
    return codec;
}
const serde::Codec& serde_codec(const Lum*) {
    static const auto codec = record<Lum>("ImageEffect", "Lum")
                                  .field("bright", &Lum::bright, defaulted)
                                  .field("contrast", &Lum::contrast, defaulted);
    return codec;
}
const serde::Codec& serde_codec(const Hsl*) {
    static const auto codec = record<Hsl>("ImageEffect", "Hsl")
                                  .field("hue", &Hsl::hue, defaulted)
                                  .field("sat", &Hsl::sat, defaulted)
                                  .field("lum", &Hsl::lum, defaulted);
    return codec;
}
const serde::Codec& serde_codec(const ClrChange*) {
    static const auto codec = record<ClrChange>("ImageEffect", "ClrChange")
                                  .field("from", &ClrChange::from, &color_triple_codec)
                                  .field("to", &ClrChange::to, &color_triple_codec)
                                  .field("to_alpha", &ClrChange::to_alpha);
    return codec;
}
}  // namespace image_effect

const serde::Codec& serde_codec(const ImageEffect*) {
    static const auto codec = enum_of<ImageEffect>("ImageEffect", internally_tagged("kind"))
                                  .variant("grayscale")
                                  .variant("bi_level")
                                  .variant("duotone")
                                  .variant("lum")
                                  .variant("hsl")
                                  .variant("clr_change");
    return codec;
}

std::expected<void, std::string> apply_image_effects_json(std::span<std::uint8_t> rgba, std::string_view effects_json) {
    // The syntax pass words syntax faults and the nesting limit; the typed reading words wrong
    // kinds, fields and values. Whichever fault stands first in the text is reported, as one
    // streaming reader would.
    const std::optional<SyntaxFault> syntax = find_json_syntax_fault(effects_json, max_effect_nesting);
    std::vector<ImageEffect> effects;
    const auto read = serde::from_json_text<std::vector<ImageEffect>>(effects_json);
    if (read) effects = std::move(*read);
    const std::optional<PlacedMessage> typed = read ? std::nullopt : typed_fault(read.error().message());
    if (typed && (!syntax || typed->at < syntax->at)) return std::unexpected(with_position(typed->message, typed->at));
    if (syntax) return std::unexpected(with_position(syntax->message, syntax->at));
    if (!read) return std::unexpected(read.error().message());
    apply_effects_to_pixels(rgba, effects);
    return {};
}

void apply_effects_to_pixels(std::span<std::uint8_t> rgba, std::span<const ImageEffect> effects) {
    if (effects.empty()) return;
    // The usual list holds one effect: its pass is compiled for that effect alone.
    if (effects.size() == 1) {
        std::visit(
            [&](const auto& effect) {
                constexpr bool alpha = std::is_same_v<std::decay_t<decltype(effect)>, image_effect::ClrChange>;
                // A copy: the pixel bytes may alias anything, and a referenced effect would be
                // read again (and its constants worked out again) for every pixel.
                sweep<alpha>(rgba, [effect](Pixel& p) { apply(p, effect); });
            },
            effects[0]);
        return;
    }
    sweep<true>(rgba, [effects](Pixel& p) {
        for (const ImageEffect& effect : effects) std::visit([&p](const auto& e) { apply(p, e); }, effect);
    });
}

}  // namespace ondrel::render
