// The content-stream interpreter and text showing: glyph positions under the text and graphics
// matrices, rotated and mirrored text, TJ gaps, fill colours, rules and bullets from paths, the
// saved-state stack, forms, inline images, fonts selected per page, the operator cap, the deadline
// at each XObject and the import's budget for glyph items.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::OpenedPdf;
using testing::one_page_pdf;
using testing::half_em_font;
using testing::stream_body;

const char* const kFontResources = "<< /Font << /F1 5 0 R >> >>";

// One page run through the interpreter, the collector kept for inspection.
class PageRun {
public:
    explicit PageRun(std::string_view content, std::string resources = kFontResources,
                     std::vector<std::pair<std::uint32_t, std::string>> objects = {})
        : pdf_(one_page_pdf(content, resources, with_font(std::move(objects)))) {
        if (!pdf_.ok()) return;
        auto pages = collect_pages(pdf_.file());
        EXPECT_TRUE(pages && pages->size() == 1);
        if (!pages || pages->empty()) return;
        page_ = pages->front();
        collector_ = std::make_unique<PageCollector>(pdf_.file());
        auto bytes = page_content_bytes(pdf_.file(), page_);
        result = bytes ? run_content_stream(*collector_, *bytes, page_.resources, GraphicsState{}, 0)
                       : PdfResult<void>(std::unexpected(bytes.error()));
    }

    PageCollector& c() { return *collector_; }
    PdfFile& file() { return pdf_.file(); }
    std::string texts() const {
        std::string out;
        for (const TextItem& item : collector_->text_items) out += item.text;
        return out;
    }
    PdfResult<void> result = std::unexpected(PdfError::malformado("não executado"));

private:
    static std::vector<std::pair<std::uint32_t, std::string>> with_font(std::vector<std::pair<std::uint32_t, std::string>> objects) {
        objects.emplace_back(5, half_em_font());
        return objects;
    }
    OpenedPdf pdf_;
    PdfPage page_;
    std::unique_ptr<PageCollector> collector_;
};

struct Placed {
    std::string text;
    double x, x_end, y, size;
};

TEST(PdfContent, GlyphsArePlacedByTheTextAndGraphicsMatrices) {
    struct Case {
        std::string name;
        std::string content;
        std::vector<Placed> items;
    };
    const Case cases[] = {
        {"Td and Tj", "BT /F1 12 Tf 100 700 Td (Hi) Tj ET", {{"H", 100, 106, 700, 12}, {"i", 106, 112, 700, 12}}},
        {"cm moves glyphs", "1 0 0 1 50 50 cm BT /F1 12 Tf 100 700 Td (A) Tj ET", {{"A", 150, 156, 750, 12}}},
        {"cm scales size and advance", "2 0 0 2 0 0 cm BT /F1 12 Tf 10 10 Td (AB) Tj ET",
         {{"A", 20, 32, 20, 24}, {"B", 32, 44, 20, 24}}},
        {"Tz 50 halves the advance, not the size", "BT /F1 12 Tf 50 Tz 100 700 Td (AB) Tj ET",
         {{"A", 100, 103, 700, 12}, {"B", 103, 106, 700, 12}}},
        {"character and word spacing", "BT /F1 10 Tf 2 Tc 3 Tw 0 0 Td (A B) Tj ET",
         {{"A", 0, 5, 0, 10}, {" ", 7, 12, 0, 10}, {"B", 17, 22, 0, 10}}},
        {"rise raises y only", "BT /F1 12 Tf 3 Ts 100 700 Td (A) Tj ET", {{"A", 100, 106, 703, 12}}},
        {"Tm then TD, T* and '", "BT /F1 12 Tf 1 0 0 1 72 720 Tm 0 -14 TD (A) Tj T* (B) Tj (C) ' ET",
         {{"A", 72, 78, 706, 12}, {"B", 72, 78, 692, 12}, {"C", 72, 78, 678, 12}}},
        {"\" sets spacing and moves a line", "BT /F1 10 Tf 12 TL 0 100 Td 1 2 (AB) \" ET",
         {{"A", 0, 5, 88, 10}, {"B", 7, 12, 88, 10}}},
        {"text before any Tf uses Helvetica at 12", "BT 0 0 Td (A) Tj ET", {{"A", 0, 0.667 * 12, 0, 12}}},
        {"a missing font is Helvetica", "BT /F9 10 Tf (W) Tj ET", {{"W", 0, 9.44, 0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRun run(c.content);
        ASSERT_TRUE(run.result.has_value());
        const auto& items = run.c().text_items;
        ASSERT_EQ(items.size(), c.items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].text, c.items[i].text);
            EXPECT_NEAR(items[i].x, c.items[i].x, 1e-9);
            EXPECT_NEAR(items[i].x_end, c.items[i].x_end, 1e-9);
            EXPECT_NEAR(items[i].y, c.items[i].y, 1e-9);
            EXPECT_NEAR(items[i].size, c.items[i].size, 1e-9);
        }
    }
}

std::string rotated_text(double degrees, double scale_x = 1) {
    const double r = degrees * std::numbers::pi / 180;
    return "BT /F1 12 Tf " + std::to_string(scale_x * std::cos(r)) + " " + std::to_string(std::sin(r)) + " " +
           std::to_string(-std::sin(r)) + " " + std::to_string(std::cos(r)) + " 100 100 Tm (Abc) Tj ET";
}

TEST(PdfContent, RotatedAndMirroredGlyphsAreDroppedAndCounted) {
    struct Case {
        std::string name;
        std::string content;
        std::size_t items;
        std::uint64_t rotated;
    };
    const Case cases[] = {
        {"upright", rotated_text(0), 3, 0},
        {"turned 10 degrees", rotated_text(10), 3, 0},
        {"turned 12 degrees", rotated_text(12), 0, 3},
        {"turned 90 degrees", "BT /F1 12 Tf 0 1 -1 0 100 100 Tm (Abc) Tj ET", 0, 3},
        {"mirrored", rotated_text(0, -1), 0, 3},
        {"mirrored by cm", "-1 0 0 1 500 0 cm " + rotated_text(0), 0, 3},
    };
    for (const Case& c : cases) {
        PageRun run(c.content);
        ASSERT_TRUE(run.result.has_value()) << c.name;
        EXPECT_EQ(run.c().text_items.size(), c.items) << c.name;
        EXPECT_EQ(run.c().counters.rotated_glyph_count, c.rotated) << c.name;
        EXPECT_EQ(run.c().counters.glyph_count, 3u) << c.name;
    }
}

TEST(PdfContent, WideTjGapsBecomeSpaces) {
    struct Case {
        std::string name;
        std::string content;
        std::string texts;
        double world_x;  // x of the first glyph after the gap
    };
    const Case cases[] = {
        {"-200 adds a space", "BT /F1 10 Tf [(Hello) -200 (World)] TJ ET", "Hello World", 25 + 2},
        {"-150 does not", "BT /F1 10 Tf [(Hello) -150 (World)] TJ ET", "HelloWorld", 25 + 1.5},
        {"-180 exactly does not", "BT /F1 10 Tf [(Hello) -180 (World)] TJ ET", "HelloWorld", 25 + 1.8},
        {"positive moves left", "BT /F1 10 Tf [(Hello) 100 (World)] TJ ET", "HelloWorld", 25 - 1},
        {"a gap before any glyph adds nothing", "BT /F1 10 Tf [-300 (A)] TJ ET", "A", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRun run(c.content);
        ASSERT_TRUE(run.result.has_value());
        EXPECT_EQ(run.texts(), c.texts);
        const auto& items = run.c().text_items;
        const auto first_after = std::find_if(items.begin(), items.end(), [](const TextItem& i) {
            return i.text == "W" || i.text == "A";
        });
        ASSERT_NE(first_after, items.end());
        EXPECT_NEAR(first_after->x, c.world_x, 1e-9);
    }
    // The space copies the last glyph's place.
    PageRun run("BT /F1 10 Tf [(Hello) -200 (World)] TJ ET");
    const auto& items = run.c().text_items;
    ASSERT_GE(items.size(), 6u);
    EXPECT_EQ(items[5].text, " ");
    EXPECT_EQ(items[5].x, items[4].x);
    EXPECT_EQ(items[5].x_end, items[4].x_end);
}

TEST(PdfContent, GlyphTextsAreNormalisedAndUnmappedCodesCounted) {
    const std::string to_unicode = stream_body("", "beginbfchar <41> <FB01> <42> <00A0> <43> <0000> endbfchar");
    const std::string font = "<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /Widths [500 500 500] /ToUnicode 7 0 R "
                             "/Encoding << /Differences [68 /.notdef] >> >>";
    PageRun run("BT /F2 10 Tf (ABCDA) Tj ET", "<< /Font << /F2 6 0 R >> >>", {{6, font}, {7, to_unicode}});
    ASSERT_TRUE(run.result.has_value());
    const auto& items = run.c().text_items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "fi");
    EXPECT_EQ(items[1].text, " ");
    EXPECT_EQ(items[2].text, "\uFFFD");  // D: no text
    EXPECT_EQ(items[3].text, "fi");
    EXPECT_DOUBLE_EQ(items[2].x, 15);  // C gave no item but advanced
    EXPECT_EQ(run.c().counters.unmapped_glyph_count, 1u);
    EXPECT_EQ(run.c().counters.glyph_count, 5u);
}

TEST(PdfContent, FillColoursAndNearBlack) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"0.5 g", "808080"},
        {"0 0 0 rg", std::nullopt},
        {"0.05 g", std::nullopt},  // 13 * 3 = 39: near black
        {"0.06 g", "0F0F0F"},
        {"1 0 0 rg", "FF0000"},
        {"1 0 0 0 k", "00FFFF"},
        {"0 0 0 1 k", std::nullopt},
        {"2 -1 0.5 rg", "FF0080"},
        {"0 0 1 sc", "0000FF"},
        {"/P0 0 1 0 scn", "00FF00"},
        {"1 0 0 rg /P0 scn", "FF0000"},  // no number: unchanged
        {"1 0 0 rg /DeviceRGB cs", std::nullopt},
        {"1 0 0 rg 0.5 0.5 scn", "FF0000"},  // two numbers: unchanged
        {"1 0 0 rg g", std::nullopt},  // g without operand is black
    };
    for (const auto& [ops, expected] : cases) {
        PageRun run(ops + " BT /F1 12 Tf (A) Tj ET");
        ASSERT_EQ(run.c().text_items.size(), 1u) << ops;
        EXPECT_EQ(run.c().text_items[0].color, expected) << ops;
    }
}

TEST(PdfContent, PathsGiveRulesAndBullets) {
    struct Case {
        std::string name;
        std::string content;
        std::vector<RuleSegment> rules;
        std::size_t bullets;
    };
    // A circle of diameter d centred at (100, 100) with four Bezier curves.
    auto circle = [](double d) {
        const double r = d / 2, k = 0.5523 * r;
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "%g 100 m %g %g %g %g 100 %g c %g %g %g %g %g 100 c %g %g %g %g 100 %g c %g %g %g %g %g 100 c f",
                      100 + r, 100 + r, 100 + k, 100 + k, 100 + r, 100 + r, 100 - k, 100 + r, 100 - r, 100 + k, 100 - r,
                      100 - r, 100 - k, 100 - k, 100 - r, 100 - r, 100 + k, 100 - r, 100 + r, 100 - k, 100 + r);
        return std::string(buf);
    };
    const Case cases[] = {
        {"stroked diagonal", "10 10 m 300 200 l S", {}, 0},
        {"stroked near-horizontal line", "10 100 m 300 100.5 l S", {{10, 100, 300, 100.5f}}, 0},
        {"stroked short line", "10 100 m 11 100.5 l S", {}, 0},
        {"stroked rectangle gives four sides", "10 20 100 50 re S",
         {{10, 20, 110, 20}, {10, 70, 110, 70}, {10, 20, 10, 70}, {110, 20, 110, 70}}, 0},
        {"closed path stroked", "10 10 m 200 10 l 200 10.5 l h s", {{10, 10, 200, 10}, {10, 10, 200, 10.5f}}, 0},
        {"filled thin rectangle", "50 400 200 1 re f", {{50, 400.5f, 250, 400.5f}}, 0},
        {"filled thin vertical", "50 400 1 100 re f", {{50.5f, 400, 50.5f, 500}}, 0},
        {"filled 3x3 square", "50 400 3 3 re f", {}, 1},
        {"filled large rectangle", "50 400 100 100 re f", {}, 0},
        {"filled small circle", circle(5), {}, 1},
        {"filled large circle", circle(10), {}, 0},
        {"n clears the path", "50 400 3 3 re n f", {}, 0},
        {"two squares are no bullet", "50 400 3 3 re 60 400 3 3 re f", {}, 0},
        {"fill and stroke of a square", "50 400 3 3 re B", {{50, 400, 53, 400}, {50, 403, 53, 403}, {50, 400, 50, 403}, {53, 400, 53, 403}}, 1},
        {"cm applies to paths", "2 0 0 2 10 10 cm 0 0 100 0.5 re f", {{10, 10.5f, 210, 10.5f}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRun run(c.content);
        ASSERT_TRUE(run.result.has_value());
        EXPECT_EQ(run.c().rules, c.rules);
        EXPECT_EQ(run.c().bullets.size(), c.bullets);
    }
    PageRun square("50 400 3 3 re f");
    ASSERT_EQ(square.c().bullets.size(), 1u);
    const TextItem& bullet = square.c().bullets[0];
    EXPECT_EQ(bullet.text, "\u2022");
    EXPECT_DOUBLE_EQ(bullet.x, 50);
    EXPECT_DOUBLE_EQ(bullet.x_end, 53);
    EXPECT_NEAR(bullet.size, 3 / 0.35, 1e-9);
    EXPECT_NEAR(bullet.y, 401.5 - 0.3 * 3 / 0.35, 1e-9);
    EXPECT_EQ(bullet.font->family, "Arial");
}

TEST(PdfContent, SavedStatesAreBounded) {
    // 257 q: the 257th is ignored; each Q pops, so after 256 Q the first state (red) is back.
    std::string content = "1 0 0 rg ";
    for (int i = 0; i < 257; ++i) content += "q 0 1 0 rg ";
    for (int i = 0; i < 256; ++i) content += "Q ";
    content += "BT /F1 12 Tf (A) Tj ET Q BT (B) Tj ET";
    PageRun run(content);
    ASSERT_EQ(run.c().text_items.size(), 2u);
    EXPECT_EQ(run.c().text_items[0].color, "FF0000");
    EXPECT_EQ(run.c().text_items[1].color, "FF0000");  // the last Q found nothing to pop

    PageRun text_state("BT /F1 10 Tf q 0 0 1 rg 100 100 Td Q (A) Tj ET");  // Td is not undone by Q
    ASSERT_EQ(text_state.c().text_items.size(), 1u);
    EXPECT_EQ(text_state.c().text_items[0].x, 100);
    EXPECT_FALSE(text_state.c().text_items[0].color.has_value());
}

std::string form(std::string_view content, std::string_view extra = "") {
    return stream_body("/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + std::string(extra), content);
}

TEST(PdfContent, FormsRunNestedWithTheirMatrixAndResources) {
    {
        PageRun run("q 1 0 0 1 100 0 cm /Fm1 Do Q", "<< /XObject << /Fm1 6 0 R >> >>",
                    {{6, form("BT /F1 10 Tf 0 0 Td (A) Tj ET", "/Matrix [1 0 0 1 0 50] /Resources << /Font << /F1 5 0 R >> >>")}});
        ASSERT_TRUE(run.result.has_value());
        ASSERT_EQ(run.c().text_items.size(), 1u);
        EXPECT_DOUBLE_EQ(run.c().text_items[0].x, 100);
        EXPECT_DOUBLE_EQ(run.c().text_items[0].y, 50);
        EXPECT_TRUE(run.c().forms_in_progress.empty());
    }
    {
        PageRun run("/Fm1 Do", "<< /XObject << /Fm1 6 0 R >> /Font << /F1 5 0 R >> >>",
                    {{6, form("BT /F1 10 Tf (A) Tj ET /Fm1 Do", "/Resources << /XObject << /Fm1 6 0 R >> /Font << /F1 5 0 R >> >>")}});
        ASSERT_TRUE(run.result.has_value());
        EXPECT_EQ(run.texts(), "A");  // a form that draws itself runs once
    }
    {
        // Forms 6..18 each draw a letter and the next: 13 nested forms run the first 12.
        std::vector<std::pair<std::uint32_t, std::string>> objects;
        std::string expected;
        for (std::uint32_t n = 6; n <= 18; ++n) {
            const std::string letter(1, static_cast<char>('A' + n - 6));
            const std::string next = "/Resources << /Font << /F1 5 0 R >> /XObject << /N " + std::to_string(n + 1) + " 0 R >> >>";
            objects.emplace_back(n, form("BT /F1 10 Tf (" + letter + ") Tj ET /N Do", next));
            if (n < 18) expected += letter;
        }
        objects.emplace_back(19, form("BT /F1 10 Tf (Z) Tj ET"));
        PageRun run("/N Do", "<< /XObject << /N 6 0 R >> >>", objects);
        ASSERT_TRUE(run.result.has_value());
        EXPECT_EQ(run.texts(), expected);
    }
    {
        PageRun run("/Fm1 Do", "<< /XObject << /Fm1 6 0 R >> >>",
                    {{6, stream_body("/Subtype /Form /Filter /NoSuchFilter", "x")}});
        ASSERT_FALSE(run.result.has_value());
        EXPECT_EQ(run.result.error().kind(), PdfError::Kind::Malformado);
    }
}

// A form drawn on every page decodes once for the file, not once per page.
TEST(PdfContent, FormContentIsDecodedOncePerFile) {
    const std::string content = "BT /F1 10 Tf (A) Tj ET";
    const std::string packed = testing::zlib_compress(content);
    PageRun run("/Fm1 Do /Fm1 Do", "<< /XObject << /Fm1 6 0 R >> /Font << /F1 5 0 R >> >>",
                {{6, stream_body("/Subtype /Form /Filter /FlateDecode", packed)}});
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.texts(), "AA");
    PageCollector next_page(run.file());
    const std::uint64_t decoded = run.file().budget.decoded_bytes;
    const auto resources = std::make_shared<const PdfDict>(*testing::parsed("<< /XObject << /Fm1 6 0 R >> >>").as_dict());
    ASSERT_TRUE(run_content_stream(next_page, "/Fm1 Do", resources, GraphicsState{}, 0).has_value());
    EXPECT_EQ(next_page.text_items.size(), 1u);
    EXPECT_EQ(run.file().budget.decoded_bytes, decoded);
}

TEST(PdfContent, InlineImagesAreSkipped) {
    const std::pair<std::string, std::string> cases[] = {
        {"BT /F1 10 Tf (A) Tj ET BI /W 2 /H 1 ID xxEIxx EI BT /F1 10 Tf (B) Tj ET", "AB"},
        {"BI /W 1 ID \x01\x02\nEI\nBT /F1 10 Tf (C) Tj ET", "C"},
        {"BT /F1 10 Tf (A) Tj ET BI /W 1 ID abc", "A"},
        {"BI", ""},
    };
    for (const auto& [content, texts] : cases) {
        PageRun run(content);
        ASSERT_TRUE(run.result.has_value()) << content;
        EXPECT_EQ(run.texts(), texts) << content;
        EXPECT_EQ(run.c().counters.skipped_image_count, 1u) << content;
    }
}

TEST(PdfContent, FontsAreCachedPerPageByReferenceOrName) {
    OpenedPdf pdf(one_page_pdf("", "<< >>", {{5, "<< /BaseFont /Times-Roman >>"}, {6, "<< /BaseFont /Courier >>"}}));
    ASSERT_TRUE(pdf.ok());
    PageCollector collector(pdf.file());
    auto dict = [](std::string_view text) { return std::make_shared<const PdfDict>(*testing::parsed(text).as_dict()); };
    const SharedFont by_ref_a = select_font(collector, dict("<< /Font << /F1 5 0 R >> >>"), "F1");
    const SharedFont by_ref_b = select_font(collector, dict("<< /Font << /F1 6 0 R >> >>"), "F1");
    EXPECT_EQ(by_ref_a->family, "Times New Roman");
    EXPECT_EQ(by_ref_b->family, "Courier New");
    const SharedFont direct_a = select_font(collector, dict("<< /Font << /F1 << /BaseFont /Courier >> /F2 5 0 R >> >>"), "F1");
    const SharedFont direct_b = select_font(collector, dict("<< /Font << /F1 << /BaseFont /Symbol >> /F3 5 0 R >> >>"), "F1");
    EXPECT_EQ(direct_a, direct_b);  // same key nome:F1:2
    EXPECT_TRUE(collector.font_cache.contains("nome:F1:2"));
    EXPECT_EQ(select_font(collector, dict("<< /Font << /F1 5 0 R >> >>"), "F1"), by_ref_a);
    EXPECT_EQ(select_font(collector, dict("<< >>"), "F9")->family, "Arial");
}

TEST(PdfContent, OperatorsPastTheCapAreNotRun) {
    std::string content;
    content.reserve(MAX_OPERATORS_PER_PAGE * 2 + 64);
    for (std::uint64_t i = 0; i + 3 < MAX_OPERATORS_PER_PAGE; ++i) content += "n\n";
    content += "BT /F1 10 Tf (A) Tj (B) Tj ET";  // Tj (A) is the 5,000,000th operator
    PageRun run(content);
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.texts(), "A");
}

TEST(PdfContent, DeadlineIsReadEvery65536OperatorsAndAtEachXObject) {
    const std::string resources = "<< /XObject << /Fm1 6 0 R >> /Font << /F1 5 0 R >> >>";
    auto repeated = [](std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) out += "n ";
        return out;
    };
    const std::pair<std::string, bool> cases[] = {
        {"BT /F1 10 Tf (A) Tj ET", true},
        {"/Fm1 Do", false},
        {repeated(65'535), true},
        {repeated(65'536), false},
    };
    PageRun run("", resources, {{6, form("BT /F1 10 Tf (A) Tj ET")}});
    run.file().budget.deadline = Clock::now() - std::chrono::seconds(1);
    const auto dict = std::make_shared<const PdfDict>(*testing::parsed(resources).as_dict());
    for (const auto& [content, succeeds] : cases) {
        PageCollector late(run.file());
        const auto ran = run_content_stream(late, content, dict, GraphicsState{}, 0);
        EXPECT_EQ(ran.has_value(), succeeds) << content.substr(0, 30);
        if (!ran) { EXPECT_EQ(ran.error().kind(), PdfError::Kind::TempoEsgotado); }
    }
}

// Glyph items count in the import's object budget: a page of more glyphs than it allows ends in
// an error; what a finished page charged for its items is given back.
TEST(PdfContent, GlyphItemsCountInTheImportBudget) {
    PageRun run("BT /F1 10 Tf (ABC) Tj ET");
    ASSERT_TRUE(run.result.has_value());
    EXPECT_EQ(run.c().charged_items, 3u);
    PdfBudget& budget = run.file().budget;
    budget.object_bytes = MAX_IMPORT_OBJECT_BYTES - 2 * sizeof(TextItem);
    PageCollector full(run.file());
    const auto resources = std::make_shared<const PdfDict>(*testing::parsed(kFontResources).as_dict());
    const auto ran = run_content_stream(full, "BT /F1 10 Tf (ABCDEF) Tj ET", resources, GraphicsState{}, 0);
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().kind(), PdfError::Kind::GrandeDemais);
    EXPECT_LT(full.text_items.size(), 6u);
}

}  // namespace
}  // namespace ondrel::docs::pdf
