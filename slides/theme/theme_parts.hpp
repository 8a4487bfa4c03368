#pragma once
// What the master summary takes from a theme part and a colour map: the slot a mapped colour name
// lands on, the major and minor Latin typefaces, the names of the theme and its colour scheme, and
// which built-in theme of the suite (and variant) the theme was written from.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ondrel::slides {

using ClrMap = std::map<std::string, std::string, std::less<>>;

// dk1/lt1/dk2/lt2 unchanged; other names through the map; bg1/tx1/bg2/tx2 the map lacks become
// lt1/dk1/lt2/dk2; any other unmapped name unchanged.
std::string apply_clr_map(const ClrMap& map, std::string_view slot);

struct ThemeFonts {
    std::optional<std::string> major;
    std::optional<std::string> minor;

    bool operator==(const ThemeFonts&) const = default;
};
ThemeFonts read_theme_fonts(std::string_view theme_xml);

// The name="..." of the first start tag that begins with `tag_prefix` ("<a:theme ").
std::optional<std::string> start_tag_name_attr(std::string_view xml_text, std::string_view tag_prefix);

// (theme id, 0-based variant) of the built-in theme whose "Ondrel <name>" and
// "Ondrel <name> <variant>" equal the theme and colour-scheme names.
std::optional<std::pair<std::string, std::size_t>> match_builtin_theme(std::string_view theme_name,
                                                                       std::string_view color_scheme_name);

}  // namespace ondrel::slides
