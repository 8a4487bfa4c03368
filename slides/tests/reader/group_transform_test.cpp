// Group children mapped from child space onto the group's box: the identity cases copy exactly,
// rounding goes half away from zero, degenerate extents fall back as the frame rules say, and
// huge values saturate instead of wrapping through undefined casts.
#include <gtest/gtest.h>

#include <limits>

#include "slides/reader/group_transform.hpp"

namespace ondrel::slides {
namespace {

Shape text_at(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, bool inherited = false) {
    Shape::Text text;
    text.position = Position{x, y, w, h, 5400000, true, false, std::nullopt};
    if (inherited) text.position.inherited_box = InheritedBox{1, 1, 1, 1};
    return Shape{std::move(text)};
}

const Position& group_child_position(const Shape& shape) {
    return std::visit([](const auto& value) -> const Position& { return value.position; }, shape.value);
}

struct BoxCase {
    const char* name;
    GroupFrameGeometry frame;
    std::array<std::int64_t, 4> child;  // x, y, w, h
    std::array<std::int64_t, 4> mapped;
};

TEST(GroupTransform, MapsBoxes) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const BoxCase cases[] = {
        {"no xfrm at all", {}, {11, 12, 13, 14}, {11, 12, 13, 14}},
        {"chOff = off, chExt = ext", {5, 6, 100, 100, 5, 6, 100, 100}, {11, 12, 13, 14}, {11, 12, 13, 14}},
        {"equal offsets, no chExt", {5, 6, 100, 100, 5, 6, 0, 0}, {11, 12, 13, 14}, {11, 12, 13, 14}},
        {"moved after grouping", {1000, 500, 10, 10, 0, 0, 10, 10}, {11, 12, 13, 14}, {1011, 512, 13, 14}},
        {"off and ext only", {1000, 500, 10, 10, 0, 0, 0, 0}, {11, 12, 13, 14}, {1011, 512, 13, 14}},
        {"double width", {7, 9, 200, 100, 0, 0, 100, 100}, {11, 3, 5, 4}, {29, 12, 10, 4}},
        {"scale 2.5 rounds half away", {100, 0, 5, 1, 0, 0, 2, 1}, {1, 0, 1, 0}, {103, 0, 3, 0}},
        {"negative half away", {100, 0, 5, 1, 0, 0, 2, 1}, {-1, 0, 1, 0}, {97, 0, 3, 0}},
        {"zero child extent, group extent 0", {50, 60, 0, 0, 1, 1, 0, 0}, {11, 12, 13, 14}, {50, 60, 0, 0}},
        {"zero child extent, group extent set", {50, 60, 10, 10, 1, 1, 0, 0}, {11, 12, 13, 14}, {60, 71, 13, 14}},
        {"saturates", {0, 0, max, max, 0, 1, 1, 1}, {2, 3, 4, -4}, {max, max, max, min}},
    };
    for (const BoxCase& c : cases) {
        const Shape mapped = apply_group_transform(text_at(c.child[0], c.child[1], c.child[2], c.child[3]), c.frame);
        const Position& p = group_child_position(mapped);
        EXPECT_EQ((std::array{p.x_emu, p.y_emu, p.width_emu, p.height_emu}), c.mapped) << c.name;
        EXPECT_EQ(p.rot_60k, 5400000) << c.name;
        EXPECT_TRUE(p.flip_h && !p.flip_v) << c.name;
        EXPECT_EQ(p.inherited_box, std::nullopt) << c.name;
    }
}

TEST(GroupTransform, InheritedBoxAndNestedGroups) {
    const GroupFrameGeometry moved{1000, 500, 10, 10, 0, 0, 10, 10};
    const Position with_box = group_child_position(apply_group_transform(text_at(1, 2, 3, 4, true), moved));
    EXPECT_EQ(with_box.inherited_box, (InheritedBox{1001, 502, 3, 4}));

    Shape::Group inner;
    inner.position = group_child_position(text_at(10, 10, 20, 20));
    inner.children.push_back(text_at(12, 14, 2, 2));
    Shape::Table table;
    table.position = group_child_position(text_at(0, 0, 4, 4));
    table.columns = {TableColumn{4}};
    inner.children.push_back(Shape{table});
    const Shape mapped = apply_group_transform(Shape{inner}, moved);
    const auto& group = std::get<Shape::Group>(mapped.value);
    EXPECT_EQ(group.position.x_emu, 1010);
    EXPECT_EQ(group_child_position(group.children[0]).x_emu, 1012) << "descendants move with the group";
    EXPECT_EQ(group_child_position(group.children[0]).y_emu, 514);
    EXPECT_EQ(std::get<Shape::Table>(group.children[1].value).columns, table.columns) << "only boxes change";

    const GroupFrameGeometry doubled{0, 0, 20, 20, 0, 0, 10, 10};
    const Shape scaled_shape = apply_group_transform(Shape{inner}, doubled);
    const auto& scaled = std::get<Shape::Group>(scaled_shape.value);
    EXPECT_EQ(group_child_position(scaled.children[0]), (Position{24, 28, 4, 4, 5400000, true, false, std::nullopt}));
}

}  // namespace
}  // namespace ondrel::slides
