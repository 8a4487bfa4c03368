// Decoding the lines of the animation preset catalogue: the object and array forms, the two forms
// of names, and the lines left out without stopping the rest.
#include <gtest/gtest.h>

#include <vector>

#include "slides/api/animation_presets.hpp"

namespace ondrel::slides {
namespace {

std::vector<AnimationPresetRecord> decoded(std::string_view text) {
    std::vector<AnimationPresetRecord> out;
    for (const AnimationPresetRecord& record : decode_animation_presets(text)) out.push_back(record);
    return out;
}

TEST(AnimationPresets, EachLineIsARecordOrLeftOut) {
    const struct {
        std::string line;
        bool decodes;
    } lines[] = {
        {R"({"kind":"fade","category":"entrance","slide":3,"xml":"<p:par>\"x\"</p:par>"})", true},
        {R"({"xml":"<p:par/>","slide":0,"category":"exit","kind":"path_arc","note":[1,2]})", true},
        {R"({"kind":{"fly":null},"category":{"emphasis":null},"slide":1,"xml":"<p:par/>"})", true},
        {R"(["appear","media",4294967295,"<p:par/>"])", true},
        {R"([{"zoom":null},"entrance",2,"<p:par/>"])", true},
        {"{\"kind\":\"fade\",\"category\":\"exit\",\"slide\":1,\"xml\":\"\"} \t\r", true},
        {R"({"kind":"voar","category":"entrance","slide":1,"xml":""})", false},
        {R"({"kind":"fade","category":"entrada","slide":1,"xml":""})", false},
        {R"({"kind":{"fly":1},"category":"entrance","slide":1,"xml":""})", false},
        {R"({"kind":"fade","category":"entrance","xml":""})", false},
        {R"({"kind":"fade","kind":"fly","category":"entrance","slide":1,"xml":""})", false},
        {R"({"kind":{"fly":null},"kind":"fade","category":"entrance","slide":1,"xml":""})", false},
        {R"({"kind":"fade","category":"entrance","slide":1,"xml":""} x)", false},
        {R"(["fade","entrance",1])", false},
        {R"(["fade","entrance",1,"",5])", false},
        {R"({"kind":"fade","category":"entrance","slide":4294967296,"xml":""})", false},
        {R"({"kind":"fade","category":"entrance","slide":-1,"xml":""})", false},
    };
    for (const auto& [line, decodes] : lines) {
        EXPECT_EQ(decode_animation_preset_line(line).has_value(), decodes) << line;
        // A bad line among good ones costs only itself.
        const std::string text = R"({"kind":"fade","category":"entrance","slide":1,"xml":"a"})" "\n" + line + "\n" +
                                 R"({"kind":"wipe","category":"exit","slide":2,"xml":"b"})" "\n";
        EXPECT_EQ(decoded(text).size(), decodes ? 3u : 2u) << line;
    }
    const auto first = decode_animation_preset_line(lines[0].line);
    EXPECT_EQ(*first, (AnimationPresetRecord{AnimationKind::Fade, AnimationCategory::Entrance, 3, "<p:par>\"x\"</p:par>"}));
    EXPECT_EQ(decode_animation_preset_line(lines[2].line)->kind, AnimationKind::Fly);
    EXPECT_EQ(decode_animation_preset_line(lines[3].line)->slide, 4294967295u);
}

TEST(AnimationPresets, LinesAreSplitAtLineFeeds) {
    const std::string a = R"({"kind":"fade","category":"entrance","slide":1,"xml":"a"})";
    const std::string b = R"(["spin","emphasis",2,"b"])";
    const struct {
        std::string text;
        std::size_t records;
    } texts[] = {
        {a + "\n" + b + "\n", 2},
        {a + "\r\n" + b + "\r\n", 2},
        {a + "\n\n   \n\xC2\xA0\t\n" + b, 2},  // blank lines, a no-break space among them
        {b, 1},
        {"", 0},
        {"\n", 0},
    };
    for (const auto& [text, records] : texts) EXPECT_EQ(decoded(text).size(), records) << text;
    const auto records = decoded(a + "\r\n" + b);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].xml, "a");
    EXPECT_EQ(records[1].kind, AnimationKind::Spin);
    EXPECT_EQ(records[1].category, AnimationCategory::Emphasis);
}

}  // namespace
}  // namespace ondrel::slides
