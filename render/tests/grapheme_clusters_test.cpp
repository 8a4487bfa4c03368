// Grapheme clusters and their emoji presentation, which font fallback chooses faces by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/text/grapheme_clusters.hpp"

namespace ondrel::render {
namespace {

TEST(GraphemeClusters, SequencesStayWhole) {
    struct Case {
        std::string text;
        std::vector<std::size_t> ends;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"ab", {1, 2}},
        {"e\u0301x", {3, 4}},                                          // a letter with its mark
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", {18}},          // a ZWJ family
        {"\U0001F1E7\U0001F1F7\U0001F1F5\U0001F1F9", {8, 16}},         // two flags
        {"\u2764\uFE0Fa", {6, 7}},                                      // a selector belongs to its emoji
        {"\xF0\x9F", {2}},                                             // a truncated sequence: one cluster
    };
    for (const Case& c : cases) EXPECT_EQ(grapheme_cluster_ends(c.text), c.ends) << c.text;
}

TEST(GraphemeClusters, EmojiPresentation) {
    const std::pair<std::string, bool> cases[] = {
        {"\u2764\uFE0F", true},                         // emoji selector
        {"\u2764", false},                              // text by default
        {"\u2764\uFE0E", false},                        // text selector
        {"\U0001F600", true},                           // emoji by default
        {"\U0001F600\uFE0E", false},
        {"\U0001F44D\U0001F3FD", true},                 // skin tone
        {"\U0001F3F3\uFE0F\u200D\U0001F308", true},     // rainbow flag
        {"\U0001F1E7\U0001F1F7", true},                 // regional indicators
        {"a", false},
        {"1", false},                                   // a digit is an emoji base only with a keycap
    };
    for (const auto& [cluster, emoji] : cases) {
        EXPECT_EQ(is_emoji_presentation(cluster), emoji) << cluster;
        if (emoji) {
            EXPECT_TRUE(may_hold_emoji(cluster)) << cluster;
        }
    }
    EXPECT_FALSE(may_hold_emoji("plain text, ação"));
}

}  // namespace
}  // namespace ondrel::render
