// The resource tables hand out indices in insertion order and never change an entry.
#include <gtest/gtest.h>

#include <cmath>

#include "render/resources.hpp"

namespace ondrel::render {
namespace {

TEST(ResourceTables, InterningReturnsInsertionOrderIndices) {
    ColorTable colors;
    EXPECT_EQ(intern_color(colors, {1, 2, 3, 255}), 0u);
    EXPECT_EQ(intern_color(colors, {1, 2, 3, 128}), 1u);  // alpha alone makes a new colour
    EXPECT_EQ(intern_color(colors, {1, 2, 3, 255}), 0u);
    EXPECT_EQ(colors.colors().size(), 2u);

    UsedFonts fonts;
    EXPECT_EQ(intern_font(fonts, "Carlito", false, false), 0u);
    EXPECT_EQ(intern_font(fonts, "Carlito", true, false), 1u);
    EXPECT_EQ(intern_font(fonts, "carlito", false, false), 0u);  // one face, whatever the case
    EXPECT_EQ(intern_font(fonts, "Carlita", false, false), 2u);
    EXPECT_EQ(fonts.entries[0].family, "Carlito");  // the first spelling stays

    ImageTable images;
    const std::vector<std::uint8_t> first = {1, 2, 3};
    const std::vector<std::uint8_t> other = {9};
    EXPECT_EQ(intern_image(images, "img", first), 0u);
    EXPECT_EQ(intern_image(images, "img", other), 0u);  // known key: old index, old bytes
    EXPECT_EQ(images.entries[0].bytes, first);
    EXPECT_EQ(intern_image(images, "img2", other), 1u);

    TextStyleTable styles;
    const Rgba black{0, 0, 0, 255};
    EXPECT_EQ(intern_text_style(styles, "Arial", 12.0, true, false, black, false), 0u);
    EXPECT_EQ(intern_text_style(styles, "Arial", 12.0, true, false, black, false), 0u);
    EXPECT_EQ(intern_text_style(styles, "Arial", 12.0, true, false, black, true), 1u);
    EXPECT_EQ(intern_text_style(styles, "Arial", 0.0, true, false, black, false), 2u);
    EXPECT_EQ(intern_text_style(styles, "Arial", -0.0, true, false, black, false), 3u);
    EXPECT_EQ(intern_text_style(styles, "Arial", std::nan(""), true, false, black, false), 4u);
    EXPECT_EQ(intern_text_style(styles, "Arial", std::nan(""), true, false, black, false), 4u);
    EXPECT_EQ(styles.styles()[3].index, 3u);
}

}  // namespace
}  // namespace ondrel::render
