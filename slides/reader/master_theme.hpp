#pragma once
// The colour context of a slide, layout or master: the theme's colour scheme reached through
// slide -> layout -> master -> theme, with the master's colour map. Each theme and each master's
// colour map is parsed once per read (PackageReadState). Never fails: what is missing gives fewer
// colours; only a theme the master names but the package lacks is logged, once per read.
#include <string_view>

#include "core/zip/archive.hpp"
#include "slides/reader/read_state.hpp"
#include "slides/reader/relationships.hpp"
#include "slides/theme/theme_colors.hpp"
#include "slides/theme/theme_parts.hpp"

namespace ondrel::slides {

// A part with its own theme relationship (a master) gets that theme with an empty colour map.
ThemeColors read_master_theme(const zip::Archive& archive, const RelationshipMap& part_rels, std::string_view part_name,
                              PackageReadState& state);

// The twelve mappings of the first clrMap element; empty before one is met or on an XML error.
ClrMap parse_clr_map(std::string_view xml_text);

}  // namespace ondrel::slides
