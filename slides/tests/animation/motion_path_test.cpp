// Flattening motion paths into points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "slides/animation/motion_path.hpp"

namespace ondrel::slides {
namespace {

using Points = std::vector<std::pair<double, double>>;

TEST(MotionPathFlattening, PointCountsAndEnds) {
    struct Case {
        std::string path;
        std::size_t points;
        std::optional<std::pair<double, double>> last;  // checked exactly when given
    };
    const std::vector<Case> cases = {
        {"M 0 0 L 0.25 0 E", 2, std::pair{0.25, 0.0}},
        {"M 0 0 C 0 -0.035 0.028 -0.062 0.062 -0.062 C 0.097 -0.062 0.125 -0.035 0.125 0 C 0.125 0.035 0.153 0.062 "
         "0.188 0.062 C 0.222 0.062 0.25 0.035 0.25 0 E",
         193, std::pair{0.25, 0.0}},
        {"M 0 0 L 0.067 0.04 C 0.081 0.049 0.102 0.054 0.124 0.054 C 0.149 0.054 0.169 0.049 0.183 0.04 L 0.25 0 E", 99,
         std::pair{0.25, 0.0}},
        {"M 0 0 A 1 1 0 0 1 2 0", 97, std::pair{2.0, 0.0}},
        {"M 0 0 A 1 1 0 0 1 0 0", 1, std::pair{0.0, 0.0}},   // an arc to where it stands draws nothing
        {"M 0 0 A 0 1 0 0 1 1 1", 49, std::pair{1.0, 1.0}},  // radius 0: one straight cubic
        {"M 0 0 Q 1 1 2 0 T 4 0", 97, std::pair{4.0, 0.0}},
        {"M 0 0 C 0 1 1 1 1 0 S 2 -1 2 0", 97, std::pair{2.0, 0.0}},
        {"M 0 0 E L 1 1", 1, std::pair{0.0, 0.0}},
        {"M 0 0 L 1 1 L 2 2 Z", 4, std::pair{0.0, 0.0}},
        {"M 0 0 L 1 1 2 2", 3, std::pair{2.0, 2.0}},  // a repeated group keeps the command
        {"M 0 0 L 1 1 M 2 2 L 3 3", 0, std::nullopt},
        {"M 0 0 H 1", 0, std::nullopt},
        {"M 0 0 V 1", 0, std::nullopt},
        {"L 1 1", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"M 0 0 L 1.2.3 4", 0, std::nullopt},
        {"M 0 0 L 1", 0, std::nullopt},
        {"M 0 0 L + 1", 0, std::nullopt},
        {"M 0 0 L 1 1 5", 0, std::nullopt},      // an incomplete repeated group
        {"M 0 0 Z 1", 0, std::nullopt},          // a number where a command belongs
        {"M 0 0 L 1e999 0", 0, std::nullopt},    // not finite
        {"M 0 0 L 1 # 2", 0, std::nullopt},
        {"M -1.7e308 0 Q 1.7e308 0 0 0", 0, std::nullopt},  // sampled points overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Points points = flatten_motion_path(c.path);
        EXPECT_EQ(points.size(), c.points);
        if (c.last && !points.empty()) {
            EXPECT_EQ(points.back(), *c.last);
        }
    }
}

TEST(MotionPathFlattening, RelativeCommandsSeparatorsAndExponents) {
    EXPECT_EQ(flatten_motion_path("m 1 1 l 1 0 z"), (Points{{1, 1}, {2, 1}, {1, 1}}));
    EXPECT_EQ(flatten_motion_path("M 0,0 L1e-1,2E+0"), (Points{{0, 0}, {0.1, 2}}));
    EXPECT_EQ(flatten_motion_path("M0-1L.5+2e"), (Points{{0, -1}, {0.5, 2}}));  // "e" without digits ends the path
    EXPECT_EQ(flatten_motion_path("M 1 1 2 2 l 1 1 1 1"), (Points{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
}

TEST(MotionPathFlattening, TheHalfCircleFollowsTheCircle) {
    const Points points = flatten_motion_path("M 0 0 A 1 1 0 0 1 2 0");
    ASSERT_EQ(points.size(), 97u);
    for (const auto& [x, y] : points) EXPECT_NEAR(std::hypot(x - 1, y), 1.0, 1e-3) << x << "," << y;
    // Every point between the two ends lies on one side of the diameter, a quarter turn reaching
    // the full radius.
    const double side = points[48].second;
    EXPECT_NEAR(std::abs(side), 1.0, 1e-9);
    for (std::size_t i = 1; i + 1 < points.size(); ++i) EXPECT_GT(points[i].second * side, 0.0) << i;
}

TEST(MotionPathFlattening, AHugePathKeepsNoPoints) {
    std::string path = "M 0 0";
    for (int i = 0; i < 2100; ++i) path += " C 0 1 1 1 1 0";  // 2100 × 48 points
    EXPECT_TRUE(flatten_motion_path(path).empty());
    path.resize(path.size() - 200 * std::string(" C 0 1 1 1 1 0").size());
    EXPECT_EQ(flatten_motion_path(path).size(), 1u + 1900u * 48u);
}

TEST(MotionPathFlattening, ReadFromAnEffect) {
    EXPECT_EQ(read_motion_path(R"(<p:par><p:set/></p:par>)"), std::nullopt);
    EXPECT_EQ(read_motion_path(R"(<p:animMotion origin="layout" pathEditMode="relative">)"), std::nullopt);
    const auto straight = read_motion_path(R"(<p:animMotion pathEditMode="relative" path="M 0 0 L 1 0 E">)");
    ASSERT_TRUE(straight);
    EXPECT_EQ(straight->raw, "M 0 0 L 1 0 E");
    EXPECT_EQ(straight->points, (Points{{0, 0}, {1, 0}}));
    const auto malformed = read_motion_path(R"(<p:animMotion path="M 0 0 H 1 &amp;">)");
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->raw, "M 0 0 H 1 &amp;");
    EXPECT_TRUE(malformed->points.empty());
}

}  // namespace
}  // namespace ondrel::slides
