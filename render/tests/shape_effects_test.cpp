// Shape effects as display-list entries: names, bounds and parameters in pixels for each kind,
// unit conversion of lengths and angles, clamping, and their place among a slide's items.
#include <gtest/gtest.h>

#include "render/effects/shape_effects.hpp"
#include "render/slide/slide_renderer.hpp"
#include "render/tests/slide_fixtures.hpp"

namespace ondrel::render {
namespace {

const ColorSpec red{color_base::Srgb{255, 0, 0}, {}};
const EffectFrame frame{10, 10, 100, 50};

void expect_bounds(const EffectEntry& e, double x, double y, double w, double h) {
    EXPECT_NEAR(e.x, x, 1e-9) << e.name;
    EXPECT_NEAR(e.y, y, 1e-9) << e.name;
    EXPECT_NEAR(e.w, w, 1e-9) << e.name;
    EXPECT_NEAR(e.h, h, 1e-9) << e.name;
}

double param(const EffectEntry& e, const char* key) { return e.params[key].as_f64(); }

TEST(ShapeEffects, EntriesPerKind) {
    const std::vector<EffectSpec> effects = {
        effect::OuterShadow{50800, 38100, 5400000, red},
        effect::PresetShadow{"shdw13", 38100, 0, red},
        effect::InnerShadow{9525, 0, 0, red},
        effect::Glow{95250, red},
        effect::SoftEdge{-9525},
        effect::Blur{19050, true},
        effect::Blur{19050, false},
        effect::Reflection{0, 9525, 5400000, 1.5, -0.2},
        effect::Unsupported{"fillOverlay"},
    };
    const auto entries = build_effect_entries(effects, frame, Theme{}, 96);
    ASSERT_EQ(entries.size(), 8u);

    const EffectEntry& outer = entries[0];
    EXPECT_EQ(outer.name, "outerShadow");
    EXPECT_NEAR(param(outer, "blurPx"), 16.0 / 3, 1e-12);
    EXPECT_NEAR(param(outer, "offsetXPx"), 0, 1e-12);
    EXPECT_DOUBLE_EQ(param(outer, "offsetYPx"), 4);
    expect_bounds(outer, 14.0 / 3, 8.0 + 2.0 / 3, 110.0 + 2.0 / 3, 60.0 + 2.0 / 3);
    EXPECT_EQ(outer.params["color"], serde::Json::object({{"r", 255}, {"g", 0}, {"b", 0}, {"a", 255}}));

    EXPECT_EQ(entries[1].name, "outerShadow");
    EXPECT_EQ(param(entries[1], "blurPx"), 0);
    expect_bounds(entries[1], 10, 10, 104, 50);

    EXPECT_EQ(entries[2].name, "innerShadow");
    expect_bounds(entries[2], 10, 10, 100, 50);
    EXPECT_DOUBLE_EQ(param(entries[2], "blurPx"), 1);

    EXPECT_EQ(entries[3].name, "glow");
    expect_bounds(entries[3], 0, 0, 120, 70);
    EXPECT_DOUBLE_EQ(param(entries[3], "radiusPx"), 10);

    EXPECT_EQ(entries[4].name, "softEdge");
    EXPECT_EQ(param(entries[4], "radiusPx"), 0);  // negative lengths count as 0

    expect_bounds(entries[5], 8, 8, 104, 54);
    EXPECT_EQ(entries[5].params["grow"], serde::Json(true));
    expect_bounds(entries[6], 10, 10, 100, 50);

    const EffectEntry& reflection = entries[7];
    EXPECT_EQ(reflection.name, "reflection");
    EXPECT_DOUBLE_EQ(param(reflection, "startAlpha"), 1);
    EXPECT_DOUBLE_EQ(param(reflection, "endAlpha"), 0);
    // The copy starts at the frame's bottom edge moved 1 px down.
    expect_bounds(reflection, 10, 10, 100, 101);
}

TEST(ShapeEffects, AnglesAndUnits) {
    const auto diagonal = build_effect_entries(std::vector<EffectSpec>{effect::OuterShadow{0, 38100, 2700000, red}},
                                               frame, Theme{}, 96);
    EXPECT_NEAR(param(diagonal[0], "offsetXPx"), 2.8284271247461903, 1e-12);
    EXPECT_NEAR(param(diagonal[0], "offsetYPx"), 2.8284271247461903, 1e-12);

    const auto full_turn = build_effect_entries(std::vector<EffectSpec>{effect::OuterShadow{0, 38100, 21600000, red}},
                                                frame, Theme{}, 96);
    EXPECT_NEAR(param(full_turn[0], "offsetXPx"), 4, 1e-12);
    EXPECT_NEAR(param(full_turn[0], "offsetYPx"), 0, 1e-12);

    const auto up = build_effect_entries(std::vector<EffectSpec>{effect::OuterShadow{0, 38100, -5400000, red}},
                                         frame, Theme{}, 96);
    EXPECT_NEAR(param(up[0], "offsetYPx"), -4, 1e-12);

    // At 192 dpi a pixel is half as many EMU; at a resolution that is not a number the lengths
    // are written as null.
    const auto fine = build_effect_entries(std::vector<EffectSpec>{effect::Glow{9525, red}}, frame, Theme{}, 192);
    EXPECT_DOUBLE_EQ(param(fine[0], "radiusPx"), 2);
    const auto broken = build_effect_entries(std::vector<EffectSpec>{effect::Glow{9525, red}}, frame, Theme{},
                                             std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(broken[0].params["radiusPx"].is_null());
}

TEST(ShapeEffects, OrderKeptAndUnsupportedOnlyGivesNothing) {
    EXPECT_TRUE(build_effect_entries({}, frame, Theme{}, 96).empty());
    EXPECT_TRUE(build_effect_entries(std::vector<EffectSpec>{effect::Unsupported{"x"}}, frame, Theme{}, 96).empty());
    const auto three = build_effect_entries(
        std::vector<EffectSpec>{effect::Glow{0, red}, effect::OuterShadow{0, 0, 0, red}, effect::SoftEdge{0}}, frame,
        Theme{}, 96);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].name, "glow");
    EXPECT_EQ(three[1].name, "outerShadow");
    EXPECT_EQ(three[2].name, "softEdge");
}

TEST(ShapeEffects, SlideItemsCarryTheEntriesBeforeTheOutline) {
    ShapeWithText shape = test::box_shape(10, 10, 100, 50);
    shape.base.style.fill = test::solid_fill(0, 128, 0);
    shape.base.effects = {effect::Glow{95250, red}, effect::SoftEdge{9525}};
    ShapeWithText hidden = test::box_shape(0, 0, 10, 10);
    hidden.base.style.fill = test::solid_fill(0, 0, 0, 0.0);
    hidden.base.effects = {effect::Glow{95250, red}};
    const auto out = render_slide(test::slide_of({shape, hidden}), test::carlito_fonts());
    const auto& items = out.pages.at(0).items;
    // A shape that shows nothing gets neither effects nor its outline.
    ASSERT_EQ(items.size(), 3u);
    const auto& glow = std::get<item::ShapeEffect>(items[0]).entry;
    EXPECT_EQ(glow.name, "glow");
    expect_bounds(glow, 0, 0, 120, 70);
    EXPECT_EQ(std::get<item::ShapeEffect>(items[1]).entry.name, "softEdge");
    EXPECT_TRUE(std::holds_alternative<item::Rect>(items[2]));
}

}  // namespace
}  // namespace ondrel::render
