// Editing kept timing text: edit lists, shape id rewriting, cleanup of emptied containers,
// build-list pruning and new click groups at the end of the main sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slides/animation/timing_edits.hpp"

namespace ondrel::slides {
namespace {

// One effect node (ids id, id+1) on a shape, alone in its sub-group and click group.
std::string click_group(int id, int spid) {
    const std::string n = std::to_string(id);
    return R"(<p:par><p:cTn id=")" + n + R"(" fill="hold"><p:childTnLst><p:par><p:cTn id=")" + n +
           R"(1" fill="hold"><p:childTnLst>)" + R"(<p:par><p:cTn id=")" + n + R"(2" presetID="10" presetClass="entr">)" +
           R"(<p:childTnLst><p:set><p:cBhvr><p:cTn id=")" + n + R"(3" dur="1"/><p:tgtEl><p:spTgt spid=")" +
           std::to_string(spid) + R"("/></p:tgtEl></p:cBhvr></p:set></p:childTnLst></p:cTn></p:par>)" +
           "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>";
}

std::string timing_with(const std::string& main_children, const std::string& build_list) {
    return R"(<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" nodeType="tmRoot"><p:childTnLst>)"
           R"(<p:seq concurrent="1"><p:cTn id="2" dur="indefinite" nodeType="mainSeq"><p:childTnLst>)" +
           main_children + "</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst>" + build_list +
           "</p:timing>";
}

const std::string two_effects_build =
    R"(<p:bldLst><p:bldP spid="4" grpId="0"/> <p:bldP spid="5" grpId="0"><p:x/></p:bldP><p:bldGraphic grpId="0"/></p:bldLst>)";
const std::string two_effects = timing_with(click_group(3, 4) + click_group(4, 5), two_effects_build);

std::pair<std::size_t, std::size_t> range_of(std::string_view text, std::string_view part) {
    const std::size_t at = text.find(part);
    return {at, at + part.size()};
}

TEST(TimingEdits, ChildListEndAndAttributeValue) {
    const std::string nested = R"(<a nodeType="x"><p:childTnLst><p:childTnLst></p:childTnLst><p:childTnLst/></p:childTnLst>)";
    EXPECT_EQ(find_child_list_end(nested, R"(nodeType="x")"), nested.rfind("</p:childTnLst>"));
    EXPECT_EQ(find_child_list_end(nested, R"(nodeType="y")"), std::nullopt);
    EXPECT_EQ(find_child_list_end(R"(nodeType="x"><p:childTnLst>)", R"(nodeType="x")"), std::nullopt);
    EXPECT_EQ(find_child_list_end(R"(nodeType="x"><p:childTnLst/>)", R"(nodeType="x")"), std::nullopt);

    const std::string tag = R"(<p:bldP xspid="1" spid="42" grpId="0"/>)";
    const auto value = find_attribute_value(tag, "spid");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(tag.substr(value->first, value->second - value->first), "42");
    EXPECT_EQ(find_attribute_value(R"(<a spid="7)", "spid"), std::nullopt);
    EXPECT_EQ(find_attribute_value(R"(<a spid='7'/>)", "spid"), std::nullopt);
}

TEST(TimingEdits, ShapeIdRewriteRules) {
    const RenumberedIds renumbered = {{7, 70}, {4294967295u, 1}};
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"(<a spid="7"/>)", R"(<a spid="70"/>)"},
        {"<a\nspid=\"7\"/>", "<a\nspid=\"70\"/>"},
        {"<a\tspid='7'/>", "<a\tspid='70'/>"},
        {"<a\xC2\xA0spid=\"7\"/>", "<a\xC2\xA0spid=\"70\"/>"},  // no-break space
        {R"(<a spid="+7"/>)", R"(<a spid="70"/>)"},
        {R"(<a spid="4294967295"/>)", R"(<a spid="1"/>)"},
        {R"(<a spid="4294967296"/>)", R"(<a spid="4294967296"/>)"},
        {R"(<a spid="8"/>)", R"(<a spid="8"/>)"},
        {R"(<a spid=7/>)", R"(<a spid=7/>)"},
        {R"(<a xspid="7"/>)", R"(<a xspid="7"/>)"},
        {R"(spid="7")", R"(spid="7")"},
        {R"(<a spid="7'/>)", R"(<a spid="7'/>)"},
        {R"(<a spid="7)", R"(<a spid="7)"},
        {R"(<a spid=" 7"/>)", R"(<a spid=" 7"/>)"},
        {R"(<a spid="7"/><b spid="7" x=" spid="/>)", R"(<a spid="70"/><b spid="70" x=" spid="/>)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rewrite_shape_ids(c.text, renumbered), c.expected) << c.text;
    }
}

TEST(TimingEdits, WithoutEditsOnlyShapeIdsChange) {
    const std::string with_empty = timing_with(click_group(3, 4) + "<p:par><p:cTn id=\"9\"><p:childTnLst/></p:cTn></p:par>", "");
    std::uint32_t next_id = 100;
    const auto same = apply_timing_edits(with_empty, {}, {}, next_id, {});
    EXPECT_EQ(same, with_empty);
    const auto renumbered = apply_timing_edits(two_effects, {}, {}, next_id, {{5, 9}});
    ASSERT_TRUE(renumbered.has_value());
    std::string expected = two_effects;
    for (std::size_t at = expected.find(R"(spid="5")"); at != std::string::npos; at = expected.find(R"(spid="5")", at)) {
        expected.replace(at, 8, R"(spid="9")");
    }
    EXPECT_EQ(*renumbered, expected);
    EXPECT_EQ(next_id, 100u);
}

TEST(TimingEdits, EditsApplyInOrderAndOverlapsAreSkipped) {
    const std::string text = R"(<p:timing><p:tnLst><p:par><p:cTn id="1"><a spid="4"/>ABCDEF</p:cTn></p:par></p:tnLst></p:timing>)";
    const std::size_t a = text.find("ABCDEF");
    TimingEdits edits;
    edits[a] = {a + 4, std::string(R"(<b spid="4"/>)")};  // replacement text goes in as given
    edits[a + 2] = {a + 6, std::string("never")};          // overlaps the first
    edits[a + 5] = {a + 6, std::string("z")};
    std::uint32_t next_id = 5;
    const auto result = apply_timing_edits(text, edits, {}, next_id, {{4, 8}});
    EXPECT_EQ(result, R"(<p:timing><p:tnLst><p:par><p:cTn id="1"><a spid="8"/><b spid="4"/>Ez</p:cTn></p:par></p:tnLst></p:timing>)");
}

TEST(TimingEdits, RemovalsTakeEmptiedContainersAndBuildEntriesWithThem) {
    struct Case {
        std::string what;
        std::string timing;
        std::vector<std::string> removed;  // texts removed by edits
        std::optional<std::string> expected;
    };
    const auto effect_node = [](const std::string& group) {
        const std::size_t start = group.find("<p:par><p:cTn id=\"", 20);
        const std::size_t inner = group.find("<p:par>", start + 1);
        const std::size_t end = group.find("</p:par>", inner) + 8;
        return group.substr(inner, end - inner);
    };
    const std::vector<Case> cases = {
        {"one of two effects", two_effects, {effect_node(click_group(4, 5))},
         timing_with(click_group(3, 4), R"(<p:bldLst><p:bldP spid="4" grpId="0"/><p:bldGraphic grpId="0"/></p:bldLst>)")},
        {"both effects: the root goes, nothing is left", two_effects,
         {effect_node(click_group(3, 4)), effect_node(click_group(4, 5))}, std::nullopt},
        {"the only effect without build list", timing_with(click_group(3, 4), ""), {effect_node(click_group(3, 4))},
         std::nullopt},
        {"an already empty list is cleaned once a removal runs",
         timing_with(click_group(3, 4) + R"(<p:par><p:cTn id="8"><p:childTnLst/></p:cTn></p:par>)" + click_group(4, 5),
                     R"(<p:bldLst><p:bldP spid="4" grpId="0"/></p:bldLst>)"),
         {effect_node(click_group(4, 5))},
         timing_with(click_group(3, 4), R"(<p:bldLst><p:bldP spid="4" grpId="0"/></p:bldLst>)")},
        {"the build list goes when no entry stays",
         timing_with(click_group(3, 4) + click_group(4, 5), R"(<p:bldLst><p:bldP spid="5" grpId="0"/></p:bldLst>)"),
         {effect_node(click_group(4, 5))}, timing_with(click_group(3, 4), "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimingEdits edits;
        for (const std::string& part : c.removed) {
            const auto [start, end] = range_of(c.timing, part);
            ASSERT_NE(start, std::string::npos);
            edits[start] = {end, std::nullopt};
        }
        std::uint32_t next_id = 50;
        EXPECT_EQ(apply_timing_edits(c.timing, edits, {}, next_id, {}), c.expected);
    }
}

TEST(TimingEdits, CleanupChainEndsInAnEmptyTimeNodeList) {
    // Removing the only effect empties every level up to the root list.
    const std::string timing = timing_with(click_group(3, 4), "");
    const std::size_t inner = timing.find(R"(presetID)");
    const std::size_t start = timing.rfind("<p:par>", inner);
    const std::size_t end = timing.find("</p:par>", inner) + 8;
    TimingEdits edits{{start, {end, std::nullopt}}};
    std::uint32_t next_id = 9;
    EXPECT_EQ(apply_timing_edits(timing, edits, {}, next_id, {}), std::nullopt);
    // An empty list that no p:par or p:seq encloses cannot be cleaned.
    const std::string bare = R"(<p:timing><p:tnLst><p:cTn id="1"><p:childTnLst></p:childTnLst></p:cTn></p:tnLst></p:timing>)";
    EXPECT_EQ(apply_timing_edits(bare, {{0, {0, std::string()}}}, {}, next_id, {}), std::nullopt);
}

TEST(TimingEdits, NewEffectsGoAtTheEndOfTheMainSequence) {
    const ShapeAnimation fade{};
    const std::vector<TimingEffectEntry> added = {{9, &fade}};
    std::uint32_t next_id = 40;
    const auto appended = apply_timing_edits(two_effects, {}, added, next_id, {});
    ASSERT_TRUE(appended.has_value());
    const std::size_t main_end = appended->find("</p:childTnLst></p:cTn></p:seq>");
    const std::size_t new_group = appended->find(R"(<p:cTn id="40")");
    EXPECT_LT(appended->find(R"(spid="5")"), new_group);
    EXPECT_LT(new_group, main_end);
    EXPECT_NE(appended->find(R"(spid="9")"), std::string::npos);
    EXPECT_EQ(appended->find(R"(nodeType="mainSeq")"), appended->rfind(R"(nodeType="mainSeq")"));

    // No main sequence: the groups take their ids first, then the new sequence gets one and
    // becomes the last child of the root list.
    const std::string rootless_main =
        R"(<p:timing><p:tnLst><p:par><p:cTn id="1" nodeType="tmRoot"><p:childTnLst><p:video/></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>)";
    next_id = 3;
    const auto created = apply_timing_edits(rootless_main, {}, added, next_id, {});
    ASSERT_TRUE(created.has_value());
    const std::size_t sequence = created->find(R"(<p:cTn id=")", created->find("<p:seq "));
    const std::string sequence_tag = R"(<p:cTn id=")" + std::to_string(next_id - 1) + "\"";
    EXPECT_EQ(created->substr(sequence, sequence_tag.size()), sequence_tag);
    EXPECT_LT(created->find("<p:video/>"), created->find("<p:seq "));
    EXPECT_LT(sequence, created->find(R"(<p:cTn id="3")"));

    const std::string no_root = R"(<p:timing><p:tnLst></p:tnLst></p:timing>)";
    EXPECT_EQ(apply_timing_edits(no_root, {}, added, next_id, {}), std::nullopt);
}

}  // namespace
}  // namespace ondrel::slides
