// A slide's whole p:timing built from its effects: click groups, sub-groups, offsets and ids.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "slides/animation/timing_builder.hpp"

namespace ondrel::slides {
namespace {

using K = AnimationKind;
using C = AnimationCategory;
using T = AnimationTrigger;

ShapeAnimation timed(K kind, T trigger, std::uint32_t delay, std::uint32_t duration, std::uint32_t order) {
    return ShapeAnimation{.kind = kind, .category = C::Entrance, .delay_ms = delay, .duration_ms = duration,
                          .trigger = trigger, .order = order, .motion_path = std::nullopt};
}

// The ids of the p:cTn start tags in document order, and the delay of each p:cond.
std::vector<std::string> values_of(std::string_view xml, std::string_view pattern) {
    std::vector<std::string> values;
    for (std::size_t at = xml.find(pattern); at != std::string_view::npos; at = xml.find(pattern, at + 1)) {
        const std::size_t begin = at + pattern.size();
        values.emplace_back(xml.substr(begin, xml.find('"', begin) - begin));
    }
    return values;
}

// The start offset of every sub-group, in document order.
std::vector<std::string> sub_group_starts(const std::string& xml) {
    static const std::regex sub_group(R"re(<p:par><p:cTn id="\d+" fill="hold"><p:stCondLst><p:cond delay="(\d+)"/>)re");
    std::vector<std::string> starts;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), sub_group); it != std::sregex_iterator(); ++it) {
        starts.push_back((*it)[1].str());
    }
    return starts;
}

TEST(TimingTreeBuilder, EmptyEffectLists) {
    std::uint32_t next = 3;
    EXPECT_EQ(build_timing_xml({}), std::nullopt);
    EXPECT_EQ(build_main_sequence_groups({}, next), "");
    EXPECT_EQ(next, 3u);
}

TEST(TimingTreeBuilder, IdsOfTheThreeEffectSlide) {
    const ShapeAnimation fade = timed(K::Fade, T::OnClick, 0, 500, 0);
    const ShapeAnimation fly = timed(K::Fly, T::AfterPrevious, 0, 1000, 1);
    const ShapeAnimation appear = timed(K::Appear, T::WithPrevious, 0, 500, 2);
    const std::vector<TimingEffectEntry> entries = {{4, &fade}, {5, &fly}, {6, &appear}};
    const auto timing = build_timing_xml(entries);
    ASSERT_TRUE(timing);
    EXPECT_TRUE(timing->starts_with(
        R"(<p:timing><p:tnLst><p:par><p:cTn id="1" dur="indefinite" restart="never" nodeType="tmRoot"><p:childTnLst>)"
        R"(<p:seq concurrent="1" nextAc="seek"><p:cTn id="2" dur="indefinite" nodeType="mainSeq"><p:childTnLst>)"
        R"(<p:par><p:cTn id="3" fill="hold"><p:stCondLst><p:cond delay="indefinite"/></p:stCondLst><p:childTnLst>)"
        R"(<p:par><p:cTn id="4" fill="hold"><p:stCondLst><p:cond delay="0"/></p:stCondLst><p:childTnLst>)"
        R"(<p:par><p:cTn id="5" presetID="10")"));
    EXPECT_TRUE(timing->ends_with(
        R"(</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn>)"
        R"(<p:prevCondLst><p:cond evt="onPrev" delay="0"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:prevCondLst>)"
        R"(<p:nextCondLst><p:cond evt="onNext" delay="0"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond></p:nextCondLst>)"
        R"(</p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>)"));
    EXPECT_EQ(values_of(*timing, "<p:cTn id=\""),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}));
    EXPECT_NE(timing->find(R"(<p:cTn id="8" fill="hold"><p:stCondLst><p:cond delay="500"/>)"), std::string::npos);
    // The appear effect stands in sub-group 8, after the fly effect.
    const std::size_t fly_at = timing->find(R"(<p:cTn id="9" presetID="2")");
    const std::size_t appear_at = timing->find(R"(<p:cTn id="13" presetID="1")");
    EXPECT_LT(fly_at, appear_at);
    EXPECT_EQ(timing->find("<p:par><p:cTn id=\"", fly_at), timing->find(R"(<p:par><p:cTn id="13")"));

    std::uint32_t next = 3;
    build_main_sequence_groups(entries, next);
    EXPECT_EQ(next, 15u);
}

TEST(TimingTreeBuilder, GroupingAndOffsets) {
    struct Case {
        std::string what;
        std::vector<ShapeAnimation> effects;
        std::size_t click_groups;
        bool auto_start;
        std::vector<std::string> group_delays;  // every sub-group's start, in order
    };
    const std::vector<Case> cases = {
        {"three clicks", {timed(K::Fade, T::OnClick, 0, 500, 0), timed(K::Fade, T::OnClick, 0, 500, 1),
                          timed(K::Fade, T::OnClick, 0, 500, 2)},
         3, false, {"0", "0", "0"}},
        {"first after previous starts with the sequence", {timed(K::Fade, T::AfterPrevious, 0, 500, 0)}, 1, true, {"0"}},
        {"first with previous starts with the sequence", {timed(K::Fade, T::WithPrevious, 0, 500, 0)}, 1, true, {"0"}},
        {"after previous waits for the delay and the duration",
         {timed(K::Fade, T::OnClick, 0, 500, 0), timed(K::Fade, T::AfterPrevious, 300, 700, 1),
          timed(K::Fade, T::AfterPrevious, 0, 100, 2)},
         1, false, {"0", "500", "1500"}},
        {"a longer with-previous raises the group end",
         {timed(K::Fade, T::OnClick, 0, 500, 0), timed(K::Fade, T::WithPrevious, 200, 1000, 1),
          timed(K::Fade, T::AfterPrevious, 0, 100, 2)},
         1, false, {"0", "1200"}},
        {"grouped by order, not by input",
         {timed(K::Fade, T::AfterPrevious, 0, 100, 1), timed(K::Fade, T::OnClick, 0, 400, 0)}, 1, false, {"0", "400"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TimingEffectEntry> entries;
        for (const ShapeAnimation& effect : c.effects) entries.push_back({4, &effect});
        std::uint32_t next = 3;
        const std::string groups = build_main_sequence_groups(entries, next);
        EXPECT_EQ(values_of(groups, R"(<p:cond delay="indefinite"/>)").size(), c.click_groups);
        EXPECT_EQ(groups.find(R"(<p:cond evt="onBegin" delay="0"><p:tn val="2"/></p:cond>)") != std::string::npos,
                  c.auto_start);
        EXPECT_EQ(sub_group_starts(groups), c.group_delays);
    }
}

TEST(TimingTreeBuilder, EqualOrdersKeepTheirInputOrder) {
    const ShapeAnimation first = timed(K::Fade, T::OnClick, 0, 500, 0);
    const ShapeAnimation second = timed(K::Fade, T::OnClick, 0, 500, 0);
    std::uint32_t next = 3;
    const std::string groups = build_main_sequence_groups({{8, &first}, {9, &second}}, next);
    EXPECT_LT(groups.find(R"(spid="8")"), groups.find(R"(spid="9")"));
}

TEST(TimingTreeBuilder, IdsSaturateAtTheTop) {
    const ShapeAnimation fade = timed(K::Fade, T::OnClick, 0, 500, 0);
    std::uint32_t next = 4294967294u;
    const std::string groups = build_main_sequence_groups({{4, &fade}}, next);
    EXPECT_EQ(values_of(groups, "<p:cTn id=\""),
              (std::vector<std::string>{"4294967294", "4294967295", "4294967295", "4294967295", "4294967295"}));
    EXPECT_EQ(next, 4294967295u);
}

}  // namespace
}  // namespace ondrel::slides
