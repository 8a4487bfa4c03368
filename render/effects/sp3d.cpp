#include "render/effects/sp3d.hpp"

#include <array>
#include <charconv>

#include "core/text/utf8.hpp"
#include "render/effects/color.hpp"
#include "render/text/utf8_walk.hpp"

namespace ondrel::render {
namespace {

constexpr std::array<std::string_view, 16> slot_names = {
    "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4",
    "accent5", "accent6", "hlink", "folHlink", "tx1", "bg1", "tx2", "bg2",
};

bool white_space_at(std::string_view text, std::size_t at) {
    return text::is_white_space(decode_utf8_at(text, at).value);
}

// The code point that ends just before `at`.
bool white_space_before(std::string_view text, std::size_t at) {
    std::size_t start = at - 1;
    while (start > 0 && at - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return white_space_at(text, start);
}

// An optional sign, then ASCII digits only, within the signed 64-bit range.
std::optional<std::int64_t> read_integer(std::string_view value) {
    std::string_view number = value;
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    const std::string_view digits = !number.empty() && number.front() == '-' && number.data() == value.data()
                                        ? number.substr(1)
                                        : number;
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t out = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), out);
    if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    return out;
}

std::optional<std::int64_t> integer_attr(std::string_view tag, std::string_view name) {
    const auto value = tag_attr_value(tag, name);
    return value ? read_integer(*value) : std::nullopt;
}

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::uint8_t hex_byte(std::string_view two) {
    std::uint8_t out = 0;
    std::from_chars(two.data(), two.data() + 2, out, 16);
    return out;
}

std::string_view tag_text(std::string_view text, const TagSpan& span) {
    return text.substr(span.begin, span.end - span.begin);
}

}  // namespace

std::optional<TagSpan> find_a_element(std::string_view text, std::string_view local_name) {
    const std::string pattern = "<a:" + std::string(local_name);
    for (std::size_t from = 0;;) {
        const std::size_t s = text.find(pattern, from);
        if (s == std::string_view::npos) return std::nullopt;
        const std::size_t q = s + pattern.size();
        if (q >= text.size()) return std::nullopt;
        if (text[q] == '/' || text[q] == '>' || white_space_at(text, q)) {
            const std::size_t close = text.find('>', q);
            return TagSpan{s, close == std::string_view::npos ? text.size() : close + 1};
        }
        from = q;
    }
}

std::optional<std::string_view> tag_attr_value(std::string_view tag, std::string_view name) {
    const std::string pattern = std::string(name) + "=\"";
    for (std::size_t from = 0;;) {
        const std::size_t s = tag.find(pattern, from);
        if (s == std::string_view::npos) return std::nullopt;
        const std::size_t value_start = s + pattern.size();
        if (s != 0 && !white_space_before(tag, s)) {
            from = value_start;
            continue;
        }
        const std::size_t quote = tag.find('"', value_start);
        if (quote == std::string_view::npos) return std::nullopt;
        return tag.substr(value_start, quote - value_start);
    }
}

std::optional<Bevel> read_bevel(std::string_view text, std::string_view local_name) {
    const auto span = find_a_element(text, local_name);
    if (!span) return std::nullopt;
    const std::string_view tag = tag_text(text, *span);
    Bevel bevel;
    bevel.w = integer_attr(tag, "w").value_or(0);
    bevel.h = integer_attr(tag, "h").value_or(0);
    if (const auto prst = tag_attr_value(tag, "prst")) bevel.prst = std::string(*prst);
    return bevel;
}

std::optional<ColorSpec> read_color_element(std::string_view text, std::string_view local_name) {
    const auto span = find_a_element(text, local_name);
    if (!span) return std::nullopt;
    const std::string_view tag = tag_text(text, *span);
    if (tag.ends_with("/>")) return std::nullopt;
    const std::string closing = "</a:" + std::string(local_name) + ">";
    const std::size_t close = text.find(closing, span->end);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view content = text.substr(span->end, close - span->end);

    if (const auto srgb = find_a_element(content, "srgbClr")) {
        const auto val = tag_attr_value(tag_text(content, *srgb), "val");
        if (!val || val->size() != 6) return std::nullopt;
        for (char c : *val) {
            if (!hex_digit(c)) return std::nullopt;
        }
        return ColorSpec{color_base::Srgb{hex_byte(val->substr(0, 2)), hex_byte(val->substr(2, 2)),
                                          hex_byte(val->substr(4, 2))},
                         {}};
    }
    if (const auto scheme = find_a_element(content, "schemeClr")) {
        const auto val = tag_attr_value(tag_text(content, *scheme), "val");
        if (!val) return std::nullopt;
        for (std::size_t i = 0; i < slot_names.size(); ++i) {
            if (*val == slot_names[i]) return ColorSpec{color_base::Scheme{static_cast<SchemeSlot>(i)}, {}};
        }
    }
    return std::nullopt;
}

Sp3dProps parse_sp3d(std::string_view xml) {
    Sp3dProps props;
    const auto sp3d = find_a_element(xml, "sp3d");
    if (!sp3d) return props;
    props.bevel_t = read_bevel(xml, "bevelT");
    props.bevel_b = read_bevel(xml, "bevelB");
    props.contour_clr = read_color_element(xml, "contourClr");
    props.extrusion_clr = read_color_element(xml, "extrusionClr");
    const std::string_view tag = tag_text(xml, *sp3d);
    props.contour_w = integer_attr(tag, "contourW");
    props.extrusion_h = integer_attr(tag, "extrusionH").value_or(0);
    if (const auto material = tag_attr_value(tag, "prstMaterial")) props.prst_material = std::string(*material);
    return props;
}

Paint bevel_overlay_paint() {
    paint::Gradient g;
    g.stops = {{0, {255, 255, 255, 89}}, {0.5, {255, 255, 255, 0}}, {1, {0, 0, 0, 64}}};
    g.angle_deg = 45;
    g.focus_x = 0.5;
    g.focus_y = 0.5;
    g.radius = 0.5;
    g.radial = false;
    g.radius_from_larger_side = false;
    return g;
}

std::optional<Stroke> contour_stroke(const Sp3dProps& props, const Theme& theme, double emu_per_px) {
    if (!props.contour_clr) return std::nullopt;
    const std::int64_t width = props.contour_w ? std::max<std::int64_t>(*props.contour_w, 0) : 12700;
    return Stroke{paint::Solid{resolve_color(*props.contour_clr, theme)}, static_cast<double>(width) / emu_per_px};
}

}  // namespace ondrel::render
