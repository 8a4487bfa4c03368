// The slide renderer: groups flattened into slide space, each shape's transform matrix, and the
// items a shape gives in their order (transform bracket, effects, picture with its clips, outline,
// text, table), for the cases where a shape shows nothing, only text, or a tiled picture.
#include <gtest/gtest.h>

#include <cmath>

#include "render/slide/slide_renderer.hpp"
#include "render/tests/slide_fixtures.hpp"

namespace ondrel::render {
namespace {

using test::box_shape;
using test::emu_px;
using test::slide_of;
using test::solid_fill;

ShapeWithText emu_shape(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    ShapeWithText shape;
    shape.base.xfrm = {x, y, w, h};
    return shape;
}

ShapeWithText group_of(ShapeWithText frame, std::vector<ShapeWithText> children) {
    frame.group = GroupBody{};
    frame.group->children = std::move(children);
    return frame;
}

struct FlatBox {
    std::int64_t x, y, w, h;
    std::uint64_t index;
    bool operator==(const FlatBox&) const = default;
};

std::vector<FlatBox> flat_boxes(const std::vector<ShapeWithText>& shapes) {
    std::vector<FlatShape> flat;
    flatten_shapes(shapes, std::nullopt, std::nullopt, flat);
    std::vector<FlatBox> out;
    for (const FlatShape& f : flat) out.push_back({f.x, f.y, f.w, f.h, f.shape_index});
    return out;
}

TEST(ShapeFlattening, GroupsMapTheirChildrenIntoSlideSpace) {
    ShapeWithText mapped = group_of(emu_shape(1000, 2000, 4000, 2000), {emu_shape(4000, 2000, 2000, 2000)});
    mapped.group->ch_off_x_emu = 0;
    mapped.group->ch_off_y_emu = 0;
    mapped.group->ch_ext_cx_emu = 8000;
    mapped.group->ch_ext_cy_emu = 4000;

    ShapeWithText zero_extent = group_of(emu_shape(100, 100, 500, 500), {emu_shape(300, 400, 50, 60)});
    zero_extent.group->ch_off_x_emu = 100;
    zero_extent.group->ch_off_y_emu = 100;
    zero_extent.group->ch_ext_cx_emu = 0;
    zero_extent.group->ch_ext_cy_emu = 0;

    ShapeWithText rotated = group_of(emu_shape(10, 10, 100, 100), {emu_shape(20, 30, 40, 50)});
    rotated.base.xfrm.rot_60k = 5400000;
    rotated.base.xfrm.flip_h = true;

    // The inner group's box is mapped by the outer mapping, then maps its own child.
    ShapeWithText inner = group_of(emu_shape(0, 0, 100, 100), {emu_shape(50, 50, 10, 10)});
    inner.group->ch_off_x_emu = 0;
    inner.group->ch_off_y_emu = 0;
    inner.group->ch_ext_cx_emu = 200;
    inner.group->ch_ext_cy_emu = 200;
    ShapeWithText outer = group_of(emu_shape(1000, 1000, 400, 400), {inner});
    outer.group->ch_off_x_emu = 0;
    outer.group->ch_off_y_emu = 0;
    outer.group->ch_ext_cx_emu = 200;
    outer.group->ch_ext_cy_emu = 200;

    struct Case {
        const char* name;
        std::vector<ShapeWithText> shapes;
        std::vector<FlatBox> expected;
    };
    const std::vector<Case> cases = {
        {"top-level shapes keep their boxes and positions",
         {emu_shape(1, 2, 3, 4), emu_shape(5, 6, 7, 8)},
         {{1, 2, 3, 4, 0}, {5, 6, 7, 8, 1}}},
        {"a group's children take its index; the next shape counts the group",
         {emu_shape(0, 0, 1, 1), emu_shape(0, 0, 1, 1),
          group_of(emu_shape(0, 0, 10, 10), {emu_shape(1, 1, 2, 2), emu_shape(3, 3, 4, 4)}), emu_shape(9, 9, 9, 9)},
         {{0, 0, 1, 1, 0}, {0, 0, 1, 1, 1}, {1, 1, 2, 2, 2}, {3, 3, 4, 4, 2}, {9, 9, 9, 9, 3}}},
        {"child space scaled into the group's box", {mapped}, {{3000, 3000, 1000, 1000, 0}}},
        {"no child space leaves children as they are",
         {group_of(emu_shape(500, 600, 700, 800), {emu_shape(510, 620, 30, 40)})},
         {{510, 620, 30, 40, 0}}},
        {"a child extent of zero scales by one", {zero_extent}, {{300, 400, 50, 60, 0}}},
        {"a group's rotation and flips stay with the group", {rotated}, {{20, 30, 40, 50, 0}}},
        {"nested groups compose", {outer}, {{1050, 1050, 10, 10, 0}}},
        {"an empty group adds nothing but counts",
         {group_of(emu_shape(0, 0, 1, 1), {}), emu_shape(2, 2, 2, 2)},
         {{2, 2, 2, 2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flat_boxes(c.shapes), c.expected);
    }

    // Rotation and flips of the children themselves pass through unchanged.
    ShapeWithText child = emu_shape(0, 0, 10, 10);
    child.base.xfrm.rot_60k = 60000;
    child.base.xfrm.flip_v = true;
    std::vector<FlatShape> flat;
    const std::vector<ShapeWithText> shapes{group_of(emu_shape(0, 0, 10, 10), {child})};
    flatten_shapes(shapes, std::nullopt, std::nullopt, flat);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].rot_60k, 60000);
    EXPECT_TRUE(flat[0].flip_v);
    EXPECT_FALSE(flat[0].flip_h);
}

TEST(ShapeFlattening, HugeOffsetsSaturateInsteadOfWrapping) {
    ShapeWithText group = group_of(emu_shape(std::numeric_limits<std::int64_t>::max() - 10, 0, 100, 100),
                                   {emu_shape(1000, 0, 10, 10)});
    group.group->ch_off_x_emu = 0;
    group.group->ch_off_y_emu = 0;
    const std::vector<FlatBox> boxes = flat_boxes({group});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].x, std::numeric_limits<std::int64_t>::max());
}

void expect_matrix(const item::PushTransform& m, std::array<double, 6> expected) {
    const std::array<double, 6> actual{m.a, m.b, m.c, m.d, m.e, m.f};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << "entry " << i;
}

TEST(SlideRenderer, ShapeMatricesTurnAndMirrorAboutTheCentre) {
    struct Case {
        const char* name;
        double x, y, w, h;
        std::int64_t rot;
        bool flip_h, flip_v;
        std::array<double, 6> expected;
    };
    const std::vector<Case> cases = {
        {"identity", 10, 20, 30, 40, 0, false, false, {1, 0, 0, 1, 0, 0}},
        {"horizontal flip", 10, 20, 30, 40, 0, true, false, {-1, 0, 0, 1, 50, 0}},
        {"vertical flip", 10, 20, 30, 40, 0, false, true, {1, 0, 0, -1, 0, 80}},
        {"quarter turn about (50, 25)", 0, 0, 100, 50, 5400000, false, false, {0, 1, -1, 0, 75, -25}},
        {"half turn", 0, 0, 100, 50, 10800000, false, false, {-1, 0, 0, -1, 100, 50}},
        {"flip then quarter turn", 0, 0, 100, 50, 5400000, true, false, {0, -1, -1, 0, 75, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_matrix(shape_matrix(c.x, c.y, c.w, c.h, c.rot, c.flip_h, c.flip_v), c.expected);
    }
}

// The kind numbers of a page's items, in order.
std::vector<std::size_t> kinds(const RenderOutput& out) {
    std::vector<std::size_t> k;
    for (const DisplayItem& item : out.pages.at(0).items) k.push_back(item.index());
    return k;
}

constexpr std::size_t kGlyphs = 0, kRect = 2, kPicture = 3, kPath = 4, kEffect = 5, kClipRect = 6, kClipPath = 7,
                      kPopClip = 8, kPush = 9, kPop = 10;

ShapeWithText transparent_shape() {
    ShapeWithText shape = box_shape(10, 10, 100, 50);
    shape.base.style.fill = solid_fill(255, 0, 0, 0.0);
    shape.base.style.line = LineSpec{solid_fill(0, 0, 0, 0.0), 12700};
    return shape;
}

ShapeWithText tiled_round_rect() {
    ShapeWithText shape = box_shape(0, 0, 200, 100);
    shape.base.preset.kind = ShapePreset::RoundRect;
    shape.base.preset.value = 0.1;
    BlipFill blip;
    blip.image_id = "rId9";
    blip.src_cx_emu = 914400;
    blip.src_cy_emu = 914400;
    blip.mode = blip_mode::Tile{};
    shape.base.style.fill = fill::Blip{blip};
    shape.base.style.line = LineSpec{solid_fill(0, 0, 255), 19050};
    return shape;
}

TEST(SlideRenderer, ItemsOfAShapeInTheirOrder) {
    const auto fonts = test::carlito_fonts();
    ShapeWithText plain = box_shape(10, 10, 100, 50);
    plain.base.style.fill = solid_fill(0, 128, 0);
    ShapeWithText shadowed = transparent_shape();
    shadowed.base.effects.push_back(effect::OuterShadow{});
    ShapeWithText shadowed_text = shadowed;
    shadowed_text.text = test::text_body_of({test::text_paragraph("Olá")});
    ShapeWithText flipped = plain;
    flipped.base.xfrm.flip_h = true;
    ShapeWithText empty_custom = plain;
    empty_custom.base.preset.kind = ShapePreset::Ellipse;
    empty_custom.cust_geom = CustGeom{};

    struct Case {
        const char* name;
        ShapeWithText shape;
        std::vector<std::size_t> kinds;
    };
    const std::vector<Case> cases = {
        {"plain rectangle needs no transform", plain, {kRect}},
        {"flipped rectangle is bracketed", flipped, {kPush, kRect, kPop}},
        {"transparent with a shadow and nothing else draws nothing", shadowed, {}},
        {"transparent with a shadow and text: effect and text, no outline", shadowed_text, {kEffect, kGlyphs}},
        {"transparent without effects keeps its outline", transparent_shape(), {kRect}},
        {"custom geometry without paths falls back to the preset", empty_custom, {kPath}},
        {"tiled rounded rectangle with a line",
         tiled_round_rect(),
         {kClipPath, kClipRect, kPicture, kPicture, kPicture, kPicture, kPicture, kPicture, kPopClip, kPopClip, kPath}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderOutput out = render_slide(slide_of({c.shape}), fonts);
        EXPECT_EQ(kinds(out), c.kinds);
    }
}

TEST(SlideRenderer, TiledPictureClipsToTheOutlineAndOutlineCarriesOnlyTheLine) {
    const RenderOutput out = render_slide(slide_of({tiled_round_rect()}), test::carlito_fonts());
    const auto& items = out.pages.at(0).items;
    ASSERT_EQ(items.size(), 11u);
    EXPECT_FALSE(std::get<item::PushClipPath>(items[0]).data.empty());
    const auto& clip = std::get<item::PushClipRect>(items[1]);
    EXPECT_DOUBLE_EQ(clip.w, 200);
    EXPECT_DOUBLE_EQ(clip.h, 100);
    ASSERT_EQ(out.images.entries.size(), 1u);
    EXPECT_EQ(out.images.entries[0].key, "rId9");
    EXPECT_EQ(std::get<item::Picture>(items[2]).image, 0u);
    const auto& outline = std::get<item::Path>(items[10]);
    EXPECT_FALSE(outline.fill.has_value());  // the picture fill paints nothing itself
    ASSERT_TRUE(outline.stroke.has_value());
    EXPECT_DOUBLE_EQ(outline.stroke_width, 2);
}

TEST(SlideRenderer, EmptySlideIsOnePageOfTheSlideSize) {
    const RenderOutput out = render_slide(slide_of({}, 1280, 720), test::carlito_fonts());
    ASSERT_EQ(out.pages.size(), 1u);
    EXPECT_TRUE(out.pages[0].items.empty());
    EXPECT_DOUBLE_EQ(out.pages[0].width_px, 1280);
    EXPECT_DOUBLE_EQ(out.pages[0].height_px, 720);
    EXPECT_TRUE(out.font_list.entries.empty());
    EXPECT_TRUE(out.glyph_outline_table.entries().empty());
}

TEST(SlideRenderer, VerticalTextTurnsItsLayoutBoxOntoTheShape) {
    struct Case {
        TextVert vert;
        std::array<double, 6> matrix;
    };
    const std::vector<Case> cases = {
        {TextVert::Vert, {0, 1, -1, 0, 230, 10}},
        {TextVert::Vert270, {0, -1, 1, 0, -10, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.vert));
        ShapeWithText shape = box_shape(10, 20, 200, 100);
        shape.text = test::text_body_of({test::text_paragraph("Vertical")});
        shape.text->vert = c.vert;
        const RenderOutput out = render_slide(slide_of({shape}), test::carlito_fonts());
        EXPECT_EQ(kinds(out), (std::vector<std::size_t>{kRect, kPush, kGlyphs, kPop}));
        expect_matrix(std::get<item::PushTransform>(out.pages[0].items[1]), c.matrix);
        // Laid out in a 100 px wide box: every glyph starts within it, measured from the box's left.
        for (const GlyphPlacement& g : std::get<item::GlyphRun>(out.pages[0].items[2]).placements) {
            EXPECT_GE(g.x, 10);
            EXPECT_LT(g.x, 110);
        }
    }
}

TEST(SlideRenderer, GrownTextMakesTheBoxTallerButKeepsTheRotationCentre) {
    ShapeWithText shape = box_shape(0, 0, 100, 20);
    shape.base.style.fill = solid_fill(0, 0, 0);
    shape.base.xfrm.rot_60k = 5400000;
    shape.text = test::text_body_of({test::text_paragraph("uma linha"), test::text_paragraph("outra linha"),
                                      test::text_paragraph("mais uma")});
    shape.text->autofit = autofit::ShapeAutofit{};
    const RenderOutput out = render_slide(slide_of({shape}), test::carlito_fonts());
    const auto& items = out.pages.at(0).items;
    ASSERT_GE(items.size(), 3u);
    const auto& matrix = std::get<item::PushTransform>(items[0]);
    // A quarter turn about (50, 10): the rotation centre is the shape's, not the grown box's.
    EXPECT_NEAR(matrix.e, 60, 1e-9);
    EXPECT_NEAR(matrix.f, -40, 1e-9);
    const auto& rect = std::get<item::Rect>(items[1]);
    EXPECT_GT(rect.h, 40);  // three lines of 16 px text plus the insets
}

TEST(SlideRenderer, DegenerateSlidesStillRender) {
    ShapeWithText zero = box_shape(10, 10, 0, 0);
    zero.base.style.fill = solid_fill(0, 0, 0);
    zero.text = test::text_body_of({test::text_paragraph("nada")});
    ShapeWithText table_without_columns = box_shape(0, 0, 100, 100);
    table_without_columns.table = TableBody{{}, {TableRow{100 * emu_px, {TableCell{}}}}};
    SlideLayoutInput not_a_number = slide_of({box_shape(1, 1, 10, 10)});
    not_a_number.dpi = std::nan("");

    const RenderOutput zero_out = render_slide(slide_of({zero, table_without_columns}), test::carlito_fonts());
    EXPECT_EQ(kinds(zero_out), (std::vector<std::size_t>{kRect, kRect}));  // no text in a zero box, no cells

    // A resolution that is not a number makes every length NaN: the transform is still pushed and
    // the page writer replaces it.
    const RenderOutput nan_out = render_slide(not_a_number, test::carlito_fonts());
    EXPECT_EQ(kinds(nan_out), (std::vector<std::size_t>{kPush, kRect, kPop}));
}

}  // namespace
}  // namespace ondrel::render
