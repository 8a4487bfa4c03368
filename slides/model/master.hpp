#pragma once
// What a presentation takes from its first slide master and theme, the theme edits the front
// end asks the save path to apply, and a template to apply on save.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "slides/model/placeholder.hpp"
#include "slides/model/shape.hpp"

namespace ondrel::slides {

struct ColorSchemeEntry {
    std::string slot;
    std::string hex;

    bool operator==(const ColorSchemeEntry&) const = default;
};

struct ColorMapEntry {
    std::string slot;    // bg1, tx1, ...
    std::string target;  // the scheme slot it maps to

    bool operator==(const ColorMapEntry&) const = default;
};

struct LayoutMeta {
    std::string id;
    std::optional<std::string> layout_type;
    std::optional<std::string> background_xml;

    bool operator==(const LayoutMeta&) const = default;
};

struct SlideMasterInfo {
    std::vector<Placeholder> placeholders;
    std::vector<ColorSchemeEntry> color_scheme;
    std::optional<std::string> background_color;
    std::optional<std::uint32_t> body_default_size_hundredths;
    std::optional<std::uint32_t> title_default_size_hundredths;
    // Outline levels 1 to 9 (index 0 is level 1); empty when no level sets a size.
    std::vector<std::optional<std::uint32_t>> body_level_sizes_hundredths;
    std::vector<std::optional<std::uint32_t>> title_level_sizes_hundredths;
    std::optional<std::uint32_t> other_default_size_hundredths;
    std::vector<std::optional<std::uint32_t>> other_level_sizes_hundredths;
    std::vector<ColorMapEntry> color_map;
    std::optional<std::string> title_font_ref;  // a theme reference such as +mj-lt, or a name
    std::optional<std::string> body_font_ref;
    std::optional<std::string> other_font_ref;
    std::optional<std::string> theme_major_font;
    std::optional<std::string> theme_minor_font;
    std::optional<std::string> theme_name;
    std::optional<std::string> color_scheme_name;
    std::optional<std::string> theme_id;  // a built-in theme the presentation uses
    std::optional<std::uint32_t> theme_variant;
    std::optional<std::string> background_xml;
    std::vector<Shape> shapes;
    std::vector<LayoutMeta> layouts;

    bool operator==(const SlideMasterInfo&) const = default;
};

struct MasterThemeEdit {
    std::vector<std::pair<std::string, std::string>> colors;  // (scheme slot, colour)
    std::string major_font;
    std::string minor_font;
    std::optional<std::string> background_color;

    bool operator==(const MasterThemeEdit&) const = default;
};

struct TemplatePackage {
    std::map<std::string, std::string> parts;  // part name to part text
    std::map<std::string, std::string> media;  // entry whose bytes are taken to its new name
    std::optional<std::string> theme_id;
    std::optional<std::uint32_t> variant;

    bool operator==(const TemplatePackage&) const = default;
};

}  // namespace ondrel::slides
