#pragma once
// The fonts the library writes carry a name, size, colour, family and scheme even where the cell
// format leaves them open. This pass takes out of every written font but the first the elements
// that hold the library's default value of a property no model format with that font sets, so
// the saved fonts say no more than the model. No font is added or removed: every index stays.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::writer {
class PackageEntries;
}

namespace ondrel::sheets::xml_postprocess {

// The identity of a font, built alike from a model format and from a written <font> element.
struct FontKey {
    std::string color = "T1";
    std::string name = "Calibri";
    std::string size = "11";
    std::string family = "2";
    std::string scheme = "minor";
    std::optional<std::string> underline;
    std::optional<std::string> vert_align;
    std::optional<std::uint8_t> charset;
    bool bold = false, italic = false, strike = false;
    auto operator<=>(const FontKey&) const = default;
};

struct FontSetFlags {
    bool name_set = false, size_set = false, color_set = false, family_set = false, scheme_set = false;
};

using FontMap = std::map<FontKey, FontSetFlags>;

// "theme:N" → "TN"; hexadecimal colours without "#" and alpha, upper-cased.
std::string font_color_key(std::string_view colour);
void add_font_key(FontMap& map, const CellFormat& format);
FontKey written_font_key(std::string_view font);
// The value of the first `<name val="...">`; none without it or its closing quote.
std::optional<std::string_view> element_val_attr(std::string_view fragment, std::string_view name);
// The fragment without its first `<name ...>` tag.
std::string remove_first_tag(std::string_view fragment, std::string_view name);

// The styles text with its fonts trimmed to what the map's formats set.
std::string trim_written_fonts(std::string_view styles, const FontMap& map);

std::expected<void, PostProcessError> inject_fonts(writer::PackageEntries& entries, const Workbook& workbook);

}  // namespace ondrel::sheets::xml_postprocess
