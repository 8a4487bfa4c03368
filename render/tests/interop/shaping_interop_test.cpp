// Our shaping of whole pieces of text with font fallback, compared with HarfBuzz's own hb-shape
// on the same font files: emoji sequences stay one glyph in the colour emoji face.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "core/tests/interop/zip_tools.hpp"
#include "render/tests/test_fonts.hpp"
#include "render/textlayout/run_shaping.hpp"

namespace ondrel::render {
namespace {

using Glyphs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // glyph id, byte cluster

// hb-shape's glyph ids and UTF-8 byte clusters, in its output (visual) order.
Glyphs hb_shape(const char* font, const std::string& text, const std::string& options = "") {
    const auto ran = testing::run("hb-shape --no-glyph-names --no-positions --utf8-clusters " + options + " " +
                                  testing::sh(font) + " " + testing::sh(text));
    EXPECT_EQ(ran.status, 0) << ran.output;
    Glyphs glyphs;
    std::string_view out = ran.output;
    while (!out.empty()) {
        const std::size_t equals = out.find('=');
        if (equals == std::string_view::npos) break;
        const std::size_t start = out.find_first_of("[|");
        const std::uint32_t glyph = std::stoul(std::string(out.substr(start + 1, equals - start - 1)));
        out.remove_prefix(equals + 1);
        const std::size_t end = out.find_first_of("|]");
        glyphs.emplace_back(glyph, std::stoul(std::string(out.substr(0, end))));
        out.remove_prefix(end);
    }
    return glyphs;
}

struct Rendering : test::RenderingTables {
    Rendering() {
        register_font(fonts, "Carlito", false, false, test::font_bytes(test::carlito), 0);
        register_font(fonts, "DejaVu Sans", false, false, test::font_bytes(test::dejavu_sans), 0);
        register_font(fonts, "Noto Color Emoji", false, false, test::font_bytes(test::noto_color_emoji), 0);
    }

    // Shapes `piece` of a run in `family`.
    std::vector<ShapedGlyph> shape(const std::string& family, std::string_view piece, Direction direction,
                                   std::vector<PositionedGlyph>* placed_out = nullptr) {
        RunInput run;
        run.text = std::string(piece);
        run.font_family = family;
        run.size_px = 20;
        const Font primary = *find_font(fonts, family, false, false);
        const RunSetup setup = setup_run(faces, used, colors, primary, run, 0);
        RunShaper shaper{faces, glyphs, used, fonts, run, primary, setup.font_index, setup.color_index};
        Utf16Cursor cursor{.text = piece};
        double pen = 0;
        std::vector<PositionedGlyph> placed;
        std::vector<ShapedGlyph> shaped;
        shape_piece_with_fallback(shaper, piece, 0, direction, cursor, pen, placed, shaped);
        if (placed_out != nullptr) *placed_out = placed;
        return shaped;
    }
};

TEST(ShapingInterop, EmojiSequencesAreOneGlyphOfTheColourFace) {
    struct Case {
        std::string what;
        std::string text;
        const char* face;  // the face the cluster must come from
        std::string family;
    };
    const std::vector<Case> cases = {
        {"family: man, ZWJ, woman, ZWJ, girl", "\U0001F468\u200D\U0001F469\u200D\U0001F467", test::noto_color_emoji,
         "noto color emoji"},
        {"red heart with the emoji selector", "\u2764\uFE0F", test::noto_color_emoji, "noto color emoji"},
        {"rainbow flag: white flag, selector, ZWJ, rainbow", "\U0001F3F3\uFE0F\u200D\U0001F308",
         test::noto_color_emoji, "noto color emoji"},
        {"flag of two regional indicators", "\U0001F1E7\U0001F1F7", test::noto_color_emoji, "noto color emoji"},
        {"the heart alone is text by default", "\u2764", test::dejavu_sans, "dejavu sans"},
    };
    for (const Case& c : cases) {
        for (const std::string family : {"Carlito", "DejaVu Sans"}) {
            Rendering r;
            std::vector<PositionedGlyph> placed;
            const auto shaped = r.shape(family, c.text, Direction::None, &placed);
            const Glyphs expected = hb_shape(c.face, c.text);
            ASSERT_EQ(expected.size(), 1u) << c.what;
            ASSERT_EQ(shaped.size(), 1u) << c.what << " in " << family;
            EXPECT_EQ(shaped[0].glyph_id, expected[0].first) << c.what << " in " << family;
            const GlyphEntry& entry = r.glyphs.entries()[placed[0].glyph_index];
            EXPECT_EQ(entry.font_index, intern_font(r.used, c.family, false, false)) << c.what << " in " << family;
        }
    }
}

}  // namespace
}  // namespace ondrel::render
