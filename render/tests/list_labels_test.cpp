// List labels (counters, templates, number formats) and the free stretches of a line beside
// floating objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/textlayout/list_labels.hpp"
#include "render/wrap_spans.hpp"

namespace ondrel::render {
namespace {

TEST(ListLabels, NumberFormats) {
    struct Case {
        NumberFormat format;
        std::uint32_t n;
        const char* text;
    };
    const Case cases[] = {
        {NumberFormat::Decimal, 0, "0"},          {NumberFormat::Decimal, 42, "42"},
        {NumberFormat::DecimalZero, 7, "07"},     {NumberFormat::DecimalZero, 10, "10"},
        {NumberFormat::LowerLetter, 0, "0"},      {NumberFormat::LowerLetter, 1, "a"},
        {NumberFormat::LowerLetter, 26, "z"},     {NumberFormat::LowerLetter, 27, "aa"},
        {NumberFormat::LowerLetter, 53, "aaa"},   {NumberFormat::UpperLetter, 28, "BB"},
        {NumberFormat::UpperRoman, 1994, "MCMXCIV"}, {NumberFormat::UpperRoman, 3999, "MMMCMXCIX"},
        {NumberFormat::UpperRoman, 4000, "4000"}, {NumberFormat::UpperRoman, 0, "0"},
        {NumberFormat::LowerRoman, 14, "xiv"},    {NumberFormat::Bullet, 3, ""},
        {NumberFormat::NoNumber, 3, ""},
        // 64 letters is the longest letter label; beyond it the number is written in decimal.
        {NumberFormat::LowerLetter, 64 * 26, std::string(64, 'z').c_str()},
        {NumberFormat::LowerLetter, 64 * 26 + 1, "1665"},
        {NumberFormat::UpperLetter, 4294967295u, "4294967295"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_list_number(c.format, c.n), c.text)
            << static_cast<int>(c.format) << " " << c.n;
    }
}

TEST(ListLabels, LabelsFollowLevelsAndKeys) {
    struct Step {
        const char* key;
        std::uint8_t level;
        const char* label;
    };
    struct Case {
        const char* what;
        std::vector<ListLevel> levels;
        std::vector<Step> steps;
    };
    const std::vector<ListLevel> starts{{"%1.", 5, NumberFormat::Decimal},
                                        {"%1.%2.", 7, NumberFormat::Decimal},
                                        {"%1.%2.%3", 9, NumberFormat::UpperRoman}};
    const Case cases[] = {
        {"no level definitions",
         {},
         {{"a", 0, "1."}, {"a", 0, "2."}, {"a", 1, "a)"}, {"a", 1, "b)"}, {"a", 0, "3."},
          {"a", 2, "i."}}},
        {"skipping a level takes the starts", starts, {{"a", 2, "5.7.IX"}, {"a", 2, "5.7.X"}, {"a", 0, "6."}}},
        {"placeholders of deeper levels vanish", {{"%1.%2.", 1, NumberFormat::Decimal}}, {{"a", 0, "1.."}}},
        {"percent signs", {{"%%1 %x %", 1, NumberFormat::Decimal}}, {{"a", 0, "%1 %x %"}}},
        {"levels above 8 are level 8", {}, {{"a", 200, "i."}, {"a", 8, "ii."}}},
        {"keys count apart", {}, {{"a", 0, "1."}, {"b", 0, "1."}, {"a", 0, "2."}, {"b", 0, "2."}}},
        {"a negative start counts from 0", {{"%1", -5, NumberFormat::LowerLetter}}, {{"a", 0, "0"}, {"a", 0, "a"}}},
        {"bullets", bullet_levels("\xE2\x80\xA2"), {{"a", 0, "\xE2\x80\xA2"}, {"a", 3, "\xE2\x80\xA2"}}},
    };
    for (const auto& c : cases) {
        NumberingState state;
        for (const Step& step : c.steps) {
            EXPECT_EQ(list_label(state, step.key, step.level, c.levels), step.label) << c.what;
        }
    }
}

TEST(ListLabels, CountersStopAtTheirLargestValue) {
    NumberingState state;
    state.lists["k"] = {4294967295u};
    EXPECT_EQ(advance_counters(state, "k", 0, {}), (std::vector<std::uint32_t>{4294967295u}));
    const std::vector<ListLevel> levels = bullet_levels("-");
    EXPECT_EQ(levels.size(), 9u);
    for (const ListLevel& level : levels) EXPECT_EQ(level, (ListLevel{"-", 1, NumberFormat::Bullet}));
}

TEST(WrapSpans, FreeStretchesOfABand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<TextExclusion> obstacles;
        double min_width;
        std::vector<FreeSpan> spans;
    };
    const Case cases[] = {
        {"nothing in the way", {}, 1, {{0, 100}}},
        {"nothing in the way of a narrow line", {}, 1000, {{0, 100}}},
        {"touching the band only along its top", {{10, -20, 30, 20}}, 1, {{0, 100}}},
        {"touching the band only along its bottom", {{10, 10, 30, 5}}, 1, {{0, 100}}},
        {"one in the middle", {{40, 0, 20, 10}}, 1, {{0, 40}, {60, 100}}},
        {"overlapping and touching ones merge", {{50, 0, 10, 10}, {20, 0, 20, 10}, {40, 5, 10, 10}},
         1, {{0, 20}, {60, 100}}},
        {"clipped to the line", {{-10, 0, 15, 10}, {95, 0, 50, 10}}, 1, {{5, 95}}},
        {"narrow gaps are left out", {{0.5, 0, 10, 10}, {11, 0, 10, 10}}, 1, {{21, 100}}},
        {"the whole line covered", {{-5, 0, 200, 10}}, 1, {}},
        {"an obstacle outside the line", {{200, 0, 10, 10}}, 1, {{0, 100}}},
        {"a not-a-number obstacle blocks nothing", {{nan, 0, 10, 10}}, 1, {{0, 100}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(free_spans(0, 100, 0, 10, c.obstacles, c.min_width), c.spans) << c.what;
    }
}

TEST(WrapSpans, AnchoredObjectsLandByOffsetOrAlignment) {
    constexpr std::int64_t inch = 914400;
    // Letter page, one-inch margins, anchoring paragraph 3 inches down.
    const PageFrame page{17 * inch / 2, 11 * inch, inch, inch, inch, inch, 3 * inch};
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        AnchoredObjectPosition object;
        PlacedBox box;
    };
    const Case cases[] = {
        {"centred on the page", {std::nullopt, std::nullopt, 2 * inch, inch, 1, 0, 1, 1},
         {312, 0, 192, 96}},
        {"the offset wins over the alignment", {inch / 2, 0, inch, inch, 2, 2, 1, 1},
         {48, 0, 96, 96}},
        {"from the paragraph's top", {0, 0, inch, inch, 0, 0, 2, 2}, {96, 288, 96, 96}},
        {"end of the right margin band", {std::nullopt, std::nullopt, inch / 2, inch, 2, 4, 5, 5},
         {768, 960, 48, 96}},
        {"start of the left margin band, top margin band", {std::nullopt, std::nullopt, inch, inch, 3, 5, 4, 4},
         {0, 0, 96, 96}},
        {"unknown frames are the margin box", {std::nullopt, std::nullopt, inch, inch, 0, 0, 9, 9},
         {96, 96, 96, 96}},
        {"huge offsets do not wrap around", {max, max, 0, 0, 0, 0, 1, 1},
         {static_cast<double>(max) / 9525, static_cast<double>(max) / 9525, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(place_anchored_object(c.object, page, 96), c.box) << c.what;
    }
    // An odd centring remainder is dropped: a frame 5 EMU wider than the object.
    const PageFrame narrow{105, 100, 0, 0, 0, 0, 0};
    const PlacedBox centred = place_anchored_object({std::nullopt, std::nullopt, 100, 100, 1, 1, 1, 1},
                                                    narrow, 914400);
    EXPECT_EQ(centred.x, 2);
}

}  // namespace
}  // namespace ondrel::render
