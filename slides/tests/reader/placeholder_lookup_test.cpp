// Placeholder inheritance lookups: type and index match (a missing idx is 0), a bare copy of the
// inherited box is passed over, and only shapes that can carry a placeholder are returned.
#include <gtest/gtest.h>

#include "slides/reader/placeholder_lookup.hpp"

namespace ondrel::slides {
namespace {

Placeholder ph(PlaceholderType type, std::optional<std::uint32_t> idx = std::nullopt) { return {std::move(type), idx}; }
const PlaceholderType kTitle{PlaceholderType::Title{}};
const PlaceholderType kCtrTitle{PlaceholderType::CtrTitle{}};
const PlaceholderType kBody{PlaceholderType::Body{}};

Shape text_at(Placeholder placeholder, std::int64_t x, bool inherited_only = false,
              std::optional<TextBodyProperties> props = std::nullopt) {
    Shape::Text text;
    text.placeholder = std::move(placeholder);
    text.position.x_emu = x;
    text.position.width_emu = 10;
    if (inherited_only) text.position.inherited_box = InheritedBox{x, 0, 10, 0};
    text.text_body_props = std::move(props);
    return Shape{std::move(text)};
}

Shape geometric_at(Placeholder placeholder, std::int64_t x) {
    Shape::Geometric shape;
    shape.placeholder = std::move(placeholder);
    shape.position.x_emu = x;
    return Shape{std::move(shape)};
}

TEST(PlaceholderLookup, PositionOfTheFirstMatchWithItsOwnBox) {
    Shape::Group group;
    group.children.push_back(text_at(ph(kTitle), 99));
    const std::vector<Shape> shapes = {
        Shape{group},
        text_at(ph(kCtrTitle), 1),
        text_at(ph(kTitle), 2, true),
        geometric_at(ph(kTitle, 0u), 3),
        text_at(ph(kBody, 1u), 4),
        text_at(ph(PlaceholderType{PlaceholderType::Other{"x"}}), 5),
    };
    struct Case {
        std::string name;
        Placeholder wanted;
        std::optional<std::int64_t> x;
    };
    const Case cases[] = {
        {"title skips ctrTitle, a bare inherited box and the group", ph(kTitle), 3},
        {"idx 0 matches a missing idx", ph(kTitle, 0u), 3},
        {"index must match", ph(kBody), std::nullopt},
        {"body 1", ph(kBody, 1u), 4},
        {"other with equal text", ph(PlaceholderType{PlaceholderType::Other{"x"}}), 5},
        {"other with another text", ph(PlaceholderType{PlaceholderType::Other{"y"}}), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = find_placeholder_position(shapes, c.wanted);
        EXPECT_EQ(found ? std::optional(found->x_emu) : std::nullopt, c.x) << c.name;
    }
    EXPECT_EQ(find_placeholder_position({}, ph(kTitle)), std::nullopt);

    Shape rotated = text_at(ph(kTitle), 7, true);
    std::get<Shape::Text>(rotated.value).position.rot_60k = 60000;
    EXPECT_EQ(find_placeholder_position(std::vector<Shape>{rotated}, ph(kTitle))->x_emu, 7) << "rotation is its own";
}

TEST(PlaceholderLookup, BodyPropertiesNeedOneFieldSet) {
    TextBodyProperties anchored;
    anchored.anchor = TextAnchor::Bottom;
    const std::vector<Shape> shapes = {
        text_at(ph(kBody), 1, false, TextBodyProperties{}),
        geometric_at(ph(kBody), 2),
        text_at(ph(kBody, 0u), 3, false, anchored),
    };
    const TextBodyProperties* found = find_placeholder_body_props(shapes, ph(kBody));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &*std::get<Shape::Text>(shapes[2].value).text_body_props) << "all-unset properties are passed over";
    EXPECT_EQ(find_placeholder_body_props(shapes, ph(kTitle)), nullptr);
}

TEST(PlaceholderLookup, RawHyperlinkAtAnyDepth) {
    Shape::Connector linked;
    linked.raw_xml = R"(<p:cxnSp><a:hlinkClick r:id="rId1"/></p:cxnSp>)";
    Shape::Group inner;
    inner.children.push_back(Shape{linked});
    Shape::Group outer;
    outer.children.push_back(text_at(ph(kTitle), 0));
    outer.children.push_back(Shape{inner});
    Shape::CustomGeometry plain;
    plain.raw_xml = "<p:sp/>";
    struct Case {
        std::string name;
        Shape shape;
        bool expected;
    };
    const Case cases[] = {
        {"connector", Shape{linked}, true},
        {"nested group", Shape{outer}, true},
        {"custom geometry without link", Shape{plain}, false},
        {"text shape", text_at(ph(kTitle), 0), false},
    };
    for (const auto& c : cases) EXPECT_EQ(shape_has_raw_hyperlink(c.shape), c.expected) << c.name;
}

}  // namespace
}  // namespace ondrel::slides
