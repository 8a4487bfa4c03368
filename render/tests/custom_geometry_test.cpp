#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/geometry/custom_geometry.hpp"

namespace ondrel::render {
namespace {

GeomPoint pt(GeomValue x, GeomValue y) { return {std::move(x), std::move(y)}; }
PathCommand move(GeomValue x, GeomValue y) { return path_command::MoveTo{pt(std::move(x), std::move(y))}; }
PathCommand line(GeomValue x, GeomValue y) { return path_command::LnTo{pt(std::move(x), std::move(y))}; }
PathCommand arc(GeomValue wr, GeomValue hr, GeomValue st, GeomValue sw) {
    return path_command::ArcTo{std::move(wr), std::move(hr), std::move(st), std::move(sw)};
}

GeomPath path_of(std::vector<PathCommand> commands, double w = 0, double h = 0) {
    GeomPath p;
    p.commands = std::move(commands);
    p.w = w;
    p.h = h;
    return p;
}

CustGeom one_path(GeomPath path) {
    CustGeom g;
    g.path_lst.push_back(std::move(path));
    return g;
}

std::string text_of(const CustGeom& g, BoxF box) {
    const auto paths = eval_guides(g, box);
    std::string out;
    for (const ShapePath& p : paths) out += p.d;
    return out;
}

TEST(CustomGeometry, NoPathNoRecord) {
    CustGeom g;
    g.gd_lst = {{"a", "val 1"}};
    EXPECT_TRUE(eval_guides(g, {0, 0, 100, 100}).empty());
    EXPECT_TRUE(eval_custom_geometry(g, {0, 0, 100, 100}).empty());
}

TEST(CustomGeometry, ReferenceSizeAndPathSpace) {
    // No extent and no path size: coordinates are box offsets.
    EXPECT_EQ(text_of(one_path(path_of({move(0.0, 0.0), line(30.0, 40.0)})), {10, 20, 100, 50}), "M10 20L40 60");
    // A zero-wide box: W is 1, so x maps onto the box's x whatever it says.
    EXPECT_EQ(text_of(one_path(path_of({move(5.0, 5.0)})), {10, 20, 0, 50}), "M10 25");
    // A negative box is not corrected: the mapping runs the other way.
    EXPECT_EQ(text_of(one_path(path_of({move(10.0, 0.0)}, 100, 100)), {0, 0, -100, 50}), "M-10 0");
    // The path's own space wins for the mapping, the extent for the guides.
    CustGeom g = one_path(path_of({move(21600.0, 21600.0), line(std::string("hc"), 0.0)}, 21600, 21600));
    g.ext_w_emu = 400;
    g.ext_h_emu = 400;
    EXPECT_EQ(text_of(g, {0, 0, 100, 50}), "M100 50L0.93 0");  // hc = 200 path units of 21600
    // Without an extent the first path's size is the reference for every path.
    CustGeom two;
    two.path_lst = {path_of({move(std::string("r"), std::string("b"))}, 10, 20),
                    path_of({move(std::string("r"), std::string("b"))})};
    two.path_lst[1].fill = "none";
    const auto paths = eval_guides(two, {0, 0, 100, 100});
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].d, "M100 100");
    EXPECT_EQ(paths[1].d, "M100 100");
}

TEST(CustomGeometry, Arcs) {
    struct Case {
        const char* what;
        GeomValue wr, sw;
        const char* text;
    };
    const Case cases[] = {
        {"quarter turn", 50.0, 5400000.0, "M0 50A50 50 0 0 1 50 0"},
        {"full turn in four pieces", 50.0, 21600000.0,
         "M0 50A50 50 0 0 1 50 0A50 50 0 0 1 100 50A50 50 0 0 1 50 100A50 50 0 0 1 0 50"},
        {"just over a quarter", 50.0, 5400001.0, "M0 50A50 50 0 0 1 14.64 14.64A50 50 0 0 1 50 0"},
        {"negative swing clears sweep", 50.0, -5400000.0, "M0 50A50 50 0 0 0 50 100"},
        {"zero swing", 50.0, 0.0, "M0 50"},
        {"zero radius is a line", 0.0, 5400000.0, "M0 50L0 0"},
        {"swing as text", 50.0, std::string("cd4"), "M0 50A50 50 0 0 1 50 0"},
        {"unresolvable swing skipped", 50.0, std::string("nosuch"), "M0 50"},
    };
    for (const Case& c : cases) {
        const CustGeom g = one_path(path_of({move(0.0, 50.0), arc(c.wr, 50.0, 10800000.0, c.sw)}, 100, 100));
        EXPECT_EQ(text_of(g, {0, 0, 100, 100}), c.text) << c.what;
    }
    // A huge swing is cut into at most 64 pieces.
    const CustGeom many = one_path(path_of({move(0.0, 50.0), arc(50.0, 50.0, 0.0, 1e12)}, 100, 100));
    const auto evaluated = eval_custom_geometry(many, {0, 0, 100, 100});
    EXPECT_EQ(evaluated[0].segments.size(), 65u);
    // No current point: the arc draws nothing, and the later line still draws.
    const CustGeom first = one_path(path_of({arc(50.0, 50.0, 0.0, 5400000.0), line(1.0, 1.0)}));
    EXPECT_EQ(text_of(first, {0, 0, 100, 100}), "L1 1");
}

// On an ellipse the angles are directions from the centre (the presets' guides place their arc
// ends with cat2 and sat2 this way): a quarter turn between the 45 and 135 degree directions of a
// 100 x 50 ellipse centred at (100, 50) runs between the points 2/sqrt(5) of the way down.
TEST(CustomGeometry, EllipticalArcAnglesAreDirections) {
    const double offset = 100 / std::sqrt(5.0);
    const CustGeom g = one_path(path_of({move(100 + offset, 50 + offset), arc(100.0, 50.0, 2700000.0, 5400000.0)}));
    EXPECT_EQ(text_of(g, {0, 0, 200, 100}), "M144.72 94.72A100 50 0 0 1 55.28 94.72");
    // A full turn stays a full turn, in four pieces, back where it started.
    const CustGeom full = one_path(path_of({move(100 + offset, 50 + offset), arc(100.0, 50.0, 2700000.0, 21600000.0)}));
    const auto pieces = eval_custom_geometry(full, {0, 0, 200, 100})[0].segments;
    ASSERT_EQ(pieces.size(), 5u);
    const auto& last = std::get<segment::Arc>(pieces.back());
    EXPECT_NEAR(last.to.x, 100 + offset, 1e-9);
    EXPECT_NEAR(last.to.y, 50 + offset, 1e-9);
}

TEST(CustomGeometry, CoordinateResolution) {
    CustGeom g;
    g.gd_lst = {{"10", "val 3"}, {"bad", "nosuch 1"}, {" 5", "val 8"}};
    g.path_lst.push_back(path_of({move(std::string("10"), std::string("20")),   // a guide named 10 wins
                                  line(std::string(" 7"), 0.0),                 // blank: no number, skipped
                                  line(std::string(" 5"), 0.0),                 // unless a guide has that name
                                  line(std::string("bad"), 0.0),                // failed guide: skipped
                                  line(std::numeric_limits<double>::infinity(), 0.0),
                                  path_command::Close{}, line(std::string("wd2"), std::string("1e1"))}));
    EXPECT_EQ(text_of(g, {0, 0, 100, 100}), "M3 20L8 0ZL50 10");
}

TEST(CustomGeometry, CloseWithoutMoveAndJoins) {
    // close is emitted even without a move; afterwards there is no current point for an arc.
    EXPECT_EQ(text_of(one_path(path_of({path_command::Close{}, arc(5.0, 5.0, 0.0, 5400000.0)})), {0, 0, 10, 10}),
              "Z");

    auto flagged = [](std::optional<std::string> fill, bool stroke, double x) {
        GeomPath p = path_of({move(x, 0.0)});
        p.fill = std::move(fill);
        p.stroke = stroke;
        return p;
    };
    CustGeom alike;
    alike.path_lst = {flagged(std::nullopt, true, 1), flagged(std::string("darken"), true, 2),
                      flagged(std::string("None"), true, 3)};
    const auto joined = eval_guides(alike, {0, 0, 10, 10});
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].d, "M1 0M2 0M3 0");

    CustGeom apart;
    apart.path_lst = {flagged(std::nullopt, false, 1), flagged(std::string("none"), true, 2),
                      flagged(std::nullopt, false, 3)};
    const auto three = eval_guides(apart, {0, 0, 10, 10});
    ASSERT_EQ(three.size(), 3u);
    EXPECT_TRUE(three[0].fill && !three[0].stroke);
    EXPECT_TRUE(!three[1].fill && three[1].stroke);

    // A path that loses every command vanishes, and its neighbours join across it.
    CustGeom gap;
    gap.path_lst = {flagged(std::nullopt, true, 1), path_of({move(std::string("nosuch"), 0.0)}),
                    flagged(std::nullopt, true, 2)};
    const auto over_gap = eval_guides(gap, {0, 0, 10, 10});
    ASSERT_EQ(over_gap.size(), 1u);
    EXPECT_EQ(over_gap[0].d, "M1 0M2 0");
}

}  // namespace
}  // namespace ondrel::render
