#include <gtest/gtest.h>

#include <cmath>

#include "render/pdf_export/page_content_writer.hpp"
#include "render/pdf_export/pdf_primitives.hpp"
#include "render/pdf_export/shading.hpp"
#include "render/pdf_export/standard_font_text.hpp"

namespace ondrel::render::pdf {
namespace {

constexpr Rgba red{255, 0, 0, 255};
constexpr Rgba blue{0, 0, 255, 255};

struct Page {
    PageContentWriter writer;
    DisplayTables tables;
    PdfNotes notes;

    std::string draw(const DisplayItem& item) {
        const std::size_t before = writer.content.size();
        write_pdf_page_content(writer, item, tables, notes);
        return writer.content.substr(before);
    }
};

item::Rect rect(Paint fill, double x = 0, double y = 0, double w = 10, double h = 10) {
    return {.fill = std::move(fill), .x = x, .y = y, .w = w, .h = h};
}

TEST(PageContent, ColourAndAlphaCaches) {
    Page p;
    EXPECT_EQ(p.draw(rect(paint::Solid{red})), "1 0 0 rg\n0 0 10 10 re f\n");
    EXPECT_EQ(p.draw(rect(paint::Solid{red})), "0 0 10 10 re f\n");
    // Same red, other alpha: another colour for every cache, and a graphics state.
    EXPECT_EQ(p.draw(rect(paint::Solid{{255, 0, 0, 128}})), "/GS0 gs\n1 0 0 rg\n0 0 10 10 re f\n");
    EXPECT_EQ(p.draw(rect(paint::Solid{red})), "/GS1 gs\n1 0 0 rg\n0 0 10 10 re f\n");
    ASSERT_EQ(p.writer.alpha_states.size(), 2u);
    EXPECT_EQ(p.writer.alpha_states[0], (AlphaPair{128, 255}));
    EXPECT_EQ(p.writer.alpha_states[1], (AlphaPair{255, 255}));
    EXPECT_TRUE(p.notes.list().empty());
}

TEST(PageContent, ItemsThatDrawNothing) {
    Page p;
    EXPECT_EQ(p.draw(rect(paint::None{})), "");
    EXPECT_EQ(p.draw(rect(paint::Solid{red}, std::nan(""))), "");
    EXPECT_EQ(p.draw(item::Path{.data = "M0 0 L1 1"}), "");
    EXPECT_EQ(p.draw(item::Picture{.x = 0, .y = 0, .w = 0, .h = 5}), "");
    EXPECT_TRUE(p.notes.list().empty());
    EXPECT_EQ(p.draw(rect(paint::Reference{7})), "");
    EXPECT_EQ(p.draw(item::ShapeEffect{}), "");
    EXPECT_EQ(p.notes.list(), (std::vector{PdfNote::ReferencePaint, PdfNote::EffectUnpainted}));
}

TEST(PageContent, RectStrokeAndPathPaintOperators) {
    Page p;
    auto stroked = rect(paint::Solid{red});
    stroked.stroke = paint::Solid{blue};
    stroked.stroke_width = 2;
    EXPECT_EQ(p.draw(stroked), "1 0 0 rg\n0 0 10 10 re f\n0 0 1 RG\n2 w\n0 0 10 10 re S\n");
    item::Path both{.data = "M0 0 L5 5 Z", .fill = paint::Solid{red}, .stroke = paint::Solid{blue}, .stroke_width = 2};
    EXPECT_EQ(p.draw(both), "0 0 m\n5 5 l\nh\nB\n");
    item::Path bad{.data = "M0 0 X", .fill = paint::Solid{red}};
    EXPECT_EQ(p.draw(bad), "");
    EXPECT_EQ(p.notes.list(), std::vector{PdfNote::PathUnreadable});
}

TEST(PageContent, BracketsAndTheirNotes) {
    Page p;
    EXPECT_EQ(p.draw(item::PushTransform{1, 0, 0, 1, 5, 6}), "q 1 0 0 1 5 6 cm\n");
    EXPECT_EQ(p.draw(item::PopClip{}), "Q\n");  // closes the transform anyway
    EXPECT_EQ(p.notes.list(), std::vector{PdfNote::InterleavedBrackets});
    EXPECT_EQ(p.draw(item::PopTransform{}), "");
    EXPECT_EQ(p.draw(item::PopTransform{}), "");
    EXPECT_EQ(p.notes.list(), (std::vector{PdfNote::InterleavedBrackets, PdfNote::UnbalancedStack}));

    Page q;
    EXPECT_EQ(q.draw(item::PushTransform{std::nan(""), 0, 0, 1, 0, 0}), "q 1 0 0 1 0 0 cm\n");
    EXPECT_EQ(q.draw(item::PushClipPath{"M0 0 B"}), "q\n");  // still a group, so the pop balances
    EXPECT_EQ(q.draw(item::PushClipRect{1, 2, 3, 4}), "q 1 2 3 4 re W n\n");
    EXPECT_EQ(q.draw(item::PushClipPath{"M0 0 L1 0 L1 1Z"}), "q 0 0 m\n1 0 l\n1 1 l\nh\nW n\n");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(q.draw(item::PopClip{}), "Q\n");
    EXPECT_EQ(q.draw(item::PopTransform{}), "Q\n");
    EXPECT_EQ(q.notes.list(), std::vector{PdfNote::PathUnreadable});
    EXPECT_TRUE(q.writer.groups.empty());
}

TEST(PageContent, PicturesByKeyWithOpacity) {
    Page p;
    p.tables.images[4] = 17;
    EXPECT_EQ(p.draw(item::Picture{.x = 1, .y = 2, .w = 30, .h = 20, .opacity = 0.5, .image = 4}),
              "/GS0 gs\nq 30 0 0 -20 1 22 cm /Im0 Do Q\n");
    EXPECT_EQ(p.writer.alpha_states[0], (AlphaPair{128, 128}));
    EXPECT_EQ(p.draw(item::Picture{.x = 1, .y = 2, .w = 30, .h = 20, .opacity = 1, .image = 4}),
              "/GS1 gs\nq 30 0 0 -20 1 22 cm /Im0 Do Q\n");
    EXPECT_EQ(p.writer.images, std::vector<std::uint32_t>{17});
    EXPECT_EQ(p.draw(item::Picture{.x = 1, .y = 2, .w = 30, .h = 20, .image = 5}), "");
    EXPECT_EQ(p.notes.list(), std::vector{PdfNote::ImageUnusable});
}

paint::Gradient gradient(std::vector<PaintStop> stops) { return {.stops = std::move(stops)}; }

TEST(GradientShading, StopFunctions) {
    struct Case {
        std::vector<PaintStop> stops;
        std::string function;
    };
    const char* red_blue = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
    const char* red_red = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [1 0 0] /N 1 >>";
    const char* blue_blue = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 0 1] /N 1 >>";
    const Case cases[] = {
        {{{0, red}, {1, blue}}, red_blue},
        {{{0.2, red}, {0.8, blue}},
         "<< /FunctionType 3 /Domain [0 1] /Functions [" + std::string(red_red) + ' ' + red_blue + ' ' + blue_blue +
             "] /Bounds [0.2 0.8] /Encode [0 1 0 1 0 1] >>"},
        {{{0.5, red}, {0.5, blue}},
         "<< /FunctionType 3 /Domain [0 1] /Functions [" + std::string(red_red) + ' ' + red_blue +
             "] /Bounds [0.5] /Encode [0 1 0 1] >>"},
    };
    for (const Case& c : cases) EXPECT_EQ(build_gradient_function(c.stops), c.function);
    EXPECT_FALSE(build_gradient_function({}).has_value());
}

TEST(GradientShading, ClampStops) {
    const std::vector<PaintStop> in{{-0.5, red}, {0.3, red}, {1.7, red}, {std::nan(""), blue}};
    std::vector<double> positions;
    for (const PaintStop& s : clamp_gradient_stops(in)) positions.push_back(s.position);
    EXPECT_EQ(positions, (std::vector<double>{0, 0.3, 1, 0}));
}

TEST(GradientShading, GeometryAndFallbacks) {
    struct Case {
        paint::Gradient paint;
        double w, h;
        const char* coords;  // nothing: painted flat with a note
    };
    auto linear = [](double angle) {
        auto g = gradient({{0, red}, {1, blue}});
        g.angle_deg = angle;
        return g;
    };
    auto radial = [](bool larger) {
        auto g = gradient({{0, red}, {1, blue}});
        g.radial = true;
        g.radius_from_larger_side = larger;
        return g;
    };
    const Case cases[] = {
        {linear(0), 100, 50, "/ShadingType 2 /Coords [0 25 100 25]"},
        {linear(90), 100, 50, "/ShadingType 2 /Coords [50 0 50 50]"},
        {radial(false), 100, 100, "/ShadingType 3 /Coords [50 50 0 50 50 70.711]"},
        {radial(true), 100, 100, "/ShadingType 3 /Coords [50 50 0 50 50 50]"},
        {gradient({{0, red}, {1, {0, 0, 255, 128}}}), 100, 100, nullptr},
        {gradient({{0, red}}), 100, 100, nullptr},
    };
    for (const Case& c : cases) {
        Page p;
        const std::string out = p.draw(rect(c.paint, 0, 0, c.w, c.h));
        if (c.coords != nullptr) {
            ASSERT_EQ(p.writer.shadings.size(), 1u);
            EXPECT_EQ(p.writer.shadings[0].find(c.coords), 3u) << p.writer.shadings[0];
            EXPECT_EQ(out, "q 0 0 " + pdf_number(c.w) + ' ' + pdf_number(c.h) + " re W n /Sh0 sh Q\n");
            EXPECT_TRUE(p.notes.list().empty());
        } else {
            EXPECT_TRUE(p.writer.shadings.empty());
            EXPECT_EQ(out.rfind("1 0 0 rg\n"), 0u) << out;
            EXPECT_EQ(p.notes.list(), std::vector{PdfNote::GradientFlat});
        }
    }
    Page twice;
    twice.draw(rect(linear(0)));
    twice.draw(item::Path{.data = "M0 0 L5 0 L5 5 Z", .fill = Paint{linear(0)}, .x = 0, .y = 0, .w = 5, .h = 5});
    EXPECT_EQ(twice.writer.shadings.size(), 2u);
    EXPECT_TRUE(twice.writer.content.ends_with("q 0 0 m\n5 0 l\n5 5 l\nh\nW n /Sh1 sh Q\n")) << twice.writer.content;
}

TEST(StandardFontText, FontChoiceAndMetrics) {
    struct Case {
        const char* family;
        bool bold, italic;
        const char* font;
    };
    const Case cases[] = {
        {"Liberation Sans Mono", false, false, "Courier"}, {"Noto Serif", false, false, "Times-Roman"},
        {"Sans Serif Pro", false, false, "Helvetica"},     {"Bookman", false, false, "Times-Roman"},
        {"Arial", true, true, "Helvetica-BoldOblique"},   {"Consolas", true, false, "Courier-Bold"},
        {"GEORGIA", false, true, "Times-Italic"},
    };
    for (const Case& c : cases) EXPECT_STREQ(standard_font_name(standard_font_index(c.family, c.bold, c.italic)), c.font);
    EXPECT_EQ(standard_font_width(0, ' '), 278);
    EXPECT_EQ(standard_font_width(4, ' '), 250);
    EXPECT_EQ(standard_font_width(0, 'a'), 556);
    EXPECT_EQ(standard_font_width(1, 'a'), 556);
    EXPECT_EQ(standard_font_width(4, 'a'), 444);
    EXPECT_EQ(standard_font_width(5, 'a'), 500);
    EXPECT_EQ(standard_font_width(0, 129), 0);
    EXPECT_EQ(standard_font_width(10, 'W'), 600);
}

TEST(StandardFontText, CellText) {
    Page p;
    p.tables.cell_styles[1] = {.family = "Courier New", .size = 10, .color = opaque_black, .align = 1};
    EXPECT_EQ(p.draw(item::CellText{.text = "0123456789", .x = 0, .y = 0, .w = 200, .h = 20, .style = 1}),
              "0 0 0 rg\nq 0 0 200 20 re W n BT /F0 10 Tf 1 0 0 -1 70 13.6 Tm (0123456789) Tj ET Q\n");
    const std::string rotated =
        p.draw(item::CellText{.text = "x", .x = 0, .y = 0, .w = 200, .h = 20, .rotation_deg = 90, .style = 1});
    EXPECT_NE(rotated.find(" 0 -1 -1 0 "), std::string::npos) << rotated;
    const std::string replaced = p.draw(item::CellText{.text = "\u05D0", .x = 0, .y = 0, .w = 20, .h = 20, .style = 1});
    EXPECT_NE(replaced.find("(?) Tj"), std::string::npos) << replaced;
    EXPECT_EQ(p.draw(item::CellText{.text = "x", .w = 20, .h = 20, .style = 9}), "");
    EXPECT_EQ(p.notes.list(), (std::vector{PdfNote::CellTextStandardFont, PdfNote::CharacterReplaced, PdfNote::CellStyleMissing}));
}

TEST(StandardFontText, GlyphRunOutlinesUnderInvisibleText) {
    Page p;
    p.tables.glyphs[1] = {.outline = "M0 0 L1 0 L1 1Z", .text = "a", .size = 12};
    p.tables.glyphs[2] = {.outline = "M0 0 L2 0Z", .text = "\u05D0", .size = 12};
    p.tables.glyph_colours[0] = red;
    p.tables.glyph_colours[1] = blue;
    // 'a' is 556/1000 x 12 = 6.672 wide; the next glyph 10 px on gives a scaling over 100.
    const std::string out = p.draw(item::GlyphRun{{{0, 20, 1, 0}, {8.34, 20, 1, 0}, {30, 20, 1, 1}, {40, 20, 2, 1}, {50, 20, 9, 0}}});
    EXPECT_EQ(out.find("1 0 0 rg\n0 20 m\n"), 0u) << out;
    EXPECT_EQ(out.find("f\n"), out.find("0 0 1 rg\n") - 2) << "one fill per colour batch";
    EXPECT_NE(out.find("BT 3 Tr\n/F0 12 Tf\n125 Tz\n1 0 0 -1 0 20 Tm (a) Tj\n"), std::string::npos) << out;
    EXPECT_NE(out.find("100 Tz\n1 0 0 -1 8.34 20 Tm (a) Tj\n"), std::string::npos) << "gap too large keeps 100";
    EXPECT_NE(out.find("0 Tr\nET\n"), std::string::npos);
    EXPECT_EQ(p.notes.list(), (std::vector{PdfNote::GlyphMissing, PdfNote::TextAsOutline}));
    EXPECT_EQ(p.writer.fonts, std::vector<std::uint8_t>{0});
}

}  // namespace
}  // namespace ondrel::render::pdf
