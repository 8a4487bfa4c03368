// Picture fills placed in a shape's box: stretched with insets and crops, tiled from each of the
// alignments, capped at the tile limit, and the warnings for what was not honoured.
#include <cmath>
#include <gtest/gtest.h>

#include "render/slide/blip_placement.hpp"

namespace ondrel::render {
namespace {

BlipFill stretched_picture(RectFrac fill_rect = {}, std::optional<RectFrac> crop = std::nullopt) {
    BlipFill fill;
    fill.image_id = "media/a.png";
    fill.src_cx_emu = 914400;
    fill.src_cy_emu = 914400;
    fill.src_rect = crop;
    fill.mode = blip_mode::Stretch{fill_rect};
    return fill;
}

BlipFill tiled_picture(std::int64_t cx, std::int64_t cy, RectAlign align, std::optional<RectFrac> crop = std::nullopt) {
    BlipFill fill;
    fill.image_id = "media/a.png";
    fill.src_cx_emu = cx;
    fill.src_cy_emu = cy;
    fill.src_rect = crop;
    fill.mode = blip_mode::Tile{0, 0, 1, 1, align};
    return fill;
}

void expect_box(const BoxF& actual, const BoxF& expected) {
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.w, expected.w);
    EXPECT_DOUBLE_EQ(actual.h, expected.h);
}

TEST(BlipPlacement, StretchPlacesInsetsAndCrops) {
    struct Case {
        const char* name;
        BlipFill fill;
        std::vector<BoxF> images;
        std::optional<BoxF> clip;
    };
    const BoxF box{0, 0, 100, 50};
    const std::vector<Case> cases = {
        {"whole box", stretched_picture(), {{0, 0, 100, 50}}, std::nullopt},
        {"fill insets", stretched_picture({0.1, 0, 0.1, 0}), {{10, 0, 80, 50}}, std::nullopt},
        {"crop widens the picture and clips it",
         stretched_picture({}, RectFrac{0.25, 0, 0.25, 0}),
         {{-50, 0, 200, 50}},
         BoxF{0, 0, 100, 50}},
        {"crop leaving nothing visible", stretched_picture({}, RectFrac{0.5, 0, 0.5, 0}), {}, std::nullopt},
        {"insets leaving no room", stretched_picture({0.6, 0, 0.6, 0}), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BlipPlacement placed = place_blip_fill(c.fill, box, 96);
        EXPECT_TRUE(placed.warnings.empty());
        ASSERT_EQ(placed.images.size(), c.images.size());
        for (std::size_t i = 0; i < c.images.size(); ++i) expect_box(placed.images[i], c.images[i]);
        ASSERT_EQ(placed.clip.has_value(), c.clip.has_value());
        if (c.clip) {
            expect_box(*placed.clip, *c.clip);
        }
    }
}

TEST(BlipPlacement, OpacityMultipliesBothFactorsAndZeroPlacesNothing) {
    BlipFill fill = stretched_picture();
    fill.alpha_mod_fix = 0.5;
    fill.alpha = 0.5;
    const BlipPlacement half = place_blip_fill(fill, {0, 0, 100, 50}, 96);
    EXPECT_DOUBLE_EQ(half.alpha, 0.25);
    EXPECT_EQ(half.images.size(), 1u);
    fill.alpha = 0;
    EXPECT_TRUE(place_blip_fill(fill, {0, 0, 100, 50}, 96).images.empty());
    fill.alpha = std::nan("");
    fill.alpha_mod_fix = 7;  // out of range: limited to 1
    EXPECT_DOUBLE_EQ(place_blip_fill(fill, {0, 0, 100, 50}, 96).alpha, 1.0);
}

TEST(BlipPlacement, TilesStartFromTheirAlignmentAndCoverTheBox) {
    struct Case {
        RectAlign align;
        BoxF first;
        std::size_t count;
    };
    const std::vector<Case> cases = {
        {RectAlign::Tl, {0, 0, 96, 96}, 6},
        {RectAlign::Ctr, {-44, -94, 96, 96}, 9},
        {RectAlign::Br, {-88, -92, 96, 96}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const BlipPlacement placed = place_blip_fill(tiled_picture(914400, 914400, c.align), {0, 0, 200, 100}, 96);
        ASSERT_EQ(placed.images.size(), c.count);
        expect_box(placed.images.front(), c.first);
        // Row by row: the second tile is to the right of the first.
        EXPECT_DOUBLE_EQ(placed.images[1].x, c.first.x + 96);
        EXPECT_DOUBLE_EQ(placed.images[1].y, c.first.y);
        ASSERT_TRUE(placed.clip);
        expect_box(*placed.clip, {0, 0, 200, 100});
        EXPECT_TRUE(placed.warnings.empty());
    }
}

TEST(BlipPlacement, TilingWarnings) {
    struct Case {
        const char* name;
        BlipFill fill;
        std::vector<BlipWarning> warnings;
        std::size_t tiles;
    };
    const std::vector<Case> cases = {
        {"one-pixel tiles are capped", tiled_picture(9525, 9525, RectAlign::Tl), {BlipWarning::TooManyTiles}, 4096},
        {"no natural size", tiled_picture(0, 914400, RectAlign::Tl), {BlipWarning::TileSizeUnusable}, 0},
        {"crop before the cap",
         tiled_picture(9525, 9525, RectAlign::Tl, RectFrac{0.1, 0, 0, 0}),
         {BlipWarning::CropIgnoredWhenTiled, BlipWarning::TooManyTiles},
         4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BlipPlacement placed = place_blip_fill(c.fill, {0, 0, 100, 100}, 96);
        EXPECT_EQ(placed.warnings, c.warnings);
        EXPECT_EQ(placed.images.size(), c.tiles);
    }
    // The cap leaves forty full rows of one hundred and a forty-first of ninety-six.
    const BlipPlacement capped = place_blip_fill(tiled_picture(9525, 9525, RectAlign::Tl), {0, 0, 100, 100}, 96);
    expect_box(capped.images.back(), {95, 40, 1, 1});
}

TEST(BlipPlacement, MissingPictureAndDegenerateBoxesPlaceNothing) {
    BlipFill missing = stretched_picture();
    missing.image_id.clear();
    const BlipPlacement none = place_blip_fill(missing, {0, 0, 100, 50}, 96);
    EXPECT_EQ(none.warnings, std::vector<BlipWarning>{BlipWarning::PictureMissing});
    EXPECT_TRUE(none.images.empty());
    for (const BoxF& box : {BoxF{0, 0, 0, 50}, BoxF{0, 0, 100, -1}, BoxF{0, 0, std::nan(""), 50}}) {
        const BlipPlacement placed = place_blip_fill(missing, box, 96);
        EXPECT_TRUE(placed.images.empty());
        EXPECT_TRUE(placed.warnings.empty());  // the box is tested before the picture
    }
}

TEST(BlipPlacement, IntersectRectsNeedsAPositiveOverlap) {
    const auto overlap = intersect_rects({0, 0, 10, 10}, {5, -5, 10, 10});
    ASSERT_TRUE(overlap);
    expect_box(*overlap, {5, 0, 5, 5});
    EXPECT_FALSE(intersect_rects({0, 0, 10, 10}, {10, 0, 5, 5}));
}

}  // namespace
}  // namespace ondrel::render
