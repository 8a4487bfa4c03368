// Attribute lookups and balanced element ends over timing text.
#include <gtest/gtest.h>

#include <limits>

#include "slides/animation/timing_scan.hpp"

namespace ondrel::slides {
namespace {

TEST(TimingScan, AttributeLookups) {
    struct Case {
        std::string text;
        std::string name;
        std::optional<std::uint32_t> u32;        // attr_u32
        std::optional<std::uint32_t> u32_first;  // attr_u32_first
        std::optional<std::string> string;       // attr_string
        std::optional<std::string> str;          // attr_str
    };
    const std::vector<Case> cases = {
        {R"(<p:cond delay="indefinite"/><p:cond delay="250"/>)", "delay", 250, std::nullopt, "indefinite", "indefinite"},
        {R"( delay="indefinite")", "delay", std::nullopt, std::nullopt, "indefinite", "indefinite"},
        {R"(<p:spTgt spid="12"/>)", "id", 12, std::nullopt, "12", std::nullopt},
        {R"(<a x="+7"/>)", "x", 7, 7, "+7", "+7"},
        {R"(<a x="-7"/>)", "x", std::nullopt, std::nullopt, "-7", "-7"},
        {R"(<a x=""/>)", "x", std::nullopt, std::nullopt, "", ""},
        {R"(<a x="7 "/>)", "x", std::nullopt, std::nullopt, "7 ", "7 "},
        {R"(<a x="4294967296" x="4294967295"/>)", "x", 4294967295u, std::nullopt, "4294967296", "4294967296"},
        {R"(<a x="12)", "x", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {R"(<a y="1"/>)", "x", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(attr_u32(c.text, c.name), c.u32);
        EXPECT_EQ(attr_u32_first(c.text, c.name), c.u32_first);
        EXPECT_EQ(attr_string(c.text, c.name), c.string);
        const auto slice = attr_str(c.text, c.name);
        EXPECT_EQ(slice ? std::optional<std::string>(std::string(*slice)) : std::nullopt, c.str);
    }
}

TEST(TimingScan, BalancedBlockEnd) {
    struct Case {
        std::string text;
        std::string open;
        std::string close;
        std::optional<std::size_t> end;
    };
    const std::vector<Case> cases = {
        {"<p:par><p:par></p:par></p:par>tail", "<p:par>", "</p:par>", 30},
        {"<p:par><p:par></p:par>", "<p:par>", "</p:par>", std::nullopt},
        {"<p:par></p:par><p:par></p:par>", "<p:par>", "</p:par>", 15},
        {R"(<p:seq concurrent="1" nextAc="seek"><p:seq></p:seq></p:seq>x)", "<p:seq", "</p:seq>", 59},
        // A text that does not begin with the open: the stray close only lowers the depth.
        {"</p:par><p:par></p:par>", "<p:par>", "</p:par>", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(balanced_block_end(c.text, c.open, c.close), c.end) << c.text;
}

TEST(TimingScan, NodeIdsSaturate) {
    std::uint32_t next = 4294967294u;
    EXPECT_EQ(take_node_id(next), 4294967294u);
    EXPECT_EQ(take_node_id(next), 4294967295u);
    EXPECT_EQ(take_node_id(next), 4294967295u);
    EXPECT_EQ(next, 4294967295u);
}

}  // namespace
}  // namespace ondrel::slides
