#pragma once
// Colours of the styles part and the worksheets, brought to the one form the workbook model
// keeps: six upper-case hexadecimal digits "RRGGBB". A colour arrives as an `rgb` text (usually
// ARGB), a theme reference with an optional tint, an index into the legacy palette, or `auto`
// (never resolved: callers drop it). Theme and palette references are resolved after parsing,
// once the theme part's colour scheme is known.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

// Upper-cased; an eight-character result loses its first two characters (the alpha, dropped,
// not applied). No "#" is removed and nothing is trimmed.
std::string normalize_rgb(std::string_view text);

// The colours of the theme part's colour scheme in document order ("#" removed, upper case),
// one per slot that gives an sRGB or system colour; slots given otherwise contribute nothing,
// so later colours move forward. Stops at the end of the first scheme, at an XML fault (keeping
// what was read) or at the end of input.
std::vector<std::string> parse_theme_colors(std::string_view theme_xml);

// The legacy palette's colour for an index below 64; none above (the system foreground and
// background indexes have no colour of their own).
std::optional<std::string_view> indexed_color(std::uint32_t index);

// A theme reference (with its tint) or, without a theme, a palette index, resolved to "RRGGBB";
// none when it cannot be. Theme values 0 and 1, 2 and 3 name lt1, dk1, lt2, dk2: the list
// position is swapped within each pair. A tint lightens (positive) or darkens (negative) the
// HSL luminance.
std::optional<std::string> resolve_style_color(std::optional<std::uint32_t> theme, std::optional<double> tint,
                                               std::optional<std::uint32_t> indexed,
                                               const std::vector<std::string>& theme_colors);

}  // namespace ondrel::sheets::styles
