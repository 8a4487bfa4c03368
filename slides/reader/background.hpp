#pragma once
// Backgrounds of layouts and masters as self-contained p:bg fragments, and the two text lookups
// the master summary needs: the n-th top-level element of a fragment and the level-1 Latin
// typeface of a master text style. A background that refers to a theme fill style is resolved
// into a direct one, so it no longer depends on the theme and can move into any package.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::slides {

// The part's p:bg: a direct background unchanged; a p:bgRef resolved against the theme's fill
// style lists with its colour in place of phClr. Nothing when it cannot be resolved.
std::optional<std::string> resolve_background_xml(std::string_view part, std::optional<std::string_view> theme);

// The text of the n-th (0-based) top-level element of a fragment.
std::optional<std::string> nth_top_level_element_xml(std::string_view xml_text, std::size_t n);

// The typeface of the first a:latin of lvl1pPr inside <p:{style_name}>, as written ("+mj-lt").
std::optional<std::string> master_style_level1_latin_typeface(std::string_view xml_text, std::string_view style_name);

}  // namespace ondrel::slides
