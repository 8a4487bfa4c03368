#pragma once
// Fonts embedded in a saved package: the faces the document's text uses are looked up among the
// installed fonts, optionally reduced to the characters used, obfuscated with a key of their own
// and stored under word/fonts/, each named by its w:font entry of the font table. A face whose
// licence forbids embedding is left out and reported; one that cannot be found or subset never
// fails the save. The settings flags w:embedTrueTypeFonts and w:saveSubsetFonts follow the option.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::font_embed {

// 0 regular, 1 bold, 2 italic, 3 bold italic (bit 0 bold, bit 1 italic).
using FontStyle = std::uint8_t;
using UsedFontMap = std::map<std::pair<std::string, FontStyle>, std::set<char32_t>>;
using FontBytesProvider = std::function<std::optional<std::string>(std::string_view family, bool bold, bool italic)>;

struct FontEmbedResult {
    std::string package;
    std::vector<std::string> embedded;          // face labels: "Calibri (bold)"
    std::vector<std::string> already_embedded;  // face labels
    std::vector<std::string> license_blocked;   // family names, once each
    std::vector<std::string> not_found;         // face labels
};

// The faces the body, headers and footers (all variants) use with their characters; every style
// of a family carries the characters of all its styles (family names compared lower-cased).
UsedFontMap collect_used_fonts(const Document& document);

// The first exact tag (e.g. "<w:embedTrueTypeFonts") is present and not switched off.
bool settings_flag_on(std::string_view settings, std::string_view tag);
// Every such element removed, then, when `on`, an empty one put in schema order.
std::string set_settings_flag(std::string_view settings, std::string_view tag, bool on);

// (start, end, kind) of the family's w:font entry: kind 0 with content, 1 self-closing, 2 none.
struct FontEntry {
    std::size_t start = 0;
    std::size_t end = 0;
    int kind = 2;
};
FontEntry find_font_entry(std::string_view font_table, std::string_view family);

// `embed` and `subset` are the save's option (subset counts only with embed).
Result<FontEmbedResult, std::string> font_embed_pass(std::string_view package, const Document& document, bool embed,
                                                     bool subset, const FontBytesProvider& provider);

}  // namespace ondrel::docs::font_embed
