#pragma once
// The font families installed on the system, as the font pickers list them: read once per process
// (fonts installed later are not seen), blank names dropped, duplicates that differ only in letter
// case folded into the first one listed, sorted by the lower-cased name.
#include <string>
#include <vector>

namespace ondrel::app {

// Drops names that are blank after trimming Unicode white space (kept names are not trimmed),
// keeps the first of the names equal when lower-cased, sorts by the lower-cased UTF-8 bytes.
std::vector<std::string> tidy_family_names(const std::vector<std::string>& names);

// The first family name of every installed font, in fontconfig's order; empty when fontconfig
// cannot be read.
std::vector<std::string> read_installed_family_names();

// The tidied list, built on the first call and kept for the life of the process.
const std::vector<std::string>& system_font_families();

}  // namespace ondrel::app
