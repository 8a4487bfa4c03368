// Render text input: member initialisers are what a missing key of the request gives.
#include <gtest/gtest.h>

#include <cmath>

#include "render/float.hpp"
#include "render/input/text_input.hpp"

namespace ondrel::render {
namespace {

TEST(TextInput, DefaultsAreWhatAMissingKeyGives) {
    const RunInput run;
    EXPECT_EQ(run.font_family, "Calibri");
    EXPECT_EQ(run.size_px, 16.0);
    EXPECT_EQ(run.color, (Rgba{0, 0, 0, 255}));
    EXPECT_FALSE(run.bold || run.italic || run.underline || run.strike || run.line_break ||
                 run.column_break);
    EXPECT_FALSE(run.rtl.has_value());

    const ParagraphInput paragraph;
    EXPECT_EQ(paragraph.align, ParagraphAlign::Left);
    EXPECT_EQ(paragraph.line_height_mult, 1.0);
    EXPECT_EQ(paragraph.default_tab_interval_px, 48.0);
    EXPECT_EQ(paragraph.indent_first_line_px, 0.0);
    EXPECT_FALSE(paragraph.keep_with_next);
    EXPECT_FALSE(paragraph.bullet.has_value() || paragraph.borders.has_value() ||
                 paragraph.shading.has_value() || paragraph.rtl.has_value());

    EXPECT_EQ(CellImageInput{}.mime_type, "image/png");
    const TabStop stop;
    EXPECT_EQ(stop.align, TabStopAlign::Left);
    EXPECT_EQ(stop.leader, TabStopLeader::None);
}

TEST(RenderFloat, RoundingAndFixedText) {
    const std::pair<double, std::int64_t> rounded[] = {
        {2.5, 3}, {-2.5, -3}, {2.4999, 2}, {std::nan(""), 0}, {1e300, INT64_MAX}, {-1e300, INT64_MIN}};
    for (const auto& [value, expected] : rounded) EXPECT_EQ(round_to_i64(value), expected) << value;

    const std::pair<double, std::string> fixed[] = {
        {12, "12.00"}, {-3.5, "-3.50"}, {-0.0, "0.00"}, {-0.001, "0.00"}, {0.006, "0.01"},
        {1234567.891, "1234567.89"}};
    for (const auto& [value, expected] : fixed) {
        std::string out = "x";
        append_fixed(out, value, 2);
        EXPECT_EQ(out, "x" + expected) << value;
    }
}

}  // namespace
}  // namespace ondrel::render
