#pragma once
// The colour context of a part being read: the theme's colour slots and the master's colour
// map. Scheme colours of shapes and runs resolve through it; an empty context resolves nothing,
// which the readers take as "no colour" rather than an error.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::slides {

struct ThemeColors {
    std::map<std::string, std::string, std::less<>> scheme;   // slot (dk1, accent1, ...) to RGB hex
    std::map<std::string, std::string, std::less<>> clr_map;  // mapped name (bg1, tx1, ...) to slot

    bool operator==(const ThemeColors&) const = default;
};

// The RGB hex of a scheme colour name: mapped through clr_map, bg1/tx1/bg2/tx2 falling back to
// lt1/dk1/lt2/dk2, then looked up in the theme.
std::optional<std::string> resolve_scheme_color(const ThemeColors& colors, std::string_view name);

// The colour with its HSL lightness set to L * mod/100000 + off/100000, clamped to 0..1; six
// uppercase hex digits. Nothing when the text (leading "#" removed) is not six hex digits.
std::optional<std::string> apply_luminance(std::string_view color, std::optional<std::int64_t> lum_mod,
                                           std::optional<std::int64_t> lum_off);

// The colour slots of a theme part's a:clrScheme (srgbClr val, or sysClr lastClr); clr_map empty.
// Never fails: a theme without a usable scheme gives an empty one.
ThemeColors parse_color_scheme(std::string_view theme_xml);

}  // namespace ondrel::slides
