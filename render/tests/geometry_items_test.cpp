#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "render/geometry/geometry_items.hpp"

namespace ondrel::render {
namespace {

constexpr BoxF item_box{1, 2, 80, 40};
const Paint red = paint::Solid{{255, 0, 0, 255}};
const Stroke blue_line{paint::Solid{{0, 0, 255, 255}}, 2};

std::vector<DisplayItem> items_for(const std::vector<ShapePath>& custom, std::uint64_t preset, const Paint& fill,
                                   const std::optional<Stroke>& line) {
    std::vector<DisplayItem> items;
    push_geometry_items(items, custom, preset, 0.25, item_box, fill, line);
    return items;
}

TEST(GeometryItems, RectangleIsOneRectItem) {
    const auto items = items_for({}, 0, paint::None{}, std::nullopt);
    ASSERT_EQ(items.size(), 1u);
    const auto& rect = std::get<item::Rect>(items[0]);
    EXPECT_TRUE(std::holds_alternative<paint::None>(rect.fill));
    EXPECT_FALSE(rect.stroke.has_value());
    EXPECT_EQ(rect.w, 80);
    const auto stroked = items_for({}, 0, red, blue_line);
    EXPECT_EQ(std::get<item::Rect>(stroked[0]).stroke_width, 2);
}

TEST(GeometryItems, PathItemsCarryFillAndLineAsTheirPathsAsk) {
    const auto round = items_for({}, 1, red, blue_line);
    ASSERT_EQ(round.size(), 1u);
    const auto& p = std::get<item::Path>(round[0]);
    EXPECT_TRUE(p.fill.has_value());
    EXPECT_TRUE(p.stroke.has_value());
    EXPECT_EQ(p.stroke_width, 2);
    EXPECT_EQ(p.data, "M11 2H71Q81 2 81 12V32Q81 42 71 42H11Q1 42 1 32V12Q1 2 11 2Z");
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.h, 40);

    const auto process = items_for({}, 39, red, blue_line);
    ASSERT_EQ(process.size(), 2u);
    EXPECT_TRUE(std::get<item::Path>(process[0]).fill.has_value());
    EXPECT_FALSE(std::get<item::Path>(process[0]).stroke.has_value());
    EXPECT_FALSE(std::get<item::Path>(process[1]).fill.has_value());
    EXPECT_TRUE(std::get<item::Path>(process[1]).stroke.has_value());

    // No fill paint means no fill on any item; a line of no paint is still copied.
    const auto hollow = items_for({}, 2, paint::None{}, Stroke{paint::None{}, 1});
    EXPECT_FALSE(std::get<item::Path>(hollow[0]).fill.has_value());
    ASSERT_TRUE(std::get<item::Path>(hollow[0]).stroke.has_value());
    EXPECT_TRUE(std::holds_alternative<paint::None>(*std::get<item::Path>(hollow[0]).stroke));
}

TEST(GeometryItems, CustomPathsWinOverThePreset) {
    const std::vector<ShapePath> custom = {{"M0 0L1 1", false, true}, {"M2 2", true, false}};
    const auto items = items_for(custom, 0, red, blue_line);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::get<item::Path>(items[0]).data, "M0 0L1 1");
    EXPECT_FALSE(std::get<item::Path>(items[0]).fill.has_value());
    EXPECT_TRUE(std::get<item::Path>(items[0]).stroke.has_value());
    EXPECT_TRUE(std::get<item::Path>(items[1]).fill.has_value());
    EXPECT_FALSE(std::get<item::Path>(items[1]).stroke.has_value());
}

TEST(GeometryItems, OutOfRangePresetDrawsNothing) {
    EXPECT_TRUE(items_for({}, 78, red, blue_line).empty());
    EXPECT_TRUE(items_for({}, 1000, red, blue_line).empty());
}

}  // namespace
}  // namespace ondrel::render
