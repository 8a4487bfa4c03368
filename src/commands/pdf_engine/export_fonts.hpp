#pragma once
// The faces a presentation export draws with: each family the export is asked for, and each one
// its text names, loaded from the installed fonts in its regular style and, where the family has
// them, bold, italic and bold italic. What had to be substituted or could not be found is
// recorded by its divergence name.
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "render/input/slide_input.hpp"
#include "render/textlayout/fonts.hpp"
#include "src/commands/fonts/font_database.hpp"

namespace ondrel::app::pdf_engine {

inline constexpr const char* font_substituted_divergence = "fonte-pedida-substituida-por-outra";
inline constexpr const char* font_unresolved_divergence = "fonte-nao-resolvida-texto-sem-face";

struct ExportFonts {
    render::FontList fonts;
    std::vector<std::string> divergences;  // each name once, in first-recorded order
};

// The families to load: the requested ones in order, then those the slides' runs and bullets
// name (tables and groups included), each once up to ASCII letter case.
std::vector<std::string> slide_font_families(const render::SlidesEngineInput& input);

ExportFonts load_export_fonts(std::span<const std::string> families, const fonts::FontDatabase& database);

// The characters of the slides' runs and bullets that no regular face of `fonts` draws, each once,
// at most `limit` of them.
std::u32string uncovered_characters(const render::SlidesEngineInput& input, const render::FontList& fonts,
                                    std::size_t limit = 512);
// The same for any texts.
std::u32string uncovered_characters(std::span<const std::string_view> texts, const render::FontList& fonts,
                                    std::size_t limit = 512);

// Appends, under their own family names, installed faces that draw the given characters (as
// fontconfig ranks them for a sans-serif text), so that the layout's fallback finds a face for a
// script the requested families lack (Hebrew or Arabic in a Latin font) instead of dropping it.
void add_coverage_fonts(render::FontList& fonts, std::u32string_view characters);

}  // namespace ondrel::app::pdf_engine
