#pragma once
// The workbook's default font: the font of the cell style named Normal in xl/styles.xml, taken
// straight from the styles part so that it is known even when the full styles read fails.
#include "core/zip/archive.hpp"
#include "sheets/model/workbook.hpp"

#include <optional>
#include <string_view>

namespace ondrel::sheets::reader {

// None when the part is missing or unreadable, or the font names neither a family nor a finite
// positive size. The Normal style's name is compared trimmed and in any letter case; without one
// (or with a font index beyond the fonts) the first font counts.
std::optional<DefaultFont> read_default_font(std::string_view styles_xml);

}  // namespace ondrel::sheets::reader
