#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/text/utf8.hpp"
#include "render/geometry/decimal_number.hpp"
#include "render/geometry/guide_formulas.hpp"
#include "render/presets/operand_builders.hpp"
#include "render/presets/preset_guide_table.hpp"

namespace ondrel::render {
namespace {

struct PathShape {
    std::size_t commands;
    std::optional<std::string> fill;
    bool stroke = true;
    double size = 0;  // w and h
};

struct Entry {
    std::size_t index;
    std::vector<std::pair<std::string, std::string>> adjust;  // name, formula
    std::size_t guides;
    std::vector<PathShape> paths;
};

const std::optional<std::string> none_fill = std::string("none");

std::vector<Entry> expected_table() {
    auto p = [](std::size_t n, std::optional<std::string> fill = std::nullopt, bool stroke = true, double size = 0) {
        return PathShape{n, std::move(fill), stroke, size};
    };
    return {
        {17, {{"adj1", "val 23520"}}, 12, {p(13, std::nullopt, false)}},
        {43, {}, 4, {p(5, std::nullopt, true, 5)}},
        // can and teardrop as published: the can's top ellipse is two half arcs, the teardrop's
        // lower half two quarter arcs (one command more per split arc than a single sweep).
        {44, {{"adj", "val 25000"}}, 5, {p(5, std::nullopt, false), p(4, "lighten", false), p(6, none_fill)}},
        {45, {}, 14, {p(12, std::nullopt, true, 21600)}},
        {46, {}, 10, {p(4)}},
        {47, {{"adj", "val 25000"}}, 47, {p(35)}},
        {48, {{"adj", "val 50000"}}, 34, {p(4)}},
        {49, {{"adj", "val 4653"}}, 20, {p(3, std::nullopt, false), p(4, "darkenLess"), p(2, none_fill), p(3, none_fill)}},
        {50, {{"adj", "val 12500"}}, 4,
         {p(5, std::nullopt, false), p(5, "lightenLess", false), p(5, "darkenLess", false), p(5, "lighten", false),
          p(5, "darken", false), p(18, none_fill)}},
        {51, {{"adj1", "val 50000"}, {"adj2", "val 50000"}}, 12, {p(7)}},
        {52, {{"adj1", "val 16667"}, {"adj2", "val 50000"}}, 19,
         {p(21, std::nullopt, false), p(12, "darkenLess", false), p(29, none_fill)}},
        {53, {{"adj1", "val 25000"}, {"adj2", "val 25000"}, {"adj3", "val 25000"}}, 16, {p(10)}},
        {54,
         {{"adj1", "val 25000"}, {"adj2", "val 25000"}, {"adj3", "val 25000"}, {"adj4", "val 43750"},
          {"adj5", "val 75000"}},
         32, {p(16)}},
        {55, {{"adj1", "val 25000"}, {"adj2", "val 50000"}, {"adj3", "val 25000"}}, 41,
         {p(8, std::nullopt, false), p(4, "darkenLess", false), p(11, none_fill)}},
        {56, {{"hf", "val 105146"}, {"vf", "val 110557"}}, 14, {p(6)}},
        {57, {{"hf", "val 102572"}, {"vf", "val 105210"}}, 19, {p(8)}},
        {58, {{"vf", "val 105146"}}, 13, {p(11)}},
        {59, {}, 8, {p(13)}},
        {60, {}, 8, {p(25, std::nullopt, true, 21600)}},
        {61, {{"adj", "val 100000"}}, 18, {p(7)}},
        {62, {{"adj1", "val 2700000"}, {"adj2", "val 16200000"}}, 27, {p(3)}},
        {63, {{"adj1", "val 25000"}, {"adj2", "val 25000"}, {"adj3", "val 25000"}, {"adj4", "val 43750"}}, 23, {p(12)}},
        {64, {{"adj", "val 16667"}}, 7, {p(9)}},
        {65, {{"adj", "val 18750"}}, 32, {p(9)}},
        {66, {}, 8, {p(13, std::nullopt, true, 43200), p(22, none_fill, true, 43200)}},
        {67, {{"adj1", "val -20833"}, {"adj2", "val 62500"}}, 42, {p(17)}},
        {68, {{"adj1", "val -20833"}, {"adj2", "val 62500"}}, 43,
         {p(13, std::nullopt, true, 43200), p(3), p(3), p(3), p(22, none_fill, true, 43200)}},
        {69, {{"adj1", "val 18750"}, {"adj2", "val -8333"}, {"adj3", "val 112500"}, {"adj4", "val -38333"}}, 4,
         {p(5), p(2, none_fill)}},
        {70, {{"adj", "val 25000"}}, 8,
         {p(5, std::nullopt, false), p(5, "darkenLess", false), p(5, "lightenLess", false), p(12, none_fill)}},
        {71, {{"adj1", "val 0"}, {"adj2", "val 16200000"}}, 23, {p(4)}},
        {72, {{"adj1", "val 16200000"}, {"adj2", "val 0"}}, 42, {p(4, std::nullopt, false), p(2, none_fill)}},
        {73, {{"adj", "val 37500"}}, 52, {p(33)}},
        {74, {{"adj1", "val 50000"}, {"adj2", "val 50000"}}, 11, {p(11)}},
        {75, {{"adj1", "val 50000"}, {"adj2", "val 50000"}}, 11, {p(11)}},
        {76, {{"adj1", "val -20833"}, {"adj2", "val 62500"}, {"adj3", "val 16667"}}, 38, {p(21)}},
        {77, {{"adj1", "val -20833"}, {"adj2", "val 62500"}}, 28, {p(4)}},
    };
}

TEST(PresetGuideTable, EntriesMatchTheirCounts) {
    std::vector<bool> covered(shape_preset_count, false);
    for (const Entry& e : expected_table()) {
        covered[e.index] = true;
        const auto geom = preset_guides(e.index);
        ASSERT_TRUE(geom.has_value()) << e.index;
        SCOPED_TRACE(std::string(shape_preset_names[e.index]));
        ASSERT_EQ(geom->av_lst.size(), e.adjust.size());
        for (std::size_t i = 0; i < e.adjust.size(); ++i) {
            EXPECT_EQ(geom->av_lst[i].name, e.adjust[i].first);
            EXPECT_EQ(geom->av_lst[i].fmla, e.adjust[i].second);
        }
        EXPECT_EQ(geom->gd_lst.size(), e.guides);
        ASSERT_EQ(geom->path_lst.size(), e.paths.size());
        for (std::size_t i = 0; i < e.paths.size(); ++i) {
            const GeomPath& got = geom->path_lst[i];
            EXPECT_EQ(got.commands.size(), e.paths[i].commands) << "path " << i;
            EXPECT_EQ(got.fill, e.paths[i].fill) << "path " << i;
            EXPECT_EQ(got.stroke, e.paths[i].stroke) << "path " << i;
            EXPECT_EQ(got.w, e.paths[i].size) << "path " << i;
            EXPECT_EQ(got.h, e.paths[i].size) << "path " << i;
        }
        EXPECT_EQ(geom->ext_w_emu, 0.0);
        EXPECT_EQ(geom->ext_h_emu, 0.0);
        EXPECT_EQ(*geom, *preset_guides(e.index));  // fresh and equal on every call
    }
    for (std::size_t i = 0; i < shape_preset_count + 3; ++i) {
        if (i < shape_preset_count && covered[i]) continue;
        EXPECT_FALSE(preset_guides(i).has_value()) << i;
    }
}

// Formulas: every evaluated guide of a definition evaluates at a sample size, names only guides
// defined before it, and no name is defined twice. Coordinates: numbers became numbers, names
// stayed trimmed names.
TEST(PresetGuideTable, FormulasAndCoordinatesAreWellFormed) {
    for (const Entry& e : expected_table()) {
        const auto geom = *preset_guides(e.index);
        SCOPED_TRACE(std::string(shape_preset_names[e.index]));
        GuideContext context(300, 200);
        std::vector<std::string> names;
        for (const auto* list : {&geom.av_lst, &geom.gd_lst}) {
            for (const Guide& g : *list) {
                EXPECT_TRUE(eval_guide_formula(g.fmla, context).has_value()) << g.name << " = " << g.fmla;
                EXPECT_EQ(std::find(names.begin(), names.end(), g.name), names.end()) << g.name;
                names.push_back(g.name);
                context.add(g.name, eval_guide_formula(g.fmla, context).value_or(0));
            }
        }
        auto check = [&](const GeomValue& v) {
            if (const auto* text = std::get_if<std::string>(&v)) {
                EXPECT_FALSE(parse_decimal_number(*text).has_value()) << *text;
                EXPECT_EQ(text::trim(*text), *text);
                EXPECT_TRUE(builtin_guide_value(context, *text).found) << *text;
            }
        };
        for (const GeomPath& path : geom.path_lst) {
            for (const PathCommand& c : path.commands) {
                std::visit(
                    [&](const auto& cmd) {
                        using T = std::decay_t<decltype(cmd)>;
                        if constexpr (std::is_same_v<T, path_command::ArcTo>) {
                            check(cmd.wr), check(cmd.hr), check(cmd.st_ang), check(cmd.sw_ang);
                        } else if constexpr (std::is_same_v<T, path_command::CubicBezTo>) {
                            check(cmd.c1.x), check(cmd.c1.y), check(cmd.c2.x), check(cmd.c2.y);
                            check(cmd.pt.x), check(cmd.pt.y);
                        } else if constexpr (std::is_same_v<T, path_command::QuadBezTo>) {
                            check(cmd.c.x), check(cmd.c.y), check(cmd.pt.x), check(cmd.pt.y);
                        } else if constexpr (!std::is_same_v<T, path_command::Close>) {
                            check(cmd.pt.x), check(cmd.pt.y);
                        }
                    },
                    c);
            }
        }
    }
}

TEST(PresetGuideTable, PublishedIrregularitiesAndDepartures) {
    const auto find = [](const CustGeom& g, const std::string& name) {
        for (const Guide& guide : g.gd_lst) {
            if (guide.name == name) return guide.fmla;
        }
        return std::string("<missing>");
    };
    const CustGeom math_plus = *preset_guides(17);
    EXPECT_EQ(math_plus.gd_lst.front().name, "a1");
    EXPECT_EQ(math_plus.gd_lst.front().fmla, "pin 0 adj1 73490");
    EXPECT_EQ(math_plus.path_lst[0].commands.front(),
              (PathCommand{path_command::MoveTo{{std::string("x1"), std::string("y2")}}}));
    EXPECT_EQ(find(*preset_guides(56), "svc"), "*/ vc  vf 100000");
    EXPECT_EQ(find(*preset_guides(57), "svc"), "*/ vc  vf 100000");
    EXPECT_EQ(find(*preset_guides(49), "x1"), "*/ w 4969 21699");
    EXPECT_EQ(find(*preset_guides(61), "tw"), "*/ wd2 r2 1");
    EXPECT_EQ(find(*preset_guides(61), "th"), "*/ hd2 r2 1");

    // flowInputOutput: numbers only, from 0, 1, 4 and 5 in a 5 x 5 space.
    const CustGeom input_output = *preset_guides(43);
    for (const PathCommand& c : input_output.path_lst[0].commands) {
        if (const auto* line = std::get_if<path_command::LnTo>(&c)) {
            const double x = std::get<double>(line->pt.x);
            EXPECT_TRUE(x == 0 || x == 1 || x == 4 || x == 5);
        }
    }

    // noSmoking: the outer ring is one full turn.
    const CustGeom no_smoking = *preset_guides(65);
    const auto& ring = no_smoking.path_lst[0].commands;
    EXPECT_EQ(ring[1], (PathCommand{path_command::ArcTo{std::string("wd2"), std::string("hd2"), std::string("cd2"),
                                                        21600000.0}}));

    // wedgeRectCallout: the replaced guides, in place.
    const CustGeom wedge = *preset_guides(67);
    std::vector<std::string> names;
    for (const Guide& g : wedge.gd_lst) names.push_back(g.name);
    const std::vector<std::string> around_xl = {"t1", "xlprep", "xlcomp", "xl", "t2"};
    EXPECT_NE(std::search(names.begin(), names.end(), around_xl.begin(), around_xl.end()), names.end());
    EXPECT_EQ(find(wedge, "yb"), "?: ybcomp ybprep b");
}

TEST(PresetGuideTable, WedgeTipInsideTheBoxFlattensOntoTheEdges) {
    CustGeom centred = *preset_guides(67);
    centred.av_lst = {{"adj1", "val 0"}, {"adj2", "val 0"}};
    const GuideContext c = eval_guide_lists(centred, 200, 100);
    auto v = [&](const char* name) { return builtin_guide_value(c, name).value; };
    EXPECT_EQ(v("xl"), 0);
    EXPECT_EQ(v("xr"), 200);
    EXPECT_EQ(v("yt"), 0);
    EXPECT_EQ(v("yb"), 100);

    // At the defaults the tip lies below the box and the wedge reaches it, as published.
    const GuideContext d = eval_guide_lists(*preset_guides(67), 200, 100);
    EXPECT_DOUBLE_EQ(builtin_guide_value(d, "yb").value, builtin_guide_value(d, "yPos").value);
    EXPECT_DOUBLE_EQ(builtin_guide_value(d, "xb").value, builtin_guide_value(d, "xPos").value);
}

TEST(PresetOperands, TextsBecomeNumbersOrNames) {
    struct Case {
        const char* text;
        GeomValue expected;
    };
    const Case cases[] = {
        {" 3900 ", 3900.0}, {"wd2", std::string("wd2")}, {"-11429249", -11429249.0}, {"1e3", 1000.0},
        {"\t3cd4\n", std::string("3cd4")}, {"", std::string("")}, {"-", std::string("-")},
        {"INFINITY", std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) EXPECT_EQ(value_from_text(c.text), c.expected) << c.text;
    EXPECT_EQ(point_from_texts("1", "x1"), (GeomPoint{1.0, std::string("x1")}));
    EXPECT_EQ(arc_from_texts("wd2", "hd2", "0", "-5400000"),
              (PathCommand{path_command::ArcTo{std::string("wd2"), std::string("hd2"), 0.0, -5400000.0}}));
}

TEST(PresetOperands, CloudCommandLists) {
    const auto outline = cloud_outline_commands();
    ASSERT_EQ(outline.size(), 13u);
    EXPECT_EQ(outline.front(), (PathCommand{path_command::MoveTo{{3900.0, 14370.0}}}));
    EXPECT_EQ(outline[1], (PathCommand{path_command::ArcTo{6753.0, 9190.0, -11429249.0, 7426832.0}}));
    EXPECT_TRUE(std::holds_alternative<path_command::Close>(outline.back()));
    const auto inner = cloud_inner_arcs_commands();
    ASSERT_EQ(inner.size(), 22u);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        EXPECT_EQ(inner[i].index(), i % 2 == 0 ? PathCommand(path_command::MoveTo{}).index()
                                               : PathCommand(path_command::ArcTo{}).index());
    }
    EXPECT_EQ(inner[0], (PathCommand{path_command::MoveTo{{4693.0, 26177.0}}}));
    EXPECT_EQ(inner[1], (PathCommand{path_command::ArcTo{4345.0, 5945.0, 5204520.0, 1585770.0}}));
}

}  // namespace
}  // namespace ondrel::render
