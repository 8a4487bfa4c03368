// The embedded effect templates and the lookup that derives the ones the catalogue lacks.
#include <gtest/gtest.h>

#include <string>

#include "slides/animation/preset_catalogue.hpp"
#include "slides/animation/timing_scan.hpp"

namespace ondrel::slides {
namespace {

using K = AnimationKind;
using C = AnimationCategory;

// The behaviours of a template in document order, one letter each: s set, e animEffect, a anim,
// z animScale, r animRot, c animClr, m animMotion.
std::string behaviour_letters(std::string_view xml) {
    static const std::vector<std::pair<std::string_view, char>> tags = {
        {"<p:set>", 's'},      {"<p:animEffect ", 'e'}, {"<p:anim ", 'a'},       {"<p:animScale>", 'z'},
        {"<p:animRot ", 'r'},  {"<p:animClr ", 'c'},    {"<p:animMotion ", 'm'}};
    std::string letters;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        for (const auto& [tag, letter] : tags) {
            if (xml.substr(at).starts_with(tag)) letters += letter;
        }
    }
    return letters;
}

std::size_t time_nodes(std::string_view xml) {
    std::size_t count = 0;
    for (std::size_t at = xml.find("<p:cTn "); at != std::string_view::npos; at = xml.find("<p:cTn ", at + 1)) ++count;
    return count;
}

struct CatalogueRow {
    K kind;
    C category;
    std::uint32_t preset_id;
    std::string preset_class;
    std::uint32_t subtype;
    std::string behaviours;
    std::size_t time_nodes;  // with the effect node
};

const std::vector<CatalogueRow>& catalogue_table() {
    static const std::vector<CatalogueRow> rows = {
        {K::Appear, C::Entrance, 1, "entr", 0, "s", 2},
        {K::Fade, C::Entrance, 10, "entr", 0, "se", 3},
        {K::Fly, C::Entrance, 2, "entr", 4, "saa", 4},
        {K::Wipe, C::Entrance, 22, "entr", 4, "se", 3},
        {K::Split, C::Entrance, 16, "entr", 21, "se", 3},
        {K::Zoom, C::Entrance, 23, "entr", 16, "saa", 4},
        {K::FadedZoom, C::Entrance, 53, "entr", 16, "saae", 5},
        {K::GrowTurn, C::Entrance, 31, "entr", 0, "saaae", 6},
        {K::Float, C::Entrance, 42, "entr", 0, "seaa", 5},
        {K::Shape, C::Entrance, 6, "entr", 16, "se", 3},
        {K::Wheel, C::Entrance, 21, "entr", 1, "se", 3},
        {K::Bounce, C::Entrance, 26, "entr", 0, "seaaaaazzzzzzzz", 16},
        {K::RandomBars, C::Entrance, 14, "entr", 10, "se", 3},
        {K::Blinds, C::Entrance, 3, "entr", 10, "se", 3},
        {K::Checkerboard, C::Entrance, 5, "entr", 10, "se", 3},
        {K::Dissolve, C::Entrance, 9, "entr", 0, "se", 3},
        {K::Diamond, C::Entrance, 8, "entr", 16, "se", 3},
        {K::Plus, C::Entrance, 13, "entr", 16, "se", 3},
        {K::Wedge, C::Entrance, 20, "entr", 0, "se", 3},
        {K::Strips, C::Entrance, 18, "entr", 12, "se", 3},
        {K::Expand, C::Entrance, 55, "entr", 0, "saae", 5},
        {K::Swivel, C::Entrance, 19, "entr", 10, "saa", 4},
        {K::RiseUp, C::Entrance, 37, "entr", 0, "seaaa", 6},
        {K::Appear, C::Exit, 1, "exit", 0, "s", 2},
        {K::Fade, C::Exit, 10, "exit", 0, "es", 3},
        {K::Fly, C::Exit, 2, "exit", 4, "aas", 4},
        {K::Wipe, C::Exit, 22, "exit", 4, "es", 3},
        {K::Split, C::Exit, 16, "exit", 21, "es", 3},
        {K::Zoom, C::Exit, 23, "exit", 16, "aas", 4},
        {K::FadedZoom, C::Exit, 53, "exit", 32, "aaes", 5},
        {K::Shape, C::Exit, 6, "exit", 16, "es", 3},
        {K::Wheel, C::Exit, 21, "exit", 1, "es", 3},
        {K::Bounce, C::Exit, 26, "exit", 0, "eaaaaaaazzzzzzzzs", 18},
        {K::Float, C::Exit, 42, "exit", 0, "eaas", 5},
        {K::GrowTurn, C::Exit, 31, "exit", 0, "aaaes", 6},
        {K::Pulse, C::Emphasis, 26, "emph", 0, "ez", 3},
        {K::Spin, C::Emphasis, 8, "emph", 0, "r", 2},
        {K::Grow, C::Emphasis, 6, "emph", 0, "z", 2},
        {K::Transparency, C::Emphasis, 9, "emph", 0, "se", 3},
        {K::FillColor, C::Emphasis, 1, "emph", 2, "css", 4},
        {K::FontColor, C::Emphasis, 3, "emph", 2, "c", 2},
        {K::Teeter, C::Emphasis, 32, "emph", 0, "rrrrr", 6},
        {K::LineColor, C::Emphasis, 7, "emph", 2, "cs", 3},
        {K::MotionPath, C::MotionPath, 63, "path", 0, "m", 2},
        {K::PathArc, C::MotionPath, 37, "path", 0, "m", 2},
        {K::PathCurve, C::MotionPath, 59, "path", 0, "m", 2},
    };
    return rows;
}

TEST(PresetEffectCatalogue, EveryTemplateMatchesTheTable) {
    const auto& catalogue = preset_effect_catalogue();
    const auto& table = catalogue_table();
    ASSERT_EQ(catalogue.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const CatalogueRow& row = table[i];
        const PresetEffectEntry& entry = catalogue[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.kind, row.kind);
        EXPECT_EQ(entry.category, row.category);
        EXPECT_EQ(attr_u32(entry.xml, "presetID"), row.preset_id);
        EXPECT_EQ(attr_string(entry.xml, "presetClass"), row.preset_class);
        EXPECT_EQ(attr_u32(entry.xml, "presetSubtype"), row.subtype);
        EXPECT_EQ(behaviour_letters(entry.xml), row.behaviours);
        EXPECT_EQ(time_nodes(entry.xml), row.time_nodes);
        // Authored for shape 2, node ids from 5 up, starting on a click.
        EXPECT_TRUE(entry.xml.starts_with(R"(<p:par><p:cTn id="5" )")) << entry.xml.substr(0, 80);
        EXPECT_NE(entry.xml.find(R"(nodeType="clickEffect"><p:stCondLst><p:cond delay="0"/></p:stCondLst>)"),
                  std::string::npos);
        EXPECT_EQ(entry.xml.find("spid=\"") , entry.xml.find("spid=\"2\""));
        const bool grouped = row.kind != K::FillColor && row.kind != K::LineColor;
        EXPECT_EQ(entry.xml.find(R"( grpId="0")") != std::string::npos, grouped);
        EXPECT_EQ(entry.xml.find(R"( accel="50000" decel="50000" fill="hold")") != std::string::npos,
                  row.category == C::MotionPath);
    }
}

TEST(PresetEffectCatalogue, Lookups) {
    struct Case {
        std::string what;
        K kind;
        C category;
        std::optional<std::uint32_t> preset_id;  // absent: no template
        std::string preset_subtype;
        std::vector<std::string> holds;
        std::vector<std::string> lacks;
    };
    const std::vector<Case> cases = {
        {"fade entrance", K::Fade, C::Entrance, 10, "0", {R"(presetClass="entr")", R"(filter="fade")"}, {}},
        {"shrink from grow", K::Shrink, C::Emphasis, 6, "0", {R"(<p:by x="50000" y="50000"/>)"}, {"150000"}},
        {"custom path from the straight one", K::PathCustom, C::MotionPath, 0, "0",
         {R"(presetClass="path")", R"(path="M 0 0 L 0.25 0 E")"}, {"accel", "decel"}},
        {"custom path exit", K::PathCustom, C::Exit, std::nullopt, "", {}, {}},
        {"blinds exit", K::Blinds, C::Exit, 3, "10",
         {R"(presetClass="exit")", R"x(<p:animEffect transition="out" filter="blinds(horizontal)">)x", R"(val="hidden")"}, {}},
        {"dissolve exit", K::Dissolve, C::Exit, 9, "0", {R"(filter="dissolve")"}, {}},
        {"strips exit", K::Strips, C::Exit, 18, "12", {R"x(filter="strips(downLeft)")x"}, {}},
        {"swivel exit", K::Swivel, C::Exit, std::nullopt, "", {}, {}},
        {"expand exit", K::Expand, C::Exit, std::nullopt, "", {}, {}},
        {"rise up exit", K::RiseUp, C::Exit, std::nullopt, "", {}, {}},
        {"spin entrance", K::Spin, C::Entrance, std::nullopt, "", {}, {}},
        {"fade emphasis", K::Fade, C::Emphasis, std::nullopt, "", {}, {}},
        {"fade media", K::Fade, C::Media, std::nullopt, "", {}, {}},
        {"appear media", K::Appear, C::Media, std::nullopt, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto xml = preset_effect_template(c.kind, c.category);
        ASSERT_EQ(xml.has_value(), c.preset_id.has_value());
        if (!xml) continue;
        EXPECT_EQ(attr_u32(*xml, "presetID"), c.preset_id);
        EXPECT_EQ(attr_string(*xml, "presetSubtype"), c.preset_subtype);
        for (const std::string& text : c.holds) EXPECT_NE(xml->find(text), std::string::npos) << text;
        for (const std::string& text : c.lacks) EXPECT_EQ(xml->find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace ondrel::slides
