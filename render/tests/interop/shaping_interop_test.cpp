// Our shaping of whole pieces of text, with font fallback and the text around a piece, compared
// with HarfBuzz's own hb-shape on the same font files: emoji sequences stay one glyph in the
// colour emoji face, an Arabic word cut by a formatting change keeps its joining, and Hebrew
// with digits comes out in the order an independent bidi implementation (ICU's) gives.
#include <gtest/gtest.h>

#include <unicode/ubidi.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <utility>

#include "core/tests/interop/zip_tools.hpp"
#include "render/tests/test_fonts.hpp"
#include "render/text/bidi.hpp"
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

    // Shapes `piece` of a run in `family`, the paragraph `around` holding it at `offset`.
    std::vector<ShapedGlyph> shape(const std::string& family, std::string_view piece, Direction direction,
                                   const TextAround& around = {}, std::vector<PositionedGlyph>* placed_out = nullptr) {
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
        shape_piece_with_fallback(shaper, piece, 0, direction, cursor, pen, placed, shaped, around);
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
            const auto shaped = r.shape(family, c.text, Direction::None, {}, &placed);
            const Glyphs expected = hb_shape(c.face, c.text);
            ASSERT_EQ(expected.size(), 1u) << c.what;
            ASSERT_EQ(shaped.size(), 1u) << c.what << " in " << family;
            EXPECT_EQ(shaped[0].glyph_id, expected[0].first) << c.what << " in " << family;
            const GlyphEntry& entry = r.glyphs.entries()[placed[0].glyph_index];
            EXPECT_EQ(entry.font_index, intern_font(r.used, c.family, false, false)) << c.what << " in " << family;
        }
    }
}

// The glyphs of pieces shaped one by one, as (glyph, cluster in the paragraph), in cluster order.
Glyphs by_cluster(Glyphs glyphs) {
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return glyphs;
}

TEST(ShapingInterop, AWordCutByAFormattingChangeKeepsItsJoining) {
    const std::string word = "مرحبا";
    const std::size_t cut = std::string("مرح").size();
    const Glyphs whole = by_cluster(hb_shape(test::dejavu_sans, word));
    ASSERT_EQ(whole.size(), 5u);

    const auto shape_runs = [&](bool with_context) {
        Rendering r;
        Glyphs glyphs;
        for (const auto& [start, end] : {std::pair<std::size_t, std::size_t>{0, cut}, {cut, word.size()}}) {
            const std::string_view piece = std::string_view(word).substr(start, end - start);
            const TextAround around = with_context ? TextAround{word, start} : TextAround{};
            for (const ShapedGlyph& g : r.shape("DejaVu Sans", piece, Direction::Rtl, around)) {
                glyphs.emplace_back(g.glyph_id, g.cluster + start);
            }
        }
        return by_cluster(glyphs);
    };
    EXPECT_EQ(shape_runs(true), whole);
    // Shaped alone, the letters either side of the cut take their final and initial forms.
    EXPECT_NE(shape_runs(false), whole);

    // A piece shaped in context is not cached under its own text: shaped alone afterwards, it
    // has its stand-alone forms again.
    Rendering r;
    const std::string_view first = std::string_view(word).substr(0, cut);
    (void)r.shape("DejaVu Sans", first, Direction::Rtl, TextAround{word, 0});
    Glyphs alone;
    for (const ShapedGlyph& g : r.shape("DejaVu Sans", first, Direction::Rtl)) alone.emplace_back(g.glyph_id, g.cluster);
    EXPECT_EQ(alone, hb_shape(test::dejavu_sans, std::string(first)));

    // Latin text around a piece changes nothing and leaves the piece cacheable.
    const std::string latin = "abc def";
    EXPECT_FALSE(joins_with_around("def", TextAround{latin, 4}));
    EXPECT_TRUE(joins_with_around("با", TextAround{word, cut}));
    EXPECT_EQ(r.shape("DejaVu Sans", "def", Direction::Ltr, TextAround{latin, 4}),
              r.shape("DejaVu Sans", "def", Direction::Ltr));
}

// ICU's visual order of a paragraph (an implementation of the bidi algorithm other than ours).
std::string icu_visual(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::u16string utf16(text.size(), u'\0');
    int32_t length = 0;
    u_strFromUTF8(utf16.data(), static_cast<int32_t>(utf16.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    utf16.resize(static_cast<std::size_t>(length));
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, utf16.data(), length, UBIDI_DEFAULT_LTR, nullptr, &status);
    std::u16string visual(utf16.size(), u'\0');
    const int32_t written = ubidi_writeReordered(bidi, visual.data(), static_cast<int32_t>(visual.size()),
                                                 UBIDI_DO_MIRRORING, &status);
    ubidi_close(bidi);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::string out(text.size() * 2, '\0');
    int32_t out_length = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, visual.data(), written, &status);
    out.resize(static_cast<std::size_t>(out_length));
    return out;
}

TEST(ShapingInterop, HebrewWithNumbersKeepsItsOrder) {
    for (const std::string text : {"שלום 123 עולם", "מחיר: 45.50 ש\"ח", "abc שלום 2024 xyz"}) {
        const BidiRun runs[] = {{text, DirectionSetting::Absent}};
        const auto levels = paragraph_bidi_levels(runs, DirectionSetting::Absent);
        ASSERT_TRUE(levels.has_value()) << text;
        Rendering r;
        std::vector<std::vector<std::uint32_t>> pieces;
        std::vector<std::uint8_t> piece_levels;
        for (const LevelSegment& segment : split_by_level(*levels, 0, text)) {
            const std::string_view piece = std::string_view(text).substr(segment.start, segment.end - segment.start);
            std::vector<std::uint32_t> ids;
            const Direction direction = (segment.level & 1) != 0 ? Direction::Rtl : Direction::Ltr;
            for (const ShapedGlyph& g : r.shape("DejaVu Sans", piece, direction, TextAround{text, segment.start})) {
                ids.push_back(g.glyph_id);
            }
            pieces.push_back(std::move(ids));
            piece_levels.push_back(segment.level);
        }
        std::vector<std::uint32_t> ours;
        for (const std::size_t i : visual_order(piece_levels)) ours.insert(ours.end(), pieces[i].begin(), pieces[i].end());

        std::vector<std::uint32_t> expected;
        for (const auto& [glyph, cluster] : hb_shape(test::dejavu_sans, icu_visual(text), "--direction=ltr")) {
            expected.push_back(glyph);
        }
        EXPECT_EQ(ours, expected) << text;
    }
}

}  // namespace
}  // namespace ondrel::render
