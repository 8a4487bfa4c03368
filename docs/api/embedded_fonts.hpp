#pragma once
// What a package says about its fonts, for the editor: the fonts it embeds, restored to plain
// font files, and whether its settings ask the next save to embed fonts (and only used glyphs).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/api/save_docx.hpp"

namespace ondrel::docs::api {

enum class EmbeddedFontFormat : std::uint8_t { Ttf, Otf, Odttf };

struct EmbeddedFont {
    std::string name;
    std::string variant;  // "regular", "bold", "italic" or "bolditalic"
    EmbeddedFontFormat format = EmbeddedFontFormat::Ttf;
    std::string data;
    bool operator==(const EmbeddedFont&) const = default;
};

std::string_view embedded_font_format_name(EmbeddedFontFormat format);

// The plain fonts of the font table, in table order; fonts that stay obfuscated are left out.
// Only a file that is not a readable ZIP package (or is above the open size limit) fails.
Result<std::vector<EmbeddedFont>, std::string> read_docx_embedded_fonts(const std::filesystem::path& path);

// The option a package asks for: w:embedTrueTypeFonts and w:saveSubsetFonts of word/settings.xml;
// anything unreadable gives both false.
EmbedFonts read_embed_fonts_flags(std::string_view package);
// The same for a file on disk; a missing or oversized file gives both false.
EmbedFonts read_embed_fonts_flags_of_file(const std::filesystem::path& path);

}  // namespace ondrel::docs::api
