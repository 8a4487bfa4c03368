#include "sheets/styles/color.hpp"

#include "core/xml/reader.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/styles/theme_color.hpp"

#include <array>
#include <cmath>

namespace ondrel::sheets::styles {
namespace {

constexpr std::array<std::string_view, 64> kIndexedPalette{
    "000000", "FFFFFF", "FF0000", "00FF00", "0000FF", "FFFF00", "FF00FF", "00FFFF",  //
    "000000", "FFFFFF", "FF0000", "00FF00", "0000FF", "FFFF00", "FF00FF", "00FFFF",  //
    "800000", "008000", "000080", "808000", "800080", "008080", "C0C0C0", "808080",  //
    "9999FF", "993366", "FFFFCC", "CCFFFF", "660066", "FF8080", "0066CC", "CCCCFF",  //
    "000080", "FF00FF", "FFFF00", "00FFFF", "800080", "800000", "008080", "0000FF",  //
    "00CCFF", "CCFFFF", "CCFFCC", "FFFF99", "99CCFF", "FF99CC", "CC99FF", "FFCC99",  //
    "3366FF", "33CCCC", "99CC00", "FFCC00", "FF9900", "FF6600", "666699", "969696",  //
    "003366", "339966", "003300", "333300", "993300", "993366", "333399", "333333",
};

// The file's theme value selects this position of the scheme list (lt1 and dk1, lt2 and dk2
// come swapped in the file's numbering).
constexpr std::array<std::uint32_t, 12> kThemePosition{1, 0, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11};

bool is_slot(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kSlots{
        "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
        "hlink", "folHlink"};
    for (const auto s : kSlots) {
        if (s == name) return true;
    }
    return false;
}

std::optional<std::string> scheme_color_value(const xml::Event& ev, std::string_view attr) {
    auto v = detail::attr_text(ev, attr);
    if (!v) return std::nullopt;
    std::string_view t = *v;
    while (t.starts_with('#')) t.remove_prefix(1);
    return detail::upper_full(t);
}

}  // namespace

std::string normalize_rgb(std::string_view text) {
    std::string upper = detail::upper_full(text);
    if (detail::is_ascii(upper)) {
        if (upper.size() == 8) upper.erase(0, 2);
        return upper;
    }
    // Counted in characters, not bytes.
    std::size_t count = 0;
    std::size_t third = 0;  // byte offset of the third character
    for (std::size_t pos = 0; pos < upper.size(); ++count) {
        if (count == 2) third = pos;
        detail::next_code_point(upper, pos);
    }
    if (count == 8) upper.erase(0, third);
    return upper;
}

std::vector<std::string> parse_theme_colors(std::string_view theme_xml) {
    std::vector<std::string> colors;
    xml::Reader reader(theme_xml, xml::ReaderOptions{.validate_utf8 = false});
    bool in_scheme = false;
    bool slot_open = false;
    for (;;) {
        auto ev = reader.next();
        if (!ev || ev->kind == xml::EventKind::EndOfInput) break;
        const std::string_view name = ev->local_name();
        if (ev->kind == xml::EventKind::EndTag) {
            if (name == "clrScheme" && in_scheme) break;
            continue;
        }
        if (ev->kind != xml::EventKind::StartTag && ev->kind != xml::EventKind::EmptyTag) continue;
        if (!in_scheme) {
            in_scheme = name == "clrScheme";
            continue;
        }
        if (is_slot(name)) {
            slot_open = true;
            continue;
        }
        if (slot_open && (name == "srgbClr" || name == "sysClr")) {
            auto color = scheme_color_value(*ev, "lastClr");
            if (!color) color = scheme_color_value(*ev, "val");
            if (color) {
                colors.push_back(std::move(*color));
                slot_open = false;
            }
        }
    }
    return colors;
}

std::optional<std::string_view> indexed_color(std::uint32_t index) {
    if (index >= kIndexedPalette.size()) return std::nullopt;
    return kIndexedPalette[index];
}

std::optional<std::string> resolve_style_color(std::optional<std::uint32_t> theme, std::optional<double> tint,
                                               std::optional<std::uint32_t> indexed,
                                               const std::vector<std::string>& theme_colors) {
    if (theme) {
        if (*theme >= kThemePosition.size()) return std::nullopt;
        const std::uint32_t p = kThemePosition[*theme];
        if (p >= theme_colors.size() || theme_colors[p].empty()) return std::nullopt;
        const double t = tint.value_or(0.0);
        std::array<ColorMod, 2> mods{};
        std::size_t n = 0;
        if (t > 0) {
            mods = {ColorMod{ColorMod::Kind::lum_mod, 1.0 - t}, ColorMod{ColorMod::Kind::lum_off, t}};
            n = 2;
        } else if (t < 0) {
            mods[0] = ColorMod{ColorMod::Kind::lum_mod, 1.0 + t};
            n = 1;
        }
        // Only the slot asked for matters; the rest of the theme stays black, as
        // theme_from_colors would leave a colour it cannot parse.
        Theme theme;
        theme.slots[p] = parse_hex_rgb(theme_colors[p]).value_or(Rgb{});
        const Rgb rgb = resolve_color(static_cast<SchemeSlot>(p), std::span(mods.data(), n), theme);
        return rgb_hex(rgb);
    }
    if (indexed) {
        if (auto c = indexed_color(*indexed)) return std::string(*c);
    }
    return std::nullopt;
}

}  // namespace ondrel::sheets::styles
