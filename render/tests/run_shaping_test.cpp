// Shaping the pieces of runs: sizes and shifts, decorations from the face's tables, the glyph
// table's texts, character indices, the shaping cache and fallback to other registered faces.
#include <gtest/gtest.h>

#include <cmath>

#include "render/tests/test_fonts.hpp"
#include "render/text/bidi.hpp"
#include "render/textlayout/run_shaping.hpp"

namespace ondrel::render {
namespace {

RunInput run_of(std::string text, std::string family = "Carlito", double size = 20) {
    RunInput run;
    run.text = std::move(text);
    run.font_family = std::move(family);
    run.size_px = size;
    return run;
}

TEST(RunShaping, VerticalAlignment) {
    struct Case {
        std::optional<std::string> vert_align;
        VertAlignKind kind;
        double shaped;
        double shift;
    };
    const Case cases[] = {
        {std::nullopt, VertAlignKind::Baseline, 20, 0},
        {"superscript", VertAlignKind::Superscript, 13, -7},
        {"SuperScript", VertAlignKind::Superscript, 13, -7},
        {"SUBSCRIPT", VertAlignKind::Subscript, 13, 2.8},
        {"super", VertAlignKind::Baseline, 20, 0},
        {"baseline", VertAlignKind::Baseline, 20, 0},
    };
    for (const auto& c : cases) {
        RunInput run = run_of("x");
        run.vert_align = c.vert_align;
        EXPECT_EQ(vert_align_kind(run), c.kind) << c.vert_align.value_or("(none)");
        EXPECT_DOUBLE_EQ(shaped_size(run), c.shaped);
        EXPECT_DOUBLE_EQ(baseline_shift(run), c.shift);
    }
}

TEST(RunShaping, DecorationsComeFromTheFacesTables) {
    FontList fonts;
    register_font(fonts, "Carlito", false, false, test::font_bytes(test::carlito), 0);
    FaceCache faces;
    UsedFonts used;
    ColorTable colors;
    RunInput run = run_of("x", "Carlito", 20);
    run.background = Rgba{255, 255, 0, 255};
    run.underline = true;
    run.strike = true;
    run.color = Rgba{10, 20, 30, 255};
    const RunSetup setup = setup_run(faces, used, colors, *find_font(fonts, "Carlito", false, false),
                                     run, 2);
    // Carlito declares 2048 units per em; hhea ascender 1536, descender -512; post underline
    // position -103, thickness 194; OS/2 strikeout position 512, size 134.
    const double u = 20.0 / 2048;
    ASSERT_EQ(setup.decorations.size(), 3u);
    EXPECT_EQ(setup.decorations[0], (Decoration{-1536 * u, 2048 * u, 6, Rgba{255, 255, 0, 255}}));
    EXPECT_EQ(setup.decorations[1], (Decoration{103 * u, 194 * u, 7, run.color}));
    EXPECT_EQ(setup.decorations[2], (Decoration{-512 * u, 134 * u, 8, run.color}));
    EXPECT_DOUBLE_EQ(setup.primary_metrics.ascent, 1536 * u);
    EXPECT_EQ(setup.font_index, 0u);
    EXPECT_EQ(setup.color_index, 0u);

    // Without a usable face the defaults of the shaped size apply; superscript shifts them up.
    FontList garbage;
    register_font(garbage, "Carlito", false, false, std::vector<std::uint8_t>(64, 7), 0);
    run.vert_align = "superscript";
    const RunSetup fallback = setup_run(faces, used, colors,
                                        *find_font(garbage, "Carlito", false, false), run, 0);
    ASSERT_EQ(fallback.decorations.size(), 3u);
    EXPECT_EQ(fallback.decorations[0], (Decoration{-7 - 0.8 * 13, 13, 0, Rgba{255, 255, 0, 255}}));
    EXPECT_EQ(fallback.decorations[1], (Decoration{0.08 * 13 - 7, 0.05 * 13, 1, run.color}));
    EXPECT_EQ(fallback.decorations[2], (Decoration{-0.3 * 13 - 7, 0.05 * 13, 2, run.color}));
}

TEST(RunShaping, SizeMilli) {
    const std::pair<double, std::int64_t> cases[] = {
        {13.0, 13000}, {0.0005, 1}, {-0.0005, -1}, {0.0004, 0}, {std::nan(""), 0}, {1e300, INT64_MAX}};
    for (const auto& [size, milli] : cases) EXPECT_EQ(size_milli(size), milli) << size;
}

struct Rendering : test::RenderingTables {
    // Shapes a whole run as one piece, as the layout does for a word.
    std::vector<PositionedGlyph> shape(const RunInput& run, Direction direction = Direction::None,
                                       std::vector<ShapedGlyph>* shaped_out = nullptr) {
        const Font primary = *find_font(fonts, run.font_family, run.bold, run.italic);
        const RunSetup setup = setup_run(faces, used, colors, primary, run, 0);
        RunShaper shaper{faces, glyphs, used, fonts, run, primary, setup.font_index,
                         setup.color_index};
        Utf16Cursor cursor{.text = run.text};
        double pen = 0;
        std::vector<PositionedGlyph> placed;
        std::vector<ShapedGlyph> shaped;
        shape_piece_with_fallback(shaper, run.text, 0, direction, cursor, pen, placed, shaped);
        last_extra = shaper.extra_metrics;
        last_pen = pen;
        if (shaped_out != nullptr) *shaped_out = shaped;
        return placed;
    }

    const GlyphEntry& entry(const PositionedGlyph& glyph) const {
        return glyphs.entries()[glyph.glyph_index];
    }

    LineMetrics last_extra;
    double last_pen = 0;
};

TEST(RunShaping, GlyphTableTextsAndCharacterIndices) {
    Rendering r;
    register_font(r.fonts, "Carlito", false, false, test::font_bytes(test::carlito), 0);

    const auto placed = r.shape(run_of("a\u00E9\U0001D538b"));  // the astral letter is missing
    ASSERT_EQ(placed.size(), 4u);
    std::vector<std::uint32_t> indices;
    for (const auto& glyph : placed) indices.push_back(glyph.char_index);
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 1, 2, 4}));
    EXPECT_EQ(r.entry(placed[0]).text, "a");
    EXPECT_EQ(r.entry(placed[1]).text, "\u00E9");
    EXPECT_EQ(r.entry(placed[2]).glyph_id, 0u);
    EXPECT_FALSE(r.entry(placed[2]).text.has_value());  // the missing glyph stands for nothing
    EXPECT_TRUE(r.entry(placed[0]).outline.has_value());

    // The same glyph again at the same size is the same entry; at another size a new one.
    const auto again = r.shape(run_of("ba"));
    EXPECT_EQ(again[1].glyph_index, placed[0].glyph_index);
    const auto bigger = r.shape(run_of("a", "Carlito", 30));
    EXPECT_NE(bigger[0].glyph_index, placed[0].glyph_index);
    EXPECT_EQ(r.entry(bigger[0]).size_px, 30);

    // The fi ligature stands for both letters.
    const auto ligature = r.shape(run_of("fi"));
    ASSERT_EQ(ligature.size(), 1u);
    EXPECT_EQ(r.entry(ligature[0]).text, "fi");

    // A letter sharing its cluster with a mark the font lacks: neither glyph has a text, and
    // the letter's entry loses the text it had.
    const auto marked = r.shape(run_of("a\u20DD"));
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[0].glyph_index, placed[0].glyph_index);
    EXPECT_FALSE(r.entry(placed[0]).text.has_value());
}

TEST(RunShaping, PiecesOfAMixedParagraphMapBackToTheirText) {
    Rendering r;
    register_font(r.fonts, "DejaVu Sans", false, false, test::font_bytes(test::dejavu_sans), 0);
    const std::string text = "abc שלום\nمرحبا 123";
    const BidiRun runs[] = {{text, DirectionSetting::Absent}};
    const auto levels = paragraph_bidi_levels(runs, DirectionSetting::Absent);
    ASSERT_TRUE(levels.has_value());

    const RunInput run = run_of(text, "DejaVu Sans");
    const Font primary = *find_font(r.fonts, run.font_family, false, false);
    RunShaper shaper{r.faces, r.glyphs, r.used, r.fonts, run, primary, 0, 0};
    Utf16Cursor cursor{.text = text};
    double pen = 0;
    std::vector<PositionedGlyph> placed;
    std::vector<ShapedGlyph> shaped;
    std::vector<std::pair<std::uint64_t, std::uint8_t>> segment_starts;
    for (const LevelSegment& segment : split_by_level(*levels, 0, text)) {
        segment_starts.emplace_back(segment.start, segment.level);
        const std::string_view piece =
            std::string_view(text).substr(segment.start, segment.end - segment.start);
        // The cursor runs over the whole text here; the piece starts at its segment's offset.
        const std::size_t before = placed.size();
        const Direction direction = (segment.level & 1) ? Direction::Rtl : Direction::Ltr;
        shape_run_piece(r.faces, r.glyphs, primary, 0, 0, run, piece, direction,
                        static_cast<std::uint32_t>(segment.start), cursor, segment.start, pen,
                        placed, shaped);
        for (std::size_t k = before; k < placed.size(); ++k) {
            // Every glyph's cluster is a byte offset of a character inside its segment, and
            // its character index is that character's UTF-16 offset in the paragraph.
            const std::uint32_t cluster = shaped[k].cluster;
            EXPECT_GE(cluster, segment.start);
            EXPECT_LT(cluster, segment.end);
            EXPECT_NE(static_cast<unsigned char>(text[cluster]) & 0xC0, 0x80);
            std::uint32_t utf16 = 0;
            for (std::size_t i = 0; i < cluster;) {
                const auto lead = static_cast<unsigned char>(text[i]);
                i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
                utf16 += lead >= 0xF0 ? 2 : 1;
            }
            EXPECT_EQ(placed[k].char_index, utf16) << "cluster " << cluster;
        }
    }
    // "abc " left-to-right, Hebrew, the line feed and Arabic right-to-left, then the digits.
    EXPECT_EQ(segment_starts, (std::vector<std::pair<std::uint64_t, std::uint8_t>>{
                                  {0, 0}, {4, 1}, {24, 2}}));
    EXPECT_EQ(placed.size(), shaped.size());
}

TEST(RunShaping, CharactersTheRunsFaceLacksComeFromTheFirstFaceThatHasThem) {
    Rendering r;
    register_font(r.fonts, "Carlito", false, false, test::font_bytes(test::carlito), 0);
    register_font(r.fonts, "Liberation Sans", false, false, test::font_bytes(test::liberation_sans), 0);
    register_font(r.fonts, "DejaVu Sans", false, false, test::font_bytes(test::dejavu_sans), 0);

    const auto placed = r.shape(run_of("ab שלום"));
    ASSERT_EQ(placed.size(), 7u);
    const std::uint32_t carlito = intern_font(r.used, "Carlito", false, false);
    const std::uint32_t dejavu = intern_font(r.used, "dejavu sans", false, false);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r.entry(placed[i]).font_index, carlito);
    for (std::size_t i = 3; i < 7; ++i) {
        EXPECT_EQ(r.entry(placed[i]).font_index, dejavu);
        EXPECT_NE(r.entry(placed[i]).glyph_id, 0u);
    }
    // The fallback groups intern the stored, lowercased family: still the run's own entry.
    EXPECT_EQ(r.used.entries.size(), 2u);
    // The line grows to DejaVu's metrics at the run's size.
    EXPECT_DOUBLE_EQ(r.last_extra.ascent, 1901 * 20.0 / 2048);
    EXPECT_DOUBLE_EQ(r.last_extra.descent, 483 * 20.0 / 2048);

    // A character no registered face maps stays glyph 0 of the run's own face.
    const auto unmapped = r.shape(run_of("a\u4E2D"));
    ASSERT_EQ(unmapped.size(), 2u);
    EXPECT_EQ(r.entry(unmapped[1]).glyph_id, 0u);
    EXPECT_EQ(r.entry(unmapped[1]).font_index, carlito);
}

TEST(RunShaping, ShapingResultsAreCachedUpToTheLimit) {
    FontList fonts;
    register_font(fonts, "Carlito", false, false, test::font_bytes(test::carlito), 0);
    const Font font = *find_font(fonts, "Carlito", false, false);
    FaceCache faces;
    std::vector<ShapedGlyph> out;
    shape_cached(faces, font, "word", 16, Direction::None, out);
    shape_cached(faces, font, "word", 16, Direction::None, out);
    shape_cached(faces, font, "word", 16, Direction::Ltr, out);  // another direction
    shape_cached(faces, font, "word", 17, Direction::None, out);  // another size
    const CachedFace& cached = face_for(faces, font);
    EXPECT_EQ(cached.stored_results, 3u);
    EXPECT_EQ(cached.shape_caches.size(), 3u);
    EXPECT_EQ(cached.cache_lookups, 4u);
    EXPECT_EQ(cached.cache_hits, 1u);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(std::vector<ShapedGlyph>(out.begin(), out.begin() + 4),
              std::vector<ShapedGlyph>(out.begin() + 4, out.begin() + 8));

    const std::string long_text(65, 'x');
    shape_cached(faces, font, long_text, 16, Direction::None, out);
    EXPECT_EQ(cached.stored_results, 3u);  // longer than 64 bytes: shaped, not stored
    EXPECT_EQ(cached.cache_lookups, 4u);

    for (int i = 0; i < 5000; ++i) shape_cached(faces, font, std::to_string(i), 16, Direction::None, out);
    EXPECT_EQ(cached.stored_results, shape_cache_max_results);
    std::size_t held = 0;
    for (const auto& cache : cached.shape_caches) held += cache.results.size();
    EXPECT_EQ(held, shape_cache_max_results);
}

}  // namespace
}  // namespace ondrel::render
