// The reconstruction's text tests, the body text size and the orderings of positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "docs/pdf/reconstrucao.hpp"
#include "docs/tests/pdf_reconstrucao_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::fragment;
using testing::line_item;

TEST(PdfTextTests, ListMarkers) {
    struct Case {
        std::string text;
        std::string font;
        ListMarkerKind kind;
    };
    const auto B = ListMarkerKind::Bullet, N = ListMarkerKind::Numbered, X = ListMarkerKind::None;
    const Case cases[] = {
        {"o", "Courier New", B},  {"o", "Arial", X},          {" o", "Courier New", X}, {"\u2022", "", B},
        {"\u00B7", "", B},        {"-", "", B},               {"\uF0B7", "Symbol", B},  {" \u25CF ", "", B},
        {"\u2022 Item", "", X},   {"", "", X},                {"   ", "", X},            {"x", "", X},
        {"1.", "", N},            {"10)", "", N},             {"(3)", "", N},           {"a)", "", N},
        {"B.", "", N},            {"iv.", "", N},             {"XII)", "", N},          {"(a.", "", N},
        {"2023.", "", N},         {" 7. ", "", N},            {"1", "", X},             {"1.1.", "", X},
        {"ab.", "", X},           {"12345.", "", X},          {"(1", "", X},            {"()", "", X},
        {"(.", "", X},            {"xiv1.", "", X},           {"é.", "", X},
    };
    for (const Case& c : cases) {
        TextFragment f = fragment(c.text, 0, 10, 10);
        f.font_name = c.font;
        EXPECT_EQ(list_marker_kind(f), c.kind) << "'" << c.text << "' em " << c.font;
    }
}

TEST(PdfTextTests, HeadingBlocks) {
    auto lines = [](std::vector<std::pair<float, std::vector<std::string>>> line_groups) {
        std::vector<TextLine> out;
        for (auto& [size, texts] : line_groups) {
            TextLine line;
            line.size = size;
            for (auto& t : texts) line.fragments.push_back(fragment(t, 0, 10, 10, size));
            out.push_back(std::move(line));
        }
        return out;
    };
    struct Case {
        std::string name;
        std::vector<TextLine> block;
        float body;
        std::optional<float> heading;
    };
    const std::string w124(124, 'a'), w125(125, 'b'), w126(126, 'b');
    const Case cases[] = {
        {"1.15 times body 11", lines({{12.65f, {"Título"}}}), 11, 12.65f},
        {"just under 1.15 times", lines({{12.64f, {"Título"}}}), 11, std::nullopt},
        {"body 5, size 6", lines({{6, {"Título"}}}), 5, 6.0f},
        {"body 5, size 5.9: less than a point more", lines({{5.9f, {"Título"}}}), 5, std::nullopt},
        {"largest line wins", lines({{11, {"a"}}, {18, {"b"}}}), 11, 18.0f},
        {"four lines", lines({{16, {"a"}}, {16, {"b"}}, {16, {"c"}}, {16, {"d"}}}), 11, 16.0f},
        {"five lines", lines({{16, {"a"}}, {16, {"b"}}, {16, {"c"}}, {16, {"d"}}, {16, {"e"}}}), 11, std::nullopt},
        {"250 characters with the joining space", lines({{16, {w124, w125}}}), 11, 16.0f},
        {"251 characters", lines({{16, {w124, w126}}}), 11, std::nullopt},
        {"no characters", lines({{16, {""}}}), 11, std::nullopt},
        {"no lines", {}, 11, std::nullopt},
        {"a NaN size counts as 0", lines({{std::nanf(""), {"x"}}}), 11, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_heading_block(c.block, c.body), c.heading) << c.name;
    }
}

TEST(PdfTextTests, FingerprintsJoinedTextsAndClusters) {
    EXPECT_EQ(text_fingerprint("Página 12 de 30"), "página##de##");
    EXPECT_EQ(text_fingerprint("página 47 de 50"), text_fingerprint("Página 12 de 30"));
    EXPECT_EQ(text_fingerprint("Página 7 de 30"), "página#de##");
    EXPECT_EQ(text_fingerprint("A\u00A0B\tC\u3000D\u2009É"), "abcdÉ");

    EXPECT_EQ(join_fragment_texts({}), "");
    const std::vector<TextFragment> fragments = {fragment("a", 0, 1, 0), fragment("", 0, 1, 0), fragment("c", 0, 1, 0)};
    EXPECT_EQ(join_fragment_texts(fragments), "a  c");

    struct Case {
        std::vector<float> values;
        float tolerance;
        std::vector<float> kept;
    };
    const Case cases[] = {
        {{10, 11, 12, 13}, 2.5f, {10, 13}},
        {{10, 12.5f}, 2.5f, {10}},
        {{13, 10, 11.9f, 16}, 2.5f, {10, 13, 16}},
        {{}, 6, {}},
        {{-0.0f, 0.0f, 7}, 6, {-0.0f, 7}},
    };
    for (const Case& c : cases) {
        const auto kept = cluster_positions(c.values, c.tolerance);
        ASSERT_EQ(kept.size(), c.kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(kept[i]), std::bit_cast<std::uint32_t>(c.kept[i]));
        }
    }
    // A NaN sorts last and, its distance being NaN, is kept.
    const auto with_nan = cluster_positions({std::nanf(""), 1, 2}, 2.5f);
    ASSERT_EQ(with_nan.size(), 2u);
    EXPECT_EQ(with_nan[0], 1);
    EXPECT_TRUE(std::isnan(with_nan[1]));
}

TEST(PdfBodyTextSize, MostCharactersByHalfPoint) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, float>> fragments;  // split over two pages
        float body;
    };
    const Case cases[] = {
        {"equal totals: the smaller size", {{"aaaa", 12}, {"bbbb", 10}}, 10},
        {"10.7 counts as 10.5", {{"aaaa", 10.7f}, {"bbb", 11}}, 10.5f},
        {"10.75 counts as 11", {{"aaaa", 10.75f}, {"bbb", 10.5f}}, 11},
        {"characters, not bytes", {{"éééé", 12}, {"aaaaa", 10}}, 10},
        {"sizes add up over pages", {{"aaa", 9}, {"aaaaa", 12}, {"aaa", 9}}, 9},
        {"no fragment", {}, 11},
        {"a NaN size counts as 0", {{"aaaaaaaa", std::nanf("")}, {"a", 10}}, 0},
    };
    for (const Case& c : cases) {
        std::vector<PdfPageContent> pages(2);
        for (std::size_t i = 0; i < c.fragments.size(); ++i) {
            pages[i % 2].runs.push_back(fragment(c.fragments[i].first, 0, 10, 10, c.fragments[i].second));
        }
        EXPECT_EQ(body_text_size(pages), c.body) << c.name;
    }
    EXPECT_EQ(body_text_size({}), 11.0f);
    EXPECT_EQ(order_tolerance(11), 9.9f);
    EXPECT_EQ(order_tolerance(6), 8.0f);
}

TEST(PdfOrderings, TotalOrderOfPositions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Ascending in the total order.
    const float ladder[] = {-nan, -inf, -1e30f, -1, -0.0f, 0.0f, 10.0f, 10.000001f, 1e30f, inf, nan};
    for (std::size_t i = 0; i + 1 < std::size(ladder); ++i) {
        EXPECT_TRUE(total_less(ladder[i], ladder[i + 1])) << i;
        EXPECT_FALSE(total_less(ladder[i + 1], ladder[i])) << i;
        EXPECT_FALSE(total_less(ladder[i], ladder[i])) << i;
    }
}

TEST(PdfOrderings, ElementsByTopThenLeft) {
    auto image = [](float left, float top) {
        return LayoutItem{LayoutItem::Image{{left, left + 10, top, top + 10}, 0}};
    };
    auto table = [](float left, float top) {
        return LayoutItem{LayoutItem::Table{TableFrame{{left, left + 50}, {top, top + 20}}, {}}};
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string name;
        std::vector<LayoutItem> items;
        std::vector<std::size_t> by_top, by_reading;
    };
    const Case cases[] = {
        {"images by top", {image(0, 100), image(0, 50)}, {1, 0}, {1, 0}},
        {"tops then lefts", {line_item(30, 40, 10), line_item(20, 25, 10), line_item(40, 60, 5)}, {2, 0, 1}, {2, 1, 0}},
        {"equal keys keep their order", {image(5, 5), line_item(5, 9, 5), table(5, 5)}, {0, 1, 2}, {0, 1, 2}},
        {"tables by first row and column edges", {table(50, 20), table(10, 20), image(0, 30)}, {0, 1, 2}, {1, 0, 2}},
        {"NaN tops at both ends, -0 before +0",
         {image(0, nan), image(0, 0.0f), image(0, -0.0f), image(0, -nan), image(0, -1e38f)},
         {3, 4, 2, 1, 0},
         {3, 4, 2, 1, 0}},
        {"no tolerance merges close tops", {image(0, 10.000001f), image(5, 10.0f)}, {1, 0}, {1, 0}},
        {"a frame without edges goes last", {LayoutItem{LayoutItem::Table{}}, image(0, 1e30f)}, {1, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> indices(c.items.size());
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
        auto by_top = indices;
        element_top_order(c.items, by_top);
        EXPECT_EQ(by_top, c.by_top) << c.name;
        auto by_reading = indices;
        element_reading_order(c.items, by_reading);
        EXPECT_EQ(by_reading, c.by_reading) << c.name;
    }

    std::vector<TableFrame> frames = {{{0, 1}, {30, 40}}, {{5, 6}, {10, 20}}, {{9, 9}, {30, 31}}, {{7, 8}, {-0.0f, 5}}};
    table_candidate_order(frames);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].column_edges[0], 7);
    EXPECT_EQ(frames[1].column_edges[0], 5);
    EXPECT_EQ(frames[2].column_edges[0], 0);
    EXPECT_EQ(frames[3].column_edges[0], 9);
}

}  // namespace
}  // namespace ondrel::docs::pdf
