#include <cmath>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "render/geometry/path_primitives.hpp"

namespace ondrel::render {
namespace {

TEST(PathPrimitives, NumberFormat) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {12.3456, "12.35"}, {12.0, "12"},     {-0.004, "0"},   {0.125, "0.13"}, {-0.125, "-0.13"},
        {0.1, "0.1"},       {-3, "-3"},       {2.675, "2.67"}, {0.005, "0.01"}, {1234567.891, "1234567.89"},
        {1e20, "9223372036854775807"},        {-1e20, "-9223372036854775808"},
        {1e-9, "0"},        {inf, "inf"},     {-inf, "-inf"},  {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_path_number(c.value), c.text) << c.value;
}

TEST(PathPrimitives, SegmentsToPathData) {
    struct Case {
        std::vector<PathSegment> segments;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{segment::Move{{0, 0}}, segment::Line{{10, 0.5}}, segment::Close{}}, "M0 0L10 0.5Z"},
        {{segment::Arc{50, 50, false, true, {50, 0}}}, "A50 50 0 0 1 50 0"},
        {{segment::Arc{1.234, 2, true, false, {-1, 0}}}, "A1.23 2 0 1 0 -1 0"},
        {{segment::Cubic{{1, 2}, {3, 4}, {5, 6}}, segment::Quad{{7, 8}, {9.999, 10}}}, "C1 2 3 4 5 6Q7 8 10 10"},
    };
    for (const Case& c : cases) EXPECT_EQ(write_path_data(c.segments), c.text);
}

TEST(PathPrimitives, WriterMapsPathSpaceIntoTheBox) {
    PathWriter p(10, 20, 100, 50, 20, 20);
    p.move_to(5, 2);
    EXPECT_EQ(p.text(), "M35 25");
    p.line_to(20, 20);
    EXPECT_EQ(p.text(), "M35 25L110 70");
    p.arc_to(5, 2, 0, 10, 2);
    EXPECT_EQ(p.text(), "M35 25L110 70A25 5 0 0 0 60 25");
    p.cubic_to(0, 0, 20, 0, 20, 20);
    p.close();
    EXPECT_EQ(p.take(), "M35 25L110 70A25 5 0 0 0 60 25C10 20 110 20 110 70Z");

    PathWriter negative(0, 0, -100, 50, 20, 20);  // radii are scaled, never made positive
    negative.arc_to(5, 2, 1, 10, 2);
    EXPECT_EQ(negative.text(), "A-25 5 0 0 1 -50 5");
}

TEST(PathPrimitives, PinnedAdjustLength) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, k, w, h, expected;
    };
    const Case cases[] = {
        {0.25, 1, 200, 100, 25}, {3, 1, 200, 100, 200}, {-1, 1, 200, 100, 0},
        {0.25, 1, 0, 100, 0},    {0.4, 0.5, 100, 200, 40}, {1, 0.5, 100, 200, 50},
        {0.25, 1, -5, 100, 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(pinned_adjust_length(c.a, c.k, c.w, c.h), c.expected);
    EXPECT_TRUE(std::isnan(pinned_adjust_length(nan, 1, 200, 100)));
}

TEST(PathPrimitives, JoinFilledPaths) {
    EXPECT_EQ(join_filled_paths(std::nullopt), "");
    EXPECT_EQ(join_filled_paths(std::vector<ShapePath>{}), "");
    EXPECT_EQ(join_filled_paths(std::vector<ShapePath>{{"M0 0", false, true}}), "");
    EXPECT_EQ(join_filled_paths(std::vector<ShapePath>{{"M1 1", true, false}, {"M2 2", false, true}, {"M3 3", true, true}}),
              "M1 1M3 3");
}

}  // namespace
}  // namespace ondrel::render
