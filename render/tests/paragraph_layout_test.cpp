// Paragraph layout: line breaking, forced breaks, tab stops and leaders, alignment and
// justification, bidi lines, bullets, images, borders, exclusions and hostile input.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "render/tests/test_fonts.hpp"
#include "render/textlayout/paragraph_layout.hpp"

namespace ondrel::render {
namespace {

class ParagraphLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_font(t.fonts, "Carlito", false, false, test::font_bytes(test::carlito), 0);
        register_font(t.fonts, "DejaVu Sans", false, false, test::font_bytes(test::dejavu_sans), 0);
    }

    ParagraphLayout lay(const ParagraphInput& p, double width,
                        std::span<const TextExclusion> exclusions = {}) {
        return layout_paragraphs(p, ctx, width, exclusions);
    }

    // Width of a text on one line in Carlito 20 px (spaces after it included).
    double width_of(const std::string& text, double size = 20) {
        const ParagraphLayout l = layout_single_line_text(text, "Carlito", opaque_black, size, ctx);
        return l.lines.at(0).x_end - l.lines.at(0).x;
    }

    static RunInput run(std::string text, double size = 20, std::string family = "Carlito") {
        RunInput r;
        r.text = std::move(text);
        r.size_px = size;
        r.font_family = std::move(family);
        return r;
    }

    static ParagraphInput para(std::vector<RunInput> runs) {
        ParagraphInput p;
        p.runs = std::move(runs);
        return p;
    }

    // The text each line holds, from the glyph table's texts (spaces and all); glyphs without
    // a text of their own (an invisible soft hyphen) are left out.
    std::vector<std::string> line_texts(const ParagraphLayout& l) {
        std::vector<std::string> out;
        for (const LineBox& line : l.lines) {
            std::string text;
            for (std::uint64_t g = line.glyph_start; g < line.glyph_end; ++g) {
                const auto& entry = t.glyphs.entries().at(l.glyphs[g].glyph_index);
                text += entry.text.value_or("");
            }
            out.push_back(text);
        }
        return out;
    }

    test::RenderingTables t;
    TextLayoutContext ctx{t.fonts, t.faces, t.glyphs, t.used, t.colors};
};

void expect_invariants(const ParagraphLayout& l, std::uint32_t text_utf16) {
    ASSERT_FALSE(l.lines.empty());
    EXPECT_EQ(l.lines.front().glyph_start, 0u);
    EXPECT_EQ(l.lines.back().glyph_end, l.glyphs.size());
    EXPECT_EQ(l.lines.front().char_start, 0u);
    EXPECT_GE(l.lines.back().char_end, text_utf16);
    for (std::size_t i = 1; i < l.lines.size(); ++i) {
        EXPECT_EQ(l.lines[i].glyph_start, l.lines[i - 1].glyph_end) << i;
        EXPECT_GE(l.lines[i].char_start, l.lines[i - 1].char_start) << i;
        EXPECT_GE(l.lines[i].y, l.lines[i - 1].y + l.lines[i - 1].height - 1e-9) << i;
    }
}

TEST_F(ParagraphLayoutTest, EmptyParagraphsHaveOneLine) {
    struct Case {
        const char* what;
        std::vector<RunInput> runs;
        bool empty_font_list;
        double line_height;
    };
    const Case cases[] = {
        {"no runs", {}, false, 19.2 * 1.5},
        {"runs with empty texts", {run("", 30), run("", 10)}, false, 1.2 * 30 * 1.5},
        {"no fonts at all", {run("Olá mundo", 10)}, true, 1.2 * 10 * 1.5},
    };
    for (const auto& c : cases) {
        ParagraphInput p = para(c.runs);
        p.line_height_mult = 1.5;
        p.space_before_px = 7;
        p.space_after_px = 3;
        FontList none;
        TextLayoutContext empty{none, t.faces, t.glyphs, t.used, t.colors};
        const ParagraphLayout l =
            layout_paragraphs(p, c.empty_font_list ? empty : ctx, 300, {});
        ASSERT_EQ(l.lines.size(), 1u) << c.what;
        EXPECT_TRUE(l.glyphs.empty()) << c.what;
        EXPECT_DOUBLE_EQ(l.lines[0].height, c.line_height) << c.what;
        EXPECT_DOUBLE_EQ(l.lines[0].y, 7) << c.what;
        EXPECT_DOUBLE_EQ(l.height, 7 + c.line_height + 3) << c.what;
    }
}

TEST_F(ParagraphLayoutTest, LinesBreakAtSpacesAndHyphens) {
    const std::string text = "The quick brown fox jumps over the lazy dog again and again";
    const double w = width_of("The quick brown fox");  // the trailing space hangs
    const ParagraphLayout l = lay(para({run(text)}), w);
    expect_invariants(l, text.size());
    // One glyph per character here, each pointing at its own character, spaces included.
    ASSERT_EQ(l.glyphs.size(), text.size());
    for (std::size_t i = 0; i < l.glyphs.size(); ++i) EXPECT_EQ(l.glyphs[i].char_index, i);
    const auto texts = line_texts(l);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "The quick brown fox ");
    std::string joined;
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        joined += texts[i];
        // Glyphs of a line never pass its right edge, trailing spaces apart.
        EXPECT_LE(l.lines[i].x_end - width_of(" "), w + 1e-6) << texts[i];
    }
    EXPECT_EQ(joined, text);

    struct Case {
        std::string text;
        std::string first_line_ends;  // what the first line's text ends with
        double width;
    };
    const Case cases[] = {
        // Breaks after a hyphen when the rest does not fit.
        {"aa well-known", "well-", width_of("aa well-k")},
        // Breaks after a soft hyphen and shows a hyphen glyph there.
        {"aa co\xC2\xADop", "co-", width_of("aa coo")},
    };
    for (const auto& c : cases) {
        const ParagraphLayout hl = lay(para({run(c.text)}), c.width);
        const auto lines = line_texts(hl);
        ASSERT_EQ(lines.size(), 2u) << c.text;
        EXPECT_TRUE(lines[0].ends_with(c.first_line_ends)) << lines[0];
    }
    // Unbroken, the soft hyphen shows nothing.
    const ParagraphLayout whole = lay(para({run("co\xC2\xADop")}), 500);
    EXPECT_EQ(line_texts(whole), std::vector<std::string>{"coop"});
    // Two runs without a space between them are two words.
    const ParagraphLayout runs = lay(para({run("abcabc"), run("defdef")}), width_of("abcabcd"));
    EXPECT_EQ(line_texts(runs), (std::vector<std::string>{"abcabc", "defdef"}));
}

TEST_F(ParagraphLayoutTest, WordsWiderThanTheLineAreCutBetweenClusters) {
    struct Case {
        double width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, {"a", "b", "c", "d"}},
        {-5, {"a", "b", "c", "d"}},
        {std::numeric_limits<double>::quiet_NaN(), {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        const ParagraphLayout l = lay(para({run("abcd")}), c.width);
        EXPECT_EQ(line_texts(l), c.lines) << c.width;
    }
    // The longest head that fits is taken.
    const ParagraphLayout l = lay(para({run("abcdefgh")}), width_of("abcde") + 0.1);
    EXPECT_EQ(line_texts(l), (std::vector<std::string>{"abcde", "fgh"}));
}

TEST_F(ParagraphLayoutTest, LineFeedsAndBreakRuns) {
    struct Case {
        const char* what;
        std::vector<RunInput> runs;
        std::vector<std::string> lines;
        std::vector<std::uint32_t> char_starts;
    };
    RunInput breaker = run("");
    breaker.line_break = true;
    RunInput column = run("x");
    column.column_break = true;
    const Case cases[] = {
        {"CR LF", {run("a\r\nb")}, {"a", "b"}, {0, 3}},
        {"CR alone", {run("a\rb")}, {"ab"}, {0}},
        {"two line feeds", {run("a\n\nb")}, {"a", "", "b"}, {0, 2, 3}},
        {"a break run", {run("a"), breaker, run("b")}, {"a", "b"}, {0, 1}},
        {"a break run at the end", {run("a"), breaker}, {"a", ""}, {0, 1}},
        {"a column break", {column, run("y")}, {"x", "y"}, {0, 1}},
    };
    for (const auto& c : cases) {
        const ParagraphLayout l = lay(para(c.runs), 500);
        EXPECT_EQ(line_texts(l), c.lines) << c.what;
        std::vector<std::uint32_t> starts;
        for (const LineBox& line : l.lines) starts.push_back(line.char_start);
        EXPECT_EQ(starts, c.char_starts) << c.what;
        for (const LineBox& line : l.lines) {
            // Empty lines take the height of the run's font.
            EXPECT_NEAR(line.height, l.lines[0].height, 1e-9) << c.what;
        }
    }
    ParagraphInput p = para({column, run("y")});
    EXPECT_EQ(lay(p, 500).column_breaks, std::vector<std::uint64_t>{1});
}

TEST_F(ParagraphLayoutTest, TabStops) {
    const double x_width = width_of("x");
    struct Case {
        const char* what;
        std::vector<TabStop> stops;
        double interval;
        std::string text;
        double expect_x;  // where the glyph after the (last) tab starts
    };
    const Case cases[] = {
        {"default interval from 0", {}, 48, "\tx", 48},
        {"default interval past exactly one step", {}, 48, "x\tx", 48},
        {"two tabs", {}, 48, "\t\tx", 96},
        {"interval 0 does not move", {}, 0, "\tx", 0},
        {"negative interval does not move", {}, -10, "\tx", 0},
        {"stops out of order", {{200, TabStopAlign::Left}, {100, TabStopAlign::Left}}, 48, "\tx", 100},
        {"a stop at the pen is skipped", {{0, TabStopAlign::Left}, {70, TabStopAlign::Left}}, 48, "\tx", 70},
        {"bar and other stops are not tab targets",
         {{30, TabStopAlign::Bar}, {40, TabStopAlign::Other}}, 48, "\tx", 48},
        {"right stop", {{300, TabStopAlign::Right}}, 48, "\tx", 300 - x_width},
        {"centre stop", {{300, TabStopAlign::Center}}, 48, "\tx", 300 - x_width / 2},
        {"decimal stop without separator right-aligns", {{200, TabStopAlign::Decimal}}, 48, "\tx", 200 - x_width},
    };
    for (const auto& c : cases) {
        ParagraphInput p = para({run(c.text)});
        p.tab_stops = c.stops;
        p.default_tab_interval_px = c.interval;
        const ParagraphLayout l = lay(p, 1000);
        ASSERT_FALSE(l.glyphs.empty()) << c.what;
        EXPECT_NEAR(l.glyphs.back().x, c.expect_x, 1e-6) << c.what;
    }
    // Text after a right stop wider than the gap starts where the tab was.
    ParagraphInput wide = para({run("ab\twwwwwwwwww")});
    wide.tab_stops = {{60, TabStopAlign::Right}};
    const ParagraphLayout wl = lay(wide, 1000);
    EXPECT_NEAR(wl.glyphs[2].x, width_of("ab"), 1e-6);
}

TEST_F(ParagraphLayoutTest, DecimalTabsAlignTheSeparator) {
    struct Case {
        std::string number;
        std::string before_separator;  // what lies left of the stop
    };
    const Case cases[] = {
        {"12.50", "12"},
        {"1,234.5", "1,234"},
        {"7,25", "7"},
        {".5", ".5"},  // no digit before the point: right-aligned
    };
    for (const auto& c : cases) {
        ParagraphInput p = para({run("\t" + c.number)});
        p.tab_stops = {{200, TabStopAlign::Decimal}};
        const ParagraphLayout l = lay(p, 1000);
        ASSERT_FALSE(l.glyphs.empty());
        const double expected = c.before_separator == c.number ? 200 - width_of(c.number)
                                                                : 200 - width_of(c.before_separator);
        EXPECT_NEAR(l.glyphs.front().x, expected, 1e-6) << c.number;
    }
}

TEST_F(ParagraphLayoutTest, LeadersFillTheGap) {
    struct Case {
        TabStopLeader leader;
        const char* glyph_text;
    };
    const Case cases[] = {
        {TabStopLeader::Dot, "."},
        {TabStopLeader::Hyphen, "-"},
        {TabStopLeader::Underscore, "_"},
        {TabStopLeader::Heavy, "_"},
        {TabStopLeader::MiddleDot, "\xC2\xB7"},
    };
    for (const auto& c : cases) {
        ParagraphInput p = para({run("ab\tcd")});
        p.tab_stops = {{300, TabStopAlign::Right, c.leader}};
        const ParagraphLayout l = lay(p, 1000);
        std::size_t leaders = 0;
        double last_end = 0;
        double advance = 0;
        for (const PositionedGlyph& g : l.glyphs) {
            if (g.char_index != PositionedGlyph::no_char_index) continue;
            ++leaders;
            EXPECT_EQ(t.glyphs.entries()[g.glyph_index].text, c.glyph_text);
            advance = width_of(c.glyph_text);
            last_end = g.x + advance;
        }
        // From after "ab" up to where the right-aligned "cd" starts, flush with it.
        const double gap = (300 - width_of("cd")) - width_of("ab");
        EXPECT_EQ(leaders, static_cast<std::size_t>(std::floor(gap / advance))) << c.glyph_text;
        EXPECT_NEAR(last_end, 300 - width_of("cd"), 1e-6) << c.glyph_text;
        EXPECT_EQ(l.lines[0].glyph_end, l.glyphs.size());
    }
}

TEST_F(ParagraphLayoutTest, NoLeaderWhenTheFontHasNeitherCharacter) {
    // The colour emoji face has neither a middle dot nor a full stop: the gap stays empty.
    register_font(t.fonts, "Emoji", false, false, test::font_bytes(test::noto_color_emoji), 0);
    ParagraphInput p = para({run("\t\xF0\x9F\x98\x80", 20, "Emoji")});
    p.tab_stops = {{100, TabStopAlign::Left, TabStopLeader::MiddleDot}};
    const ParagraphLayout l = lay(p, 1000);
    ASSERT_EQ(l.glyphs.size(), 1u);
    EXPECT_EQ(l.glyphs[0].char_index, 1u);
    EXPECT_NEAR(l.glyphs[0].x, 100, 1e-9);
}

TEST_F(ParagraphLayoutTest, BarTabsRuleEveryLine) {
    ParagraphInput p = para({run("one\ntwo\nthree")});
    p.runs[0].color = Rgba{10, 20, 30, 255};
    p.tab_stops = {{25, TabStopAlign::Bar}};
    const ParagraphLayout l = lay(p, 1000);
    ASSERT_EQ(l.lines.size(), 3u);
    ASSERT_EQ(l.rects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(l.rects[i], (FillRect{25, l.lines[i].y, 1.0, l.lines[i].height, Rgba{10, 20, 30, 255}}));
    }
}

TEST_F(ParagraphLayoutTest, AlignmentAndJustification) {
    const std::string text = "aaa bbb ccc ddd eee fff ggg";
    const double w = width_of("aaa bbb ccc") + 5;
    struct Case {
        ParagraphAlign align;
        double expected_first_x;  // of the first line, relative to free room
    };
    const double free = w - width_of("aaa bbb ccc");
    const Case cases[] = {
        {ParagraphAlign::Left, 0},
        {ParagraphAlign::Center, free / 2},
        {ParagraphAlign::Right, free},
        {ParagraphAlign::Justify, 0},
    };
    for (const auto& c : cases) {
        ParagraphInput p = para({run(text)});
        p.align = c.align;
        const ParagraphLayout l = lay(p, w);
        ASSERT_GE(l.lines.size(), 2u);
        EXPECT_NEAR(l.lines[0].x, c.expected_first_x, 1e-6);
        if (c.align == ParagraphAlign::Justify) {
            // Every line but the last fills the room, the spaces after its last word hanging.
            for (std::size_t i = 0; i + 1 < l.lines.size(); ++i) {
                EXPECT_NEAR(l.lines[i].x_end - width_of(" "), w, 1e-6) << i;
            }
            EXPECT_NEAR(l.lines.back().x_end, width_of("ggg"), 1e-6);
        }
    }
    // Only trailing spaces: not stretched.
    ParagraphInput p = para({run("word   ")});
    p.align = ParagraphAlign::Justify;
    const ParagraphLayout l = lay(p, 500);
    EXPECT_NEAR(l.lines[0].x_end, width_of("word   "), 1e-6);
}

TEST_F(ParagraphLayoutTest, LineHeightMultiplierWidensBelowTheFirstBaseline) {
    const CachedFace& face = face_for(t.faces, *find_font(t.fonts, "Carlito", false, false));
    const LineMetrics m = font_line_metrics(&*face.face, 16);
    ParagraphInput p = para({run("x\ny", 16)});
    p.line_height_mult = 1.5;
    const ParagraphLayout l = lay(p, 500);
    ASSERT_EQ(l.lines.size(), 2u);
    const double h = (m.ascent + m.descent + m.gap) * 1.5;
    EXPECT_NEAR(l.lines[0].height, h, 1e-9);
    EXPECT_NEAR(l.lines[1].y, h, 1e-9);
    EXPECT_NEAR(l.glyphs[0].y, m.ascent, 1e-9);
    EXPECT_NEAR(l.glyphs[1].y, h + m.ascent, 1e-9);
}

TEST_F(ParagraphLayoutTest, BidiLinesInVisualOrder) {
    // A Hebrew word, a space and a Latin word in a right-to-left paragraph.
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom
    ParagraphInput p = para({run(hebrew + " abc", 20, "DejaVu Sans")});
    p.rtl = true;
    const ParagraphLayout l = lay(p, 1000);
    ASSERT_EQ(l.lines.size(), 1u);
    ASSERT_FALSE(l.visual_runs.empty());
    // The Latin segment comes first from the left, at even level.
    EXPECT_EQ(l.visual_runs.front().level % 2, 0);
    const PositionedGlyph& a = l.glyphs[l.visual_runs.front().glyph_start];
    EXPECT_EQ(t.glyphs.entries()[a.glyph_index].text, "a");
    double min_hebrew_x = 1e9;
    for (const PositionedGlyph& g : l.glyphs) {
        if (g.char_index < 4) min_hebrew_x = std::min(min_hebrew_x, g.x);
    }
    EXPECT_GT(min_hebrew_x, a.x);
    // Right-to-left, aligned left: right-aligned in the box.
    EXPECT_NEAR(l.lines[0].x + (l.lines[0].x_end - l.lines[0].x) - width_of(" ", 20), 1000, 20);

    // Centred, it is centred.
    p.align = ParagraphAlign::Center;
    const ParagraphLayout centred = lay(p, 1000);
    EXPECT_LT(centred.lines[0].x, 600);
    EXPECT_GT(centred.lines[0].x, 400);

    // A paragraph with no right-to-left text has no visual runs.
    EXPECT_TRUE(lay(para({run("plain text")}), 1000).visual_runs.empty());
}

TEST_F(ParagraphLayoutTest, UnderlinesAreCutAtBidiSegments) {
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    RunInput r = run("abc " + hebrew, 20, "DejaVu Sans");
    r.underline = true;
    const ParagraphLayout l = lay(para({r}), 1000);
    // One rectangle per segment: "abc", the space and the Hebrew word.
    ASSERT_GE(l.rects.size(), 2u);
    for (const FillRect& rect : l.rects) EXPECT_GT(rect.width, 0);
    double covered = 0;
    for (const FillRect& rect : l.rects) covered += rect.width;
    EXPECT_NEAR(covered, l.lines[0].x_end - l.lines[0].x, 1e-6);
}

TEST_F(ParagraphLayoutTest, BulletsImagesBordersAndExclusions) {
    // A bullet hanging in the first-line indent.
    ParagraphInput p = para({run("text")});
    p.bullet = run("\xE2\x80\xA2", 10);
    p.indent_left_px = 36;
    p.indent_first_line_px = -18;
    const ParagraphLayout bl = lay(p, 500);
    ASSERT_GE(bl.glyphs.size(), 2u);
    EXPECT_NEAR(bl.glyphs[0].x, 18, 1e-9);
    EXPECT_EQ(bl.glyphs[0].char_index, PositionedGlyph::no_char_index);
    EXPECT_NEAR(bl.glyphs[1].x, 36, 1e-9);
    EXPECT_EQ(bl.glyphs[1].char_index, 0u);

    // An image wider than the line is scaled down to it.
    RunInput image = run("");
    image.inline_image = CellImageInput{"img1", "image/png", 400, 100};
    const ParagraphLayout il = lay(para({run("a "), image}), 200);
    ASSERT_EQ(il.images.size(), 1u);
    EXPECT_DOUBLE_EQ(il.images[0].width, 200);
    EXPECT_DOUBLE_EQ(il.images[0].height, 50);
    EXPECT_EQ(il.images[0].line_index, 1u);
    EXPECT_EQ(il.images[0].char_index, 2u);

    // A bottom border alone: black, 1 high, space_px below the last line.
    ParagraphInput bordered = para({run("x")});
    bordered.borders = ParagraphBordersInput{};
    bordered.borders->bottom = ParagraphBorderSideInput{std::nullopt, std::nullopt, 4.0};
    bordered.shading = Rgba{1, 2, 3, 255};
    const ParagraphLayout border = lay(bordered, 300);
    ASSERT_EQ(border.rects.size(), 1u);
    const LineBox& last = border.lines.back();
    EXPECT_EQ(border.rects[0], (FillRect{0, last.y + last.height + 4, 300, 1, opaque_black}));
    ASSERT_EQ(border.shading_rects.size(), 1u);
    EXPECT_DOUBLE_EQ(border.shading_rects[0].height, last.y + last.height + 4);

    // An exclusion over the left half from y 0 to 50.
    const TextExclusion left_half{0, 0, 150, 50};
    const ParagraphLayout el = lay(para({run("ab")}), 300, std::span(&left_half, 1));
    EXPECT_NEAR(el.lines[0].x, 150, 1e-9);
    // A word wider than the free half moves below the exclusion.
    const std::string wide(20, 'w');
    ASSERT_GT(width_of(wide), 150);
    ASSERT_LT(width_of(wide), 300);
    const ParagraphLayout below = lay(para({run(wide)}), 300, std::span(&left_half, 1));
    EXPECT_NEAR(below.lines[0].y, 50, 1e-9);
    EXPECT_NEAR(below.lines[0].x, 0, 1e-9);
    // Exclusions covering the whole box: the search gives up, the text is still laid out.
    const TextExclusion all{-10, -10, 1000, 1e9};
    const ParagraphLayout covered = lay(para({run("a b c")}), 300, std::span(&all, 1));
    expect_invariants(covered, 5);
}

TEST_F(ParagraphLayoutTest, HostileInputStaysLinear) {
    using clock = std::chrono::steady_clock;
    struct Case {
        const char* what;
        ParagraphInput paragraph;
        double width;
    };
    ParagraphInput nan_size = para({run("abc def", std::numeric_limits<double>::quiet_NaN())});
    ParagraphInput tabs = para({run(std::string(1000, '\t') + "x")});
    ParagraphInput far_leader = para({run("a\tb")});
    far_leader.tab_stops = {{1e15, TabStopAlign::Right, TabStopLeader::Dot}};
    std::string big;
    while (big.size() < 10'000'000) big += "lorem ipsum dolor sit amet ";
    ParagraphInput huge = para({run(big)});
    const Case cases[] = {
        {"NaN size", nan_size, 300},
        {"a thousand tabs", tabs, 300},
        {"a leader to a far stop", far_leader, 300},
        {"a 10 MB run", huge, 400},
    };
    for (const auto& c : cases) {
        const auto start = clock::now();
        const ParagraphLayout l = lay(c.paragraph, c.width);
        EXPECT_LT(clock::now() - start, std::chrono::seconds(20)) << c.what;
        EXPECT_FALSE(l.lines.empty()) << c.what;
        // At most a glyph per byte of text, and leaders only as many as the line's band shows.
        std::size_t bytes = 0;
        for (const RunInput& r : c.paragraph.runs) bytes += r.text.size();
        EXPECT_LE(l.glyphs.size(), bytes + 64) << c.what;
    }
}

}  // namespace
}  // namespace ondrel::render
