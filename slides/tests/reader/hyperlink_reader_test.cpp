// Hyperlinks of runs and shapes, and the five show actions in both directions.
#include <gtest/gtest.h>

#include "slides/api/hyperlink_action.hpp"
#include "slides/reader/hyperlink_reader.hpp"
#include "slides/tests/reader/tag_fixture.hpp"

namespace ondrel::slides {
namespace {

using test::TagFixture;

TEST(HyperlinkReader, Elements) {
    struct Case {
        const char* tag;
        std::optional<Hyperlink> expected;
    };
    const Case cases[] = {
        {R"(<a:hlinkClick r:id="rId4" tooltip="Abrir"/>)", Hyperlink{Hyperlink::Url{"__rid:rId4", "Abrir"}}},
        {R"(<a:hlinkClick r:id="" action="ppaction://hlinkshowjump?jump=endshow"/>)",
         Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::EndShow{}}, std::nullopt}}},
        {R"(<a:hlinkClick r:id="" tooltip=""/>)", std::nullopt},
        {R"(<a:hlinkClick action="ppaction://noaction"/>)",
         Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::Unsupported{"ppaction://noaction"}}, std::nullopt}}},
        {R"(<a:hlinkClick action="" r:id="rId2"/>)", Hyperlink{Hyperlink::Url{"__rid:rId2", std::nullopt}}},
        {R"(<a:hlinkClick action="ppaction://hlinksldjump" r:id="rId9"/>)",
         Hyperlink{Hyperlink::Action{HyperlinkAction{HyperlinkAction::Unsupported{"ppaction://hlinksldjump"}}, std::nullopt}}},
        {R"(<a:hlinkMouseOver r:embed="rId5" tooltip="a &amp; b"/>)", Hyperlink{Hyperlink::Url{"__rid:rId5", "a & b"}}},
        {R"(<a:hlinkClick/>)", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_hyperlink(TagFixture(c.tag).event), c.expected) << c.tag;
}

TEST(HyperlinkActions, RoundTrip) {
    const std::pair<const char*, HyperlinkAction> named[] = {
        {"ppaction://hlinkshowjump?jump=nextslide", {HyperlinkAction::NextSlide{}}},
        {"ppaction://hlinkshowjump?jump=previousslide", {HyperlinkAction::PreviousSlide{}}},
        {"ppaction://hlinkshowjump?jump=firstslide", {HyperlinkAction::FirstSlide{}}},
        {"ppaction://hlinkshowjump?jump=lastslide", {HyperlinkAction::LastSlide{}}},
        {"ppaction://hlinkshowjump?jump=endshow", {HyperlinkAction::EndShow{}}},
    };
    for (const auto& [text, action] : named) {
        EXPECT_EQ(parse_hyperlink_action(text), action) << text;
        EXPECT_EQ(hyperlink_action_target(action), text);
    }
    for (const char* other : {"", "ppaction://media", "PPACTION://hlinkshowjump?jump=endshow",
                              "ppaction://hlinkshowjump?jump=endshow ", "ppaction://customshow?id=0"}) {
        const auto parsed = parse_hyperlink_action(other);
        EXPECT_EQ(parsed, HyperlinkAction{HyperlinkAction::Unsupported{other}}) << other;
        EXPECT_EQ(hyperlink_action_target(parsed), other);
    }
}

}  // namespace
}  // namespace ondrel::slides
