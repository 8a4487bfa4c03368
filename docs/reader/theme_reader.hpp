#pragma once
// A theme part (word/theme/theme1.xml) split without an XML tree into its colour scheme's twelve
// slots, its major and minor fonts, and the text around them kept as written.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::docs::reader {

struct ThemeSrgb {
    std::string value;
    bool operator==(const ThemeSrgb&) const = default;
};
struct ThemeRawColor {
    std::string xml;
    bool operator==(const ThemeRawColor&) const = default;
};
// One empty a:srgbClr gives its value; anything else is kept as the slot's inner XML.
using ThemeColorValue = std::variant<ThemeSrgb, ThemeRawColor>;

struct ThemeColorSlot {
    std::string slot;  // "dk1" ... "folHlink"
    ThemeColorValue color;
    bool operator==(const ThemeColorSlot&) const = default;
};

struct ThemeFontParts {
    std::string before_latin;
    std::string latin_tag;
    std::string after_latin;
    bool operator==(const ThemeFontParts&) const = default;
};

struct ThemeParts {
    std::string before_color_scheme;
    std::string color_scheme_name;
    std::vector<ThemeColorSlot> colors;
    std::string between_schemes;
    std::string font_scheme_name;
    ThemeFontParts major_font;
    ThemeFontParts minor_font;
    std::string after_font_scheme;
    bool operator==(const ThemeParts&) const = default;
};

// None when the colour scheme or the font scheme after it is missing or unterminated.
std::optional<ThemeParts> parse_theme(std::string_view xml);
ThemeFontParts theme_font_parts(std::string_view font_scheme, std::string_view name);
// The decoded typeface of the latin tag; empty without one.
std::string theme_font_typeface(const ThemeFontParts& font);
// [start, end) of the attribute's value when the name stands at the start of the tag text or
// after white space.
std::optional<std::pair<std::size_t, std::size_t>> theme_attr_span(std::string_view tag, std::string_view name);
std::optional<std::string> theme_val_attr(std::string_view tag);

}  // namespace ondrel::docs::reader
