#pragma once
// The Design edits a user makes to a presentation's look (theme colours, theme fonts, the master's
// background colour) written into theme and slide-master texts. Text-level: everything the edit
// does not name stays as written.
//
//   apply_master_theme_edit(presentation, parts);   // the first ppt/theme/ and ppt/slideMasters/ part
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "slides/model/presentation.hpp"

namespace ondrel::slides::api {

// Each listed slot ("<a:accent1>" ... "</a:accent1>") holds `<a:srgbClr val="RRGGBB"/>`; a colour
// that is not six characters once its "#" is dropped and upper-cased is skipped.
std::string apply_theme_color_edit(std::string_view theme, const std::vector<std::pair<std::string, std::string>>& colors);
// The Latin typeface of the major and minor fonts; an empty name leaves its font alone.
std::string apply_theme_font_edit(std::string_view theme, std::string_view major_font, std::string_view minor_font);
// The master's background as a solid colour of six hexadecimal digits ("#" allowed); any other
// colour leaves the text unchanged.
std::string apply_master_background_edit(std::string_view master, std::string_view color);

// The smallest name (byte order) with the prefix that ends in ".xml".
std::optional<std::string> first_part_with_prefix(const std::map<std::string, std::string>& parts,
                                                  std::string_view prefix);
// The presentation's pending Design edit written into the first theme and the first slide master
// of the parts; entries that are missing or not UTF-8 are left alone.
void apply_master_theme_edit(const Presentation& presentation, std::map<std::string, std::string>& parts);

}  // namespace ondrel::slides::api
