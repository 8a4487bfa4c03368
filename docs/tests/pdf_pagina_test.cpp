// Page content: glyph items merged into runs, overprinted copies dropped, drawn bullets lined up
// with their text, and the page's runs, rules and images converted to top-down coordinates.
#include <gtest/gtest.h>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::OpenedPdf;
using testing::one_page_pdf;
using testing::stream_body;

TextItem glyph(std::string text, double x, double x_end, double y, double size = 10) {
    TextItem item;
    item.text = std::move(text);
    item.x = x;
    item.x_end = x_end;
    item.y = y;
    item.size = size;
    return item;
}

// Glyphs of `word` side by side from x, each `advance` wide.
std::vector<TextItem> word(std::string_view text, double x, double y, double advance = 5, double size = 10) {
    std::vector<TextItem> items;
    for (char c : text) {
        items.push_back(glyph(std::string(1, c), x, x + advance, y, size));
        x += advance;
    }
    return items;
}

std::vector<TextItem> concat(std::initializer_list<std::vector<TextItem>> parts) {
    std::vector<TextItem> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::vector<std::string> texts(const std::vector<TextItem>& runs) {
    std::vector<std::string> out;
    for (const TextItem& r : runs) out.push_back(r.text);
    return out;
}

TEST(PdfPageContent, GlyphsMergeIntoRuns) {
    struct Case {
        std::string name;
        std::vector<TextItem> glyphs;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {"adjacent glyphs", word("Hello", 0, 700), {"Hello"}},
        {"a space glyph splits", concat({word("Hello", 0, 700), {glyph(" ", 25, 28, 700)}, word("World", 28, 700)}),
         {"Hello", "World"}},
        {"a no-break space splits", concat({word("ab", 0, 700), {glyph("\u00A0", 10, 13, 700)}, word("cd", 13, 700)}), {"ab", "cd"}},
        {"gap of 2 at size 10", concat({word("A", 0, 700), word("B", 7, 700)}), {"A", "B"}},
        {"gap of 1.5 at size 10", concat({word("A", 0, 700), word("B", 6.5, 700)}), {"AB"}},
        {"overlap of 5 at size 10", concat({word("A", 0, 700), word("B", 0, 700)}), {"A", "B"}},
        {"overlap of 4.9", concat({word("A", 0, 700), word("B", 0.1, 700)}), {"AB"}},
        {"4 points lower", concat({word("A", 0, 700), word("B", 5, 696)}), {"A", "B"}},
        {"2.9 points lower", concat({word("A", 0, 700), word("B", 5, 697.1)}), {"AB"}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(merge_glyph_items(c.glyphs)), c.runs) << c.name;

    const auto runs = merge_glyph_items(concat({word("a", 0, 700, 5, 10), word("B", 5, 701, 8, 14)}));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].size, 14);  // the larger size
    EXPECT_EQ(runs[0].y, 700);     // the first glyph's baseline
    EXPECT_EQ(runs[0].x_end, 13);
}

TEST(PdfPageContent, OverprintedCopiesAreDropped) {
    struct Case {
        std::string name;
        std::vector<TextItem> runs;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"copy 0.5 to the right", {glyph("Word", 0, 20, 700), glyph("Word", 0.5, 20.5, 700)}, {"Word"}},
        {"copy 1.5 to the right", {glyph("Word", 0, 20, 700), glyph("Word", 1.5, 21.5, 700)}, {"Word", "Word"}},
        {"another text", {glyph("Word", 0, 20, 700), glyph("Ward", 0.5, 20.5, 700)}, {"Word", "Ward"}},
        {"eight runs between", concat({{glyph("W", 0, 5, 700)}, word("abcdefgh", 100, 500, 20), {glyph("W", 0, 5, 700)}}),
         {"W", "a", "b", "c", "d", "e", "f", "g", "h", "W"}},
        {"seven runs between", concat({{glyph("W", 0, 5, 700)}, word("abcdefg", 100, 500, 20), {glyph("W", 0, 5, 700)}}),
         {"W", "a", "b", "c", "d", "e", "f", "g"}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts(drop_overprinted(c.runs)), c.kept) << c.name;
}

TEST(PdfPageContent, DrawnBulletsLineUpWithTheirText) {
    // A dot 4 pt high (size 11.43) whose centre lies 3.5 pt above the baseline of 10 pt text.
    auto dot = [](double x_end, double centre_y, double height) {
        const double size = height / 0.35;
        return glyph("\u2022", x_end - height, x_end, centre_y - 0.3 * size, size);
    };
    const TextItem text = glyph("Item", 106, 130, 700, 10);
    struct Case {
        std::string name;
        TextItem bullet;
        std::vector<TextItem> runs;
        std::optional<double> kept_y;
    };
    const Case cases[] = {
        {"next to its text", dot(100, 703.5, 4), {text}, 700},
        {"45 pt to the left", dot(61, 703.5, 4), {text}, std::nullopt},
        {"centred 9 pt above", dot(100, 709, 4), {text}, std::nullopt},
        {"7.5 pt high", dot(100, 703.5, 7.5), {text}, std::nullopt},
        {"right of the text", dot(140, 703.5, 4), {text}, std::nullopt},
        {"no runs", dot(100, 703.5, 4), {}, std::nullopt},
        {"first matching run wins", dot(100, 703.5, 4), {glyph("a", 104, 110, 701, 9), text}, 701},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kept = match_bullets({c.bullet}, c.runs);
        ASSERT_EQ(kept.size(), c.kept_y ? 1u : 0u);
        if (!c.kept_y) continue;
        EXPECT_EQ(kept[0].y, *c.kept_y);
        EXPECT_EQ(kept[0].x, c.bullet.x);
        EXPECT_EQ(kept[0].text, "\u2022");
        EXPECT_NE(kept[0].size, c.bullet.size);
    }
}

PdfResult<BuiltPage> build(std::string_view content, std::string_view media_box = "[0 0 612 792]",
                           std::vector<std::pair<std::uint32_t, std::string>> objects = {}) {
    objects.emplace_back(5, testing::half_em_font("ABCDEF+Arial-BoldItalicMT"));
    OpenedPdf pdf(one_page_pdf(content, "<< /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >> >>", objects, media_box));
    if (!pdf.ok()) return std::unexpected(PdfError::malformado("arquivo"));
    auto pages = collect_pages(pdf.file());
    if (!pages || pages->empty()) return std::unexpected(PdfError::malformado("páginas"));
    return build_page_content(pdf.file(), pages->front());
}

TEST(PdfPageContent, RunsRulesAndImagesInTopDownCoordinates) {
    const auto built = build("1 0 0 rg BT /F1 12 Tf 72 720 Td (Hi) Tj ET 0 g 50 400 200 1 re f "
                             "q 100 0 0 50 10 20 cm /Im1 Do Q",
                             "[0 0 612 792]",
                             {{6, stream_body("/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray", "\x80")}});
    ASSERT_TRUE(built.has_value());
    const PdfPageContent& page = built->content;
    ASSERT_EQ(page.runs.size(), 1u);
    const PdfTextRun& run = page.runs[0];
    EXPECT_EQ(run.text, "Hi");
    EXPECT_EQ(run.font_name, "Arial");
    EXPECT_TRUE(run.bold && run.italic);
    EXPECT_EQ(run.color, "FF0000");
    EXPECT_EQ(run.left, 72);
    EXPECT_EQ(run.right, 84);
    EXPECT_EQ(run.baseline, 72);
    EXPECT_EQ(run.top, 63);
    EXPECT_EQ(run.bottom, 75);
    EXPECT_EQ(run.size, 12);
    const std::vector<RuleSegment> rules = {{50, 391.5f, 250, 391.5f}};
    EXPECT_EQ(page.rules, rules);
    ASSERT_EQ(page.images.size(), 1u);
    EXPECT_EQ(page.images[0].left, 10);
    EXPECT_EQ(page.images[0].right, 110);
    EXPECT_EQ(page.images[0].top, 722);
    EXPECT_EQ(page.images[0].bottom, 772);
    EXPECT_EQ(page.page_size, (std::array<float, 2>{612, 792}));
    EXPECT_EQ(built->counters.glyph_count, 2u);
}

TEST(PdfPageContent, RunsOffThePageAreDroppedAndTheBoxOriginApplies) {
    struct Case {
        std::string name;
        std::string content;
        std::string media_box;
        std::vector<std::string> runs;
        float left;
    };
    const Case cases[] = {
        // One glyph 6 wide: its centre lies 3 right of x.
        {"centre 3 left of the page", "BT /F1 12 Tf -6 100 Td (A) Tj ET", "[0 0 612 792]", {}, 0},
        {"centre 1.5 left of the page", "BT /F1 12 Tf -4.5 100 Td (A) Tj ET", "[0 0 612 792]", {"A"}, -4.5f},
        {"baseline 3 above the page", "BT /F1 12 Tf 100 795 Td (A) Tj ET", "[0 0 612 792]", {}, 0},
        {"box origin moved", "BT /F1 12 Tf 150 250 Td (A) Tj ET", "[100 200 400 500]", {"A"}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto built = build(c.content, c.media_box);
        ASSERT_TRUE(built.has_value());
        std::vector<std::string> got;
        for (const auto& run : built->content.runs) got.push_back(run.text);
        EXPECT_EQ(got, c.runs);
        if (!got.empty()) { EXPECT_EQ(built->content.runs[0].left, c.left); }
    }
    const auto moved = build("BT /F1 12 Tf 150 250 Td (A) Tj ET", "[100 200 400 500]");
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->content.runs[0].baseline, 250);
    EXPECT_EQ(moved->content.page_size, (std::array<float, 2>{300, 300}));
}

TEST(PdfPageContent, BulletsFollowTheRunsAndDuplicatesGo) {
    const auto built = build("BT /F1 10 Tf 106 700 Td (Item) Tj ET BT /F1 10 Tf 106.5 700 Td (Item) Tj ET "
                             "96 701.5 4 4 re f 20 20 4 4 re f");
    ASSERT_TRUE(built.has_value());
    const auto& runs = built->content.runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "Item");
    EXPECT_EQ(runs[1].text, "\u2022");
    EXPECT_EQ(runs[1].baseline, runs[0].baseline);
    EXPECT_EQ(runs[1].size, 10);
    EXPECT_EQ(runs[1].left, 96);
}

TEST(PdfPageContent, ContentErrorsFailThePage) {
    const auto bad_form = build("/Im1 Do", "[0 0 612 792]", {{6, stream_body("/Subtype /Form /Filter /Nope", "x")}});
    ASSERT_FALSE(bad_form.has_value());
    EXPECT_EQ(bad_form.error().kind(), PdfError::Kind::Malformado);

    OpenedPdf pdf(one_page_pdf("BT /F1 10 Tf (A) Tj ET /Im1 Do", "<< /XObject << /Im1 5 0 R >> >>",
                               {{5, stream_body("/Subtype /Form", "")}}));
    ASSERT_TRUE(pdf.ok());
    auto pages = collect_pages(pdf.file());
    ASSERT_TRUE(pages.has_value());
    ASSERT_TRUE(page_content_bytes(pdf.file(), pages->front()).has_value());  // loaded before time runs out
    const std::uint64_t objects_before = pdf.file().budget.parsed_objects;
    pdf.file().budget.deadline = Clock::now() - std::chrono::seconds(1);
    const auto late = build_page_content(pdf.file(), pages->front());
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().kind(), PdfError::Kind::TempoEsgotado);
    EXPECT_EQ(pdf.file().budget.parsed_objects, objects_before);  // the glyph's charge was given back
}

}  // namespace
}  // namespace ondrel::docs::pdf
