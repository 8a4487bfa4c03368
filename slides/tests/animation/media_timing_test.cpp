// Media playback in the slide timing: nodes created with their ids, options patched, automatic
// play added and removed, options read back at open.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "slides/animation/media_timing.hpp"

namespace ondrel::slides {
namespace {

std::vector<std::string> ctn_ids(std::string_view timing) {
    std::vector<std::string> ids;
    const std::string text(timing);
    const std::regex id(R"(<p:cTn id="(\d+)\")");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it) {
        ids.push_back((*it)[1]);
    }
    return ids;
}

MediaTimingEntry video(std::uint32_t spid, std::optional<MediaOptions> options, bool is_new = false) {
    return {spid, options, false, is_new};
}

TEST(MediaTiming, NodesCreatedOnASlideWithoutTiming) {
    const auto plain = sync_media_timing(std::nullopt, {video(5, std::nullopt, true)});
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(ctn_ids(*plain), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(plain->find("mainSeq"), std::string::npos);
    EXPECT_EQ(read_media_options(*plain, 5), MediaOptions{});

    const MediaOptions all{.autoplay = true, .loop_playback = true, .hide_when_stopped = true};
    const auto playing = sync_media_timing(std::nullopt, {{5, all, true, true}});
    ASSERT_TRUE(playing.has_value());
    // Main sequence 8 comes first in the root list, then the media node (2 to 7).
    EXPECT_EQ(ctn_ids(*playing), (std::vector<std::string>{"1", "8", "9", "10", "11", "12", "2", "3", "4", "5", "6", "7"}));
    EXPECT_NE(playing->find(R"(<p:tn val="8"/>)"), std::string::npos);
    EXPECT_NE(playing->find("<p:audio>"), std::string::npos);
    EXPECT_EQ(read_media_options(*playing, 5), all);

    // Nothing to do: an old shape without options, or no entries at all.
    EXPECT_EQ(sync_media_timing(std::nullopt, {video(5, std::nullopt)}), std::nullopt);
    EXPECT_EQ(sync_media_timing(std::nullopt, {}), std::nullopt);
}

TEST(MediaTiming, OptionTogglesPatchOnlyWhatChanged) {
    const MediaOptions none{};
    const std::string base = *sync_media_timing(std::nullopt, {video(5, none, true)});
    struct Case {
        std::string what;
        MediaOptions options;
    };
    const std::vector<Case> cases = {
        {"loop", {.autoplay = false, .loop_playback = true, .hide_when_stopped = false}},
        {"hide", {.autoplay = false, .loop_playback = false, .hide_when_stopped = true}},
        {"autoplay", {.autoplay = true, .loop_playback = false, .hide_when_stopped = false}},
        {"all", {.autoplay = true, .loop_playback = true, .hide_when_stopped = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto on = sync_media_timing(base, {video(5, c.options)});
        ASSERT_TRUE(on.has_value());
        EXPECT_EQ(read_media_options(*on, 5), c.options);
        EXPECT_EQ(sync_media_timing(*on, {video(5, c.options)}), on);  // already in line: byte for byte
        const auto off = sync_media_timing(*on, {video(5, none)});
        ASSERT_TRUE(off.has_value());
        EXPECT_EQ(read_media_options(*off, 5), none);
        if (!c.options.autoplay) {
            EXPECT_EQ(*off, base);
        } else {
            // The play group and its wrappers go; the main sequence stays with an empty list.
            EXPECT_EQ(off->find("playFrom"), std::string::npos);
            EXPECT_NE(off->find(R"(nodeType="mainSeq"><p:childTnLst></p:childTnLst>)"), std::string::npos);
        }
    }
    // Set again, loop goes to the end of the media time node's tag.
    const auto looped = sync_media_timing(base, {video(5, cases[0].options)});
    EXPECT_NE(looped->find(R"(display="0" repeatCount="indefinite">)"), std::string::npos);
}

TEST(MediaTiming, NodeLookupRules) {
    const std::string other = R"(<p:video><p:cMediaNode><p:cTn id="3"/><p:tgtEl><p:spTgt spid="6"/></p:tgtEl></p:cMediaNode></p:video>)";
    const std::string prefixed = R"(<p:videoX><p:spTgt spid="5"/></p:videoX>)";
    const std::string own =
        R"(<p:video><p:cMediaNode showWhenStopped="0"><p:cTn id="4" repeatCount="indefinite"/><p:tgtEl><p:spTgt spid="5">)"
        R"(</p:spTgt></p:tgtEl></p:cMediaNode></p:video>)";
    const std::string timing = prefixed + other + own;
    const auto found = find_media_node(timing, 5);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(timing.substr(found->start, found->end - found->start), own);
    EXPECT_EQ(read_media_options(timing, 5), (MediaOptions{.autoplay = false, .loop_playback = true, .hide_when_stopped = true}));
    EXPECT_EQ(find_media_node(R"(<p:video><p:spTgt spid="5"/>)" + own.substr(9), 7), std::nullopt);
    EXPECT_EQ(find_media_node(R"(<p:video><p:spTgt spid="5"/>)", 5), std::nullopt);

    // A media call started by a click is not automatic play.
    const std::string clicked =
        R"x(<p:par><p:cTn id="9" presetClass="mediacall" nodeType="clickEffect"><p:childTnLst><p:cmd cmd="playFrom(0.0)">)x"
        R"(<p:spTgt spid="5"/></p:cmd></p:childTnLst></p:cTn></p:par>)";
    EXPECT_EQ(find_media_autoplay_par(clicked, 5), std::nullopt);
    std::string automatic = clicked;
    automatic.replace(automatic.find("clickEffect"), 11, "withEffect");
    EXPECT_EQ(find_media_autoplay_par(automatic, 5), (ByteRange{0, automatic.size()}));
    EXPECT_EQ(find_media_autoplay_par(automatic, 6), std::nullopt);
}

TEST(MediaTiming, EmptyTimeNodesAndTagsAreExpanded) {
    std::string timing = R"(<p:timing><p:tnLst><p:par><p:cTn id="1" nodeType="tmRoot"/></p:par></p:tnLst></p:timing>)";
    const auto range = ensure_child_tn_lst(timing, R"(nodeType="tmRoot")");
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(timing, R"(<p:timing><p:tnLst><p:par><p:cTn id="1" nodeType="tmRoot"><p:childTnLst></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>)");
    EXPECT_EQ(range->first, range->second);
    std::string self_closed = R"(<p:cTn nodeType="mainSeq"><p:childTnLst/></p:cTn>)";
    EXPECT_TRUE(ensure_child_tn_lst(self_closed, R"(nodeType="mainSeq")").has_value());
    EXPECT_EQ(self_closed, R"(<p:cTn nodeType="mainSeq"><p:childTnLst></p:childTnLst></p:cTn>)");
    std::string missing = "<p:cTn/>";
    EXPECT_EQ(ensure_child_tn_lst(missing, R"(nodeType="mainSeq")"), std::nullopt);

    EXPECT_EQ(set_tag_attribute(R"(<a x="1" loop="no" y="2"/>)", "<a", "loop", "yes", true), R"(<a x="1" y="2" loop="yes"/>)");
    EXPECT_EQ(set_tag_attribute(R"(<a loop="no">)", "<a", "loop", "", false), R"(<a>)");
    EXPECT_EQ(set_tag_attribute(R"(<b/>)", "<a", "loop", "yes", true), R"(<b/>)");
}

TEST(MediaTiming, OptionsReadAtOpen) {
    const MediaOptions looping{.autoplay = false, .loop_playback = true, .hide_when_stopped = false};
    const std::optional<std::string> timing = sync_media_timing(std::nullopt, {video(5, looping, true)});
    Shape kept;
    kept.value = Shape::Image{};
    auto& image = std::get<Shape::Image>(kept.value);
    image.media_kind = MediaKind::Video;
    image.source_id = 5;
    Shape fresh = kept;
    std::get<Shape::Image>(fresh.value).source_id.reset();
    std::get<Shape::Image>(fresh.value).media_options = MediaOptions{.autoplay = true, .loop_playback = false, .hide_when_stopped = false};
    Shape unknown = kept;
    std::get<Shape::Image>(unknown.value).source_id = 8;
    std::get<Shape::Image>(unknown.value).media_options = MediaOptions{};
    Shape group;
    group.value = Shape::Group{};
    std::get<Shape::Group>(group.value).children = {kept};
    std::vector<Shape> shapes = {kept, fresh, unknown, group};
    apply_media_options_from_timing(shapes, timing);
    EXPECT_EQ(std::get<Shape::Image>(shapes[0].value).media_options, looping);
    EXPECT_EQ(std::get<Shape::Image>(shapes[1].value).media_options, std::get<Shape::Image>(fresh.value).media_options);
    EXPECT_EQ(std::get<Shape::Image>(shapes[2].value).media_options, std::nullopt);
    EXPECT_EQ(std::get<Shape::Image>(std::get<Shape::Group>(shapes[3].value).children[0].value).media_options, looping);
}

}  // namespace
}  // namespace ondrel::slides
