#pragma once
// The fonts a WordprocessingML package embeds: word/fontTable.xml names, per font, up to four
// embedding elements (regular, bold, italic, bold italic), each pointing through a relationship of
// word/_rels/fontTable.xml.rels to a font part, usually obfuscated with the element's w:fontKey.
// The readers search the XML as text; nothing here fails: what cannot be read is left out.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::docs::fonts {

struct FontTableEmbed {
    std::string font_name;  // w:name of the enclosing w:font, entities as written
    std::string style;      // "regular", "bold", "italic" or "bolditalic"
    std::string r_id;
    std::optional<std::string> font_key;
    bool operator==(const FontTableEmbed&) const = default;
};

struct EmbeddedFontParts {
    std::vector<std::string> paths;           // package paths, each once, in order of first use
    std::vector<std::string> unresolved_ids;  // ids the relationships lack, each once
    bool operator==(const EmbeddedFontParts&) const = default;
};

enum class FontFormat : std::uint8_t { TrueType, OpenType, Other };

// The value of the first `name=` followed by a double quote or an apostrophe, up to the same quote.
std::optional<std::string> fonts_quoted_attr_value(std::string_view tag, std::string_view name);

std::vector<FontTableEmbed> parse_font_table(std::string_view font_table_xml);
std::map<std::string, std::string> font_table_relationships(std::string_view rels_xml);
EmbeddedFontParts embedded_font_part_paths(std::string_view font_table_xml, std::optional<std::string_view> rels_xml);

// The 32 hexadecimal digits of a key in written order (blanks, "-", "{" and "}" allowed between).
std::optional<std::array<std::uint8_t, 16>> parse_font_key(std::string_view key);
// The font restored, only when it then begins with a font signature.
std::optional<std::string> deobfuscate_embedded_font(std::string_view data, std::string_view key);
FontFormat font_format_from_extension(std::string_view extension);

// The package path a font-table relationship target names: a leading "/" from the package root,
// anything else below "word/".
std::string font_part_path(std::string_view target);

}  // namespace ondrel::docs::fonts
