#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/effects/fill.hpp"

namespace ondrel::render {
namespace {

ColorSpec rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::vector<ColorMod> mods = {}) {
    return {color_base::Srgb{r, g, b}, std::move(mods)};
}

fill::Gradient gradient_of(std::vector<GradStop> stops) {
    fill::Gradient g;
    g.stops = std::move(stops);
    return g;
}

TEST(FillResolution, SimpleVariants) {
    EXPECT_TRUE(std::holds_alternative<paint::None>(resolve_fill(fill::None{}, Theme{})));
    EXPECT_TRUE(std::holds_alternative<paint::None>(resolve_fill(fill::Blip{}, Theme{})));
    EXPECT_TRUE(std::holds_alternative<paint::None>(resolve_fill(gradient_of({}), Theme{})));
    const Paint solid = resolve_fill(fill::Solid{rgb(1, 2, 3)}, Theme{});
    ASSERT_TRUE(std::holds_alternative<paint::Solid>(solid));
    EXPECT_EQ(std::get<paint::Solid>(solid).color, (Rgba{1, 2, 3, 255}));
    const Paint ref = resolve_fill(fill::Ref{0xDEADBEEF}, Theme{});
    ASSERT_TRUE(std::holds_alternative<paint::Reference>(ref));
    EXPECT_EQ(std::get<paint::Reference>(ref).id, 0xDEADBEEFu);
}

TEST(FillResolution, OneStopIsSolid) {
    const Paint p = resolve_fill(gradient_of({{rgb(9, 8, 7), 0.3}}), Theme{});
    ASSERT_TRUE(std::holds_alternative<paint::Solid>(p));
    EXPECT_EQ(std::get<paint::Solid>(p).color, (Rgba{9, 8, 7, 255}));
}

TEST(FillResolution, StopsClampedAndSortedStably) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> positions;
        std::vector<double> sorted;
        std::vector<std::uint8_t> reds;  // the stops' identities after sorting
    };
    const Case cases[] = {
        {{1.0, 0.0, 0.5}, {0.0, 0.5, 1.0}, {1, 2, 0}},
        {{0.5, 0.5}, {0.5, 0.5}, {0, 1}},
        {{1.7, -0.2}, {0.0, 1.0}, {1, 0}},
        {{0.4, nan}, {0.0, 0.4}, {1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<GradStop> stops;
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            stops.push_back({rgb(static_cast<std::uint8_t>(i), 0, 0), c.positions[i]});
        }
        const Paint p = resolve_fill(gradient_of(stops), Theme{});
        ASSERT_TRUE(std::holds_alternative<paint::Gradient>(p));
        const auto& g = std::get<paint::Gradient>(p);
        ASSERT_EQ(g.stops.size(), c.sorted.size());
        for (std::size_t i = 0; i < g.stops.size(); ++i) {
            EXPECT_EQ(g.stops[i].position, c.sorted[i]);
            EXPECT_EQ(g.stops[i].color.r, c.reds[i]);
        }
    }
}

TEST(FillResolution, CentreAndRadiusFromFillToRect) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<RectFrac> rect;
        double cx, cy, radius;
    };
    const Case cases[] = {
        {RectFrac{0.5, 0.5, 0.5, 0.5}, 0.5, 0.5, 0.5},
        {RectFrac{0, 0, 1, 1}, 0, 0, 1},
        {RectFrac{1, 1, 0, 0}, 1, 1, 1},
        {RectFrac{0.2, 0, 0.2, 0.6}, 0.5, 0.2, 0.8},
        {RectFrac{inf, 0, 0, 0}, 0.5, 0.5, 0.5},
        {std::nullopt, 0.5, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        fill::Gradient g = gradient_of({{rgb(0, 0, 0), 0}, {rgb(255, 255, 255), 1}});
        g.fill_to_rect = c.rect;
        g.angle_deg = 45;
        g.radial = true;
        g.path_shape = PathShade::Circle;
        const auto p = std::get<paint::Gradient>(resolve_fill(g, Theme{}));
        EXPECT_DOUBLE_EQ(p.focus_x, c.cx);
        EXPECT_DOUBLE_EQ(p.focus_y, c.cy);
        EXPECT_DOUBLE_EQ(p.radius, c.radius);
        EXPECT_EQ(p.angle_deg, 45);
        EXPECT_TRUE(p.radial);
        EXPECT_TRUE(p.radius_from_larger_side);
    }
    fill::Gradient rect_shaded = gradient_of({{rgb(0, 0, 0), 0}, {rgb(255, 255, 255), 1}});
    rect_shaded.path_shape = PathShade::Rect;
    EXPECT_FALSE(std::get<paint::Gradient>(resolve_fill(rect_shaded, Theme{})).radius_from_larger_side);
}

TEST(FillResolution, PatternsBlendByInkCoverage) {
    struct Case {
        const char* preset;
        ColorSpec fg, bg;
        Rgba expected;
    };
    const Case cases[] = {
        {"pct25", rgb(0, 0, 0), rgb(255, 255, 255), {191, 191, 191, 255}},
        {"pct50", rgb(0, 0, 0), rgb(255, 255, 255), {128, 128, 128, 255}},
        {"pct5", rgb(255, 255, 255), rgb(0, 0, 0), {13, 13, 13, 255}},
        {"narVert", rgb(200, 0, 0), rgb(0, 0, 200), {150, 0, 50, 255}},
        {"dashDnDiag", rgb(0, 0, 0), rgb(255, 255, 255), {128, 128, 128, 255}},
        {"PCT25", rgb(0, 0, 0), rgb(255, 255, 255), {128, 128, 128, 255}},
        {"pct50", rgb(0, 0, 0, {{ColorModKind::Alpha, 0}}), rgb(255, 255, 255), {128, 128, 128, 128}},
    };
    for (const Case& c : cases) {
        const Paint p = resolve_fill(fill::Pattern{c.fg, c.bg, c.preset}, Theme{});
        ASSERT_TRUE(std::holds_alternative<paint::Solid>(p)) << c.preset;
        EXPECT_EQ(std::get<paint::Solid>(p).color, c.expected) << c.preset;
    }
}

}  // namespace
}  // namespace ondrel::render
