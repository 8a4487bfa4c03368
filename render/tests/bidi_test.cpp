// Bidi levels of render paragraphs, their split at level changes and the visual order of items.
#include <gtest/gtest.h>

#include <string>

#include "render/text/bidi.hpp"

namespace ondrel::render {
namespace {

constexpr auto absent = DirectionSetting::Absent;
constexpr auto rtl = DirectionSetting::Rtl;
constexpr auto ltr = DirectionSetting::Ltr;

// Expected levels written per character; expanded to bytes by the characters' UTF-8 lengths.
struct CharLevels {
    std::string text;
    std::vector<std::uint8_t> per_char;
};

std::vector<std::uint8_t> per_byte(const std::vector<CharLevels>& parts) {
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < part.text.size(); ++k) {
            const auto lead = static_cast<unsigned char>(part.text[i]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            bytes.insert(bytes.end(), length, part.per_char.at(k));
            i += length;
        }
    }
    return bytes;
}

TEST(ParagraphBidiLevels, LeftToRightParagraphsNeedNoLevels) {
    struct Case {
        const char* what;
        std::vector<BidiRun> runs;
        DirectionSetting paragraph;
    };
    const Case cases[] = {
        {"plain Latin", {{"Hello, world", absent}}, absent},
        {"Latin with a left-to-right paragraph", {{"Hello", absent}}, ltr},
        {"left-to-right run and mark", {{"a\u200Eb", ltr}}, absent},
        // The run's setting passes the cheap test, the letters resolve to 2 inside the isolate,
        // and nothing is odd.
        {"right-to-left run of Latin letters", {{"abc", rtl}}, absent},
        {"no runs", {}, absent},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(paragraph_bidi_levels(c.runs, c.paragraph).has_value()) << c.what;
    }
}

TEST(ParagraphBidiLevels, NeedsBidi) {
    struct Case {
        std::vector<BidiRun> runs;
        DirectionSetting paragraph;
        bool expected;
    };
    const Case cases[] = {
        {{{"abc", absent}}, rtl, true},
        {{{"abc", rtl}}, absent, true},
        {{{"abc", ltr}}, ltr, false},
        {{{"a\u200Fb", absent}}, absent, true},   // right-to-left mark
        {{{"a\u2066b", absent}}, absent, true},   // isolate
        {{{"a\u200Eb", absent}}, absent, false},  // left-to-right mark
        {{{"\u05D0", absent}}, absent, true},     // Hebrew
        {{{"\uFEFF", absent}}, absent, true},     // last character of the Arabic forms B range
        {{{"\U00010800", absent}}, absent, true},
        {{{"\U0001E800", absent}}, absent, true},
        {{{"ÀÉ 1½ — ✓", absent}}, absent, false},
    };
    for (const auto& c : cases) EXPECT_EQ(needs_bidi(c.runs, c.paragraph), c.expected);
}

TEST(ParagraphBidiLevels, MixedLatinHebrewArabic) {
    struct Case {
        const char* what;
        std::vector<BidiRun> runs;
        DirectionSetting paragraph;
        std::uint8_t paragraph_level;
        std::vector<CharLevels> expected;
    };
    const Case cases[] = {
        {"right-to-left paragraph of Latin",
         {{"ab c", absent}},
         rtl,
         1,
         {{"ab c", {2, 2, 2, 2}}}},
        {"Hebrew run then Latin run",
         {{"שלום ", absent}, {"world", absent}},
         absent,
         1,
         {{"שלום ", {1, 1, 1, 1, 1}}, {"world", {2, 2, 2, 2, 2}}}},
        {"Hebrew run set right-to-left: the Latin run decides the paragraph",
         {{"שלום", rtl}, {" world", absent}},
         absent,
         0,
         {{"שלום", {1, 1, 1, 1}}, {" world", {0, 0, 0, 0, 0, 0}}}},
        {"digits after Arabic letters",
         {{"عدد 42", absent}},
         rtl,
         1,
         {{"عدد 42", {1, 1, 1, 1, 2, 2}}}},
        // The line feed stays inside the paragraph and, between two right-to-left words,
        // resolves right-to-left like any neutral (no line rules here).
        {"Latin, Hebrew and Arabic across a line feed",
         {{"abc שלום\nمرحبا 123 xyz", absent}},
         absent,
         0,
         {{"abc ", {0, 0, 0, 0}},
          {"שלום\nمرحبا ", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
          {"123", {2, 2, 2}},
          {" xyz", {0, 0, 0, 0}}}},
        {"line feed between Hebrew and Latin in a right-to-left paragraph",
         {{"שלום\nabc", absent}},
         absent,
         1,
         {{"שלום\n", {1, 1, 1, 1, 1}}, {"abc", {2, 2, 2}}}},
        {"runs with settings are isolated from each other",
         {{"abc", ltr}, {"אב", rtl}, {"def", absent}},
         absent,
         0,
         {{"abc", {2, 2, 2}}, {"אב", {1, 1}}, {"def", {0, 0, 0}}}},
        {"brackets around Hebrew in Latin text take the embedding direction",
         {{"a (שלום) b", absent}},
         absent,
         0,
         {{"a (", {0, 0, 0}}, {"שלום", {1, 1, 1, 1}}, {") b", {0, 0, 0}}}},
    };
    for (const auto& c : cases) {
        const auto levels = paragraph_bidi_levels(c.runs, c.paragraph);
        ASSERT_TRUE(levels.has_value()) << c.what;
        EXPECT_EQ(levels->paragraph_level, c.paragraph_level) << c.what;
        EXPECT_EQ(levels->levels, per_byte(c.expected)) << c.what;
    }
}

TEST(ParagraphBidiLevels, SplitByLevel) {
    const std::vector<BidiRun> runs = {{"ab ", absent}, {"שלום cd", absent}};
    const auto levels = paragraph_bidi_levels(runs, absent);
    ASSERT_TRUE(levels.has_value());
    // The second run starts at byte 3; "שלום" is 8 bytes.
    EXPECT_EQ(split_by_level(*levels, 3, "שלום cd"),
              (std::vector<LevelSegment>{{0, 8, 1}, {8, 11, 0}}));
    // A piece in the middle of the run: its offsets are its own.
    EXPECT_EQ(split_by_level(*levels, 5, "לום c"),
              (std::vector<LevelSegment>{{0, 6, 1}, {6, 8, 0}}));
    EXPECT_TRUE(split_by_level(*levels, 0, "").empty());
    // Bytes beyond the levels take the paragraph level.
    EXPECT_EQ(split_by_level(*levels, 100, "xy"), (std::vector<LevelSegment>{{0, 2, 0}}));
}

TEST(ParagraphBidiLevels, VisualOrder) {
    struct Case {
        std::vector<std::uint8_t> levels;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {{0, 1, 1, 0}, {0, 2, 1, 3}},
        {{1, 1, 1}, {2, 1, 0}},
        {{2, 2}, {0, 1}},
        {{1, 2, 2, 1}, {3, 1, 2, 0}},
        {{}, {}},
        {{0, 0, 0}, {0, 1, 2}},
        {{0, 200, 200}, {0, 1, 2}},  // levels above 126 count as 0
        {{1, 2, 3, 2, 1}, {4, 1, 2, 3, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(visual_order(c.levels), c.order);
}

}  // namespace
}  // namespace ondrel::render
