// Glyph outlines as path data: scaling, the y flip, winding and the written form.
#include <gtest/gtest.h>

#include <functional>

#include "render/glyph_outline.hpp"
#include "render/tests/test_fonts.hpp"

namespace ondrel::render {
namespace {

TEST(OutlineCollector, WritesContoursWithAConsistentWinding) {
    struct Case {
        const char* what;
        double scale;
        std::function<void(OutlineCollector&)> draw;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        // Collected points (0, 0), (10, 0), (10, 5) after the flip have a positive area.
        {"triangle written forward", 1,
         [](OutlineCollector& c) {
             c.move_to(0, 0);
             c.line_to(10, 0);
             c.line_to(10, -5);
             c.close();
         },
         "M0.00 0.00L10.00 0.00L10.00 5.00Z"},
        {"triangle written reversed", 1,
         [](OutlineCollector& c) {
             c.move_to(0, 0);
             c.line_to(10, -5);
             c.line_to(10, 0);
             c.close();
         },
         "M10.00 0.00L10.00 5.00L0.00 0.00Z"},
        // A unit square clockwise in font units (TrueType outer contour) and counter-clockwise
        // (CFF) give the same winding on screen.
        {"square clockwise in font units", 100,
         [](OutlineCollector& c) {
             c.move_to(0, 0);
             c.line_to(0, 1);
             c.line_to(1, 1);
             c.line_to(1, 0);
             c.close();
         },
         "M0.00 0.00L0.00 -100.00L100.00 -100.00L100.00 0.00Z"},
        {"square counter-clockwise in font units", 100,
         [](OutlineCollector& c) {
             c.move_to(0, 0);
             c.line_to(1, 0);
             c.line_to(1, 1);
             c.line_to(0, 1);
             c.close();
         },
         "M0.00 -100.00L100.00 -100.00L100.00 0.00L0.00 0.00Z"},
        {"curves reversed swap their control points", 1,
         [](OutlineCollector& c) {
             c.move_to(0, 0);
             c.curve_to(1, -2, 3, -4, 5, 0);
             c.quad_to(2.5, 6, 0, 0);
             c.close();
         },
         "M0.00 0.00Q2.50 -6.00 5.00 0.00C3.00 4.00 1.00 2.00 0.00 0.00Z"},
        {"the same curves the other way round are written forward", 1,
         [](OutlineCollector& c) {
             c.move_to(0, 0);
             c.curve_to(1, 2, 3, 4, 5, 0);
             c.quad_to(2.5, -6, 0, 0);
             c.close();
         },
         "M0.00 0.00C1.00 -2.00 3.00 -4.00 5.00 0.00Q2.50 6.00 0.00 0.00Z"},
        {"areas that cancel are written forward", 1,
         [](OutlineCollector& c) {
             c.move_to(0, 0);
             c.line_to(1, 0);
             c.line_to(1, 1);
             c.close();
             c.move_to(0, 0);
             c.line_to(1, 1);
             c.line_to(1, 0);
             c.close();
         },
         "M0.00 0.00L1.00 0.00L1.00 -1.00ZM0.00 0.00L1.00 -1.00L1.00 0.00Z"},
        {"a lone move-to", 1, [](OutlineCollector& c) { c.move_to(3, 4); }, "M3.00 -4.00"},
        {"a lone closed move-to", 1,
         [](OutlineCollector& c) {
             c.move_to(3, 4);
             c.close();
         },
         "M3.00 -4.00Z"},
        {"drawing before any move-to draws nothing", 1,
         [](OutlineCollector& c) {
             c.line_to(1, 1);
             c.curve_to(1, 2, 3, 4, 5, 6);
             c.close();
         },
         std::nullopt},
        {"size 12 at 1000 units per em", 0.012,
         [](OutlineCollector& c) {
             c.move_to(500, 250);
             c.line_to(1000, 1000);
             c.line_to(1000, 250);
         },
         "M6.00 -3.00L12.00 -12.00L12.00 -3.00"},
        {"nothing drawn", 1, [](OutlineCollector&) {}, std::nullopt},
    };
    for (const auto& c : cases) {
        OutlineCollector collector(c.scale);
        c.draw(collector);
        EXPECT_EQ(collector.path_data(), c.expected) << c.what;
    }
}

// The signed area of the polygon through a path's on-curve points, y down.
double polygon_area(const std::string& path) {
    std::vector<double> numbers;
    std::vector<std::pair<double, double>> points;
    std::string number;
    char command = 0;
    const auto flush_command = [&] {
        if (command != 0 && numbers.size() >= 2) {
            points.emplace_back(numbers[numbers.size() - 2], numbers.back());
        }
        numbers.clear();
    };
    for (const char ch : path + "E") {
        if (std::isalpha(static_cast<unsigned char>(ch)) != 0 || ch == ' ') {
            if (!number.empty()) numbers.push_back(std::stod(number));
            number.clear();
            if (ch != ' ') {
                flush_command();
                command = ch;
            }
        } else {
            number.push_back(ch);
        }
    }
    double twice = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& [x0, y0] = points[i];
        const auto& [x1, y1] = points[(i + 1) % points.size()];
        twice += x0 * y1 - x1 * y0;
    }
    return twice / 2;
}

TEST(GlyphOutline, RealGlyphs) {
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(test::font_bytes(test::carlito));
    const auto face = FontFace::parse(bytes, 0);
    ASSERT_TRUE(face.has_value());

    // "l" (glyph of a single contour) at its units per em: coordinates are font units, y down.
    const std::uint32_t l_glyph = face->nominal_glyph(U'l');
    const auto l = outline_glyph_path(*face, l_glyph, 2048);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->front(), 'M');
    EXPECT_EQ(std::count(l->begin(), l->end(), 'M'), 1);
    EXPECT_GT(polygon_area(*l), 0);  // wound positively on screen
    // Every number has exactly two decimals.
    for (std::size_t dot = l->find('.'); dot != std::string::npos; dot = l->find('.', dot + 1)) {
        ASSERT_LT(dot + 3, l->size() + 1);
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>((*l)[dot + 1])));
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>((*l)[dot + 2])));
        EXPECT_FALSE(dot + 3 < l->size() && std::isdigit(static_cast<unsigned char>((*l)[dot + 3])));
    }

    const auto o = outline_glyph_path(*face, face->nominal_glyph(U'O'), 24);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(std::count(o->begin(), o->end(), 'M'), 2);  // outer and inner contour
    EXPECT_EQ(std::count(o->begin(), o->end(), 'Z'), 2);

    EXPECT_FALSE(outline_glyph_path(*face, face->nominal_glyph(U' '), 24).has_value());
    EXPECT_FALSE(outline_glyph_path(*face, 65536, 24).has_value());
    EXPECT_FALSE(outline_glyph_path(*face, 60000, 24).has_value());  // beyond the font's glyphs
}

}  // namespace
}  // namespace ondrel::render
