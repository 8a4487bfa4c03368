// Reading-order segmentation: columns split by wide vertical corridors, bands by horizontal ones,
// and column ids in reading order.
#include <gtest/gtest.h>

#include <limits>

#include "docs/pdf/reconstrucao.hpp"
#include "docs/tests/pdf_reconstrucao_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::line_item;

TEST(PdfReadingOrder, IntervalGaps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string name;
        std::vector<std::pair<float, float>> intervals;
        std::vector<IntervalGap> gaps;
    };
    const Case cases[] = {
        {"one gap", {{0, 10}, {20, 30}}, {{10, 20}}},
        {"unsorted input", {{40, 50}, {0, 10}, {20, 30}}, {{10, 20}, {30, 40}}},
        {"touching", {{0, 10}, {10, 20}}, {}},
        {"overlapping", {{0, 15}, {10, 20}}, {}},
        {"nested in a wide one", {{0, 100}, {10, 20}, {30, 40}}, {}},
        {"none", {}, {}},
        {"a NaN end reaches nothing", {{0, 10}, {12, nan}, {20, 30}}, {{10, 12}, {10, 20}}},
    };
    for (const Case& c : cases) EXPECT_EQ(interval_gaps(c.intervals), c.gaps) << c.name;
}

// Lines of a column from `x0` to `x1`: `count` lines 10 points high, 3 points apart, from `top`.
void add_column_lines(std::vector<LayoutItem>& items, float x0, float x1, float top, int count) {
    for (int i = 0; i < count; ++i) items.push_back(line_item(x0, x1, top + static_cast<float>(i) * 13));
}

std::vector<ColumnAssignment> segment_all(const std::vector<LayoutItem>& items, float threshold, std::uint32_t& counter,
                                      unsigned depth = 0) {
    std::vector<std::size_t> region(items.size());
    for (std::size_t i = 0; i < region.size(); ++i) region[i] = i;
    std::vector<ColumnAssignment> out;
    segment_reading_order(items, region, threshold, counter, out, depth);
    return out;
}

TEST(PdfReadingOrder, ColumnsBandsAndLeaves) {
    struct Case {
        std::string name;
        std::vector<LayoutItem> items;
        std::vector<ColumnAssignment> order;
        unsigned depth = 0;
    };
    std::vector<LayoutItem> wide_corridor, narrow_corridor, heading_above, single, equal_gaps, images;
    add_column_lines(wide_corridor, 0, 100, 0, 2);
    add_column_lines(wide_corridor, 130, 230, 0, 2);  // items 2, 3
    add_column_lines(narrow_corridor, 0, 100, 0, 2);
    add_column_lines(narrow_corridor, 105, 205, 0, 2);
    // The heading stands 6 points above the columns, whose lines are 3 points apart.
    heading_above.push_back(line_item(0, 230, 0));
    add_column_lines(heading_above, 0, 100, 16, 2);
    add_column_lines(heading_above, 130, 230, 16, 2);
    add_column_lines(single, 0, 200, 0, 3);
    // Three bands 20 points apart (gaps of 10, equal): at the last depth allowed only one cut is
    // made, and it is the lower one.
    equal_gaps = {line_item(0, 100, 0), line_item(0, 100, 20), line_item(0, 100, 40)};
    images = {LayoutItem{LayoutItem::Image{{150, 250, 0, 60}, 0}}, line_item(0, 100, 0), line_item(0, 100, 13)};
    const Case cases[] = {
        {"two columns with a 30-point corridor", wide_corridor, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"a 5-point corridor interleaves them", narrow_corridor, {{0, 0}, {2, 0}, {1, 0}, {3, 0}}},
        {"a full-width heading above two columns", heading_above, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"one column", single, {{0, 0}, {1, 0}, {2, 0}}},
        {"equal gaps: the later one is cut", equal_gaps, {{0, 0}, {1, 0}, {2, 1}}, MAX_SEGMENT_DEPTH - 1},
        {"an image beside a column", images, {{1, 0}, {2, 0}, {0, 1}}},
        {"one item", {line_item(0, 10, 0)}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        std::uint32_t counter = 0;
        EXPECT_EQ(segment_all(c.items, 9.9f, counter, c.depth), c.order) << c.name;
        std::uint32_t used = 0;
        for (const auto& [index, id] : c.order) used = std::max(used, id + 1);
        EXPECT_EQ(counter, used) << c.name;
    }
}

TEST(PdfReadingOrder, CounterAndDepthLimit) {
    // A page without items still uses one id; the ids go on from the caller's counter.
    std::uint32_t counter = 5;
    EXPECT_TRUE(segment_all({}, 9.9f, counter).empty());
    EXPECT_EQ(counter, 6u);

    // At the depth limit items sharing a top keep their index order, whatever their left.
    const std::vector<LayoutItem> same_top = {line_item(300, 400, 10), line_item(0, 100, 10), line_item(150, 250, 5)};
    counter = 0;
    EXPECT_EQ(segment_all(same_top, 9.9f, counter, MAX_SEGMENT_DEPTH),
              (std::vector<ColumnAssignment>{{2, 0}, {0, 0}, {1, 0}}));

    // A staircase of 5000 narrow columns: each cut takes the last one off, until the depth limit
    // leaves the rest as one region; no stack of the thread is spent on it.
    std::vector<LayoutItem> stairs;
    for (int i = 0; i < 5000; ++i) {
        const auto x = static_cast<float>(i) * 20;
        stairs.push_back(line_item(x, x + 5, 0));
    }
    counter = 0;
    const auto order = segment_all(stairs, 9.9f, counter);
    ASSERT_EQ(order.size(), 5000u);
    EXPECT_EQ(counter, MAX_SEGMENT_DEPTH + 1);
    const std::size_t kept_together = 5000 - MAX_SEGMENT_DEPTH;
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i].first, i);
        EXPECT_EQ(order[i].second, i < kept_together ? 0u : i - kept_together + 1);
    }
}

// Pages of damaged positions (NaN, infinities, negative zero, inverted boxes): lines keep every
// fragment, and the reading order lists every item once, with column ids that only grow.
TEST(PdfReadingOrder, DamagedPositionsStillGiveAnOrder) {
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -0.0f, 0.0f,
                         1e30f, -1e30f};
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    auto position = [&] {
        const std::uint32_t r = next();
        return r % 5 == 0 ? odd[r % std::size(odd)] : static_cast<float>(r % 600);
    };
    for (int page = 0; page < 200; ++page) {
        std::vector<TextFragment> fragments;
        const std::uint32_t count = next() % 40;
        for (std::uint32_t i = 0; i < count; ++i) {
            const char* text = next() % 7 == 0 ? "\u2022 item" : "texto";
            TextFragment f = testing::fragment(text, position(), position(), position(), position());
            f.top = position();
            f.bottom = position();
            fragments.push_back(std::move(f));
        }
        const auto lines = build_text_lines(fragments);
        std::size_t kept = 0;
        for (const TextLine& line : lines) {
            EXPECT_FALSE(line.fragments.empty());
            kept += line.fragments.size();
        }
        std::size_t expected = 0;
        for (const TextFragment& f : fragments) expected += f.text == "texto" ? 1 : 2;
        EXPECT_EQ(kept, expected) << "página " << page;

        std::vector<LayoutItem> items;
        for (const TextLine& line : lines) items.push_back({line});
        items.push_back({LayoutItem::Image{{position(), position(), position(), position()}, 0}});
        std::uint32_t counter = 0;
        const auto order = segment_all(items, 9.9f, counter);
        ASSERT_EQ(order.size(), items.size());
        std::vector<bool> seen(items.size(), false);
        for (std::size_t i = 0; i < order.size(); ++i) {
            EXPECT_FALSE(seen.at(order[i].first));
            seen[order[i].first] = true;
            if (i > 0) { EXPECT_LE(order[i - 1].second, order[i].second); }
        }
        EXPECT_EQ(counter, order.back().second + 1);
    }
}

}  // namespace
}  // namespace ondrel::docs::pdf
