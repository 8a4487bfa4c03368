// The built-in layouts on the column scheme of a 16:9 slide: boxes that fill the margins, line up
// on the columns and gutters, the footer row, the order and names callers rely on, and the
// rounding of the height fractions.
#include <gtest/gtest.h>

#include "slides/writer/default_layouts.hpp"

namespace ondrel::slides {
namespace {

constexpr ColumnScheme wide{.slide_width = 12192000, .slide_height = 6858000, .margin = 762000, .gutter = 152400, .column = 749300};

const DefaultPlaceholder& find(const DefaultLayout& layout, DefaultPlaceholderKind kind, std::optional<std::uint32_t> idx) {
    for (const DefaultPlaceholder& p : layout.placeholders) {
        if (p.kind == kind && p.idx == idx) return p;
    }
    static const DefaultPlaceholder none;
    ADD_FAILURE() << layout.name << " has no such placeholder";
    return none;
}

TEST(DefaultSlideLayouts, OrderNamesAndTypes) {
    const auto layouts = default_slide_layouts(wide);
    std::vector<std::string> names, types;
    for (const DefaultLayout& layout : layouts) {
        names.push_back(layout.name);
        types.push_back(layout.layout_type);
        EXPECT_EQ(layout.tinted_background, layout.layout_type == "secHead") << layout.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Title Slide", "Title and Content", "Section Header", "Two Content", "Comparison",
                                               "Title Only", "Blank", "Content with Caption", "Picture with Caption",
                                               "Title and Vertical Text", "Vertical Title and Text"}));
    EXPECT_EQ(types, (std::vector<std::string>{"title", "obj", "secHead", "twoObj", "twoTxTwoObj", "titleOnly", "blank", "objTx",
                                               "picTx", "vertTx", "vertTitleAndTx"}));
    EXPECT_EQ(default_slide_layout(wide, 10)->name, "Vertical Title and Text");
    EXPECT_FALSE(default_slide_layout(wide, 11).has_value());
    EXPECT_EQ(find(layouts[8], DefaultPlaceholderKind::Pic, 1).x, find(layouts[7], DefaultPlaceholderKind::Obj, 1).x);
}

TEST(DefaultSlideLayouts, BoxesFollowTheColumnsOfAWideSlide) {
    const auto layouts = default_slide_layouts(wide);
    const std::int64_t inner = wide.slide_width - 2 * wide.margin;
    const auto& title = find(layouts[1], DefaultPlaceholderKind::Title, std::nullopt);
    const auto& body = find(layouts[1], DefaultPlaceholderKind::Obj, 1);
    EXPECT_EQ(title.x, wide.margin);
    EXPECT_EQ(title.cx, inner);
    EXPECT_EQ(body.cx, inner);
    EXPECT_EQ(body.y + body.cy, 6035040);  // 0.88 of the height

    // Date, footer and number share one line at 0.905 and span the twelve columns with a gutter between.
    const auto& blank = layouts[6];
    ASSERT_EQ(blank.placeholders.size(), 3u);
    const auto& dt = blank.placeholders[0];
    const auto& ftr = blank.placeholders[1];
    const auto& num = blank.placeholders[2];
    EXPECT_EQ(dt.y, 6206490);
    EXPECT_TRUE(dt.y == ftr.y && ftr.y == num.y);
    EXPECT_EQ(dt.x + dt.cx + wide.gutter, ftr.x);
    EXPECT_EQ(ftr.x + ftr.cx + wide.gutter, num.x);
    EXPECT_EQ(num.x + num.cx, wide.slide_width - wide.margin);
    EXPECT_EQ((std::vector<std::optional<std::uint32_t>>{dt.idx, ftr.idx, num.idx}),
              (std::vector<std::optional<std::uint32_t>>{10, 11, 12}));

    const auto& left = find(layouts[3], DefaultPlaceholderKind::Obj, 1);
    const auto& right = find(layouts[3], DefaultPlaceholderKind::Obj, 2);
    EXPECT_EQ(left.x + left.cx + wide.gutter, right.x);

    const auto& comparison = layouts[4];
    const auto& heading = find(comparison, DefaultPlaceholderKind::Body, 1);
    for (const std::uint32_t idx : {2u, 4u}) {
        EXPECT_EQ(find(comparison, DefaultPlaceholderKind::Obj, idx).y, heading.y + heading.cy + 68580) << idx;
    }
    EXPECT_TRUE(find(layouts[10], DefaultPlaceholderKind::Title, std::nullopt).vertical);
}

TEST(DefaultSlideLayouts, HeightFractionsRoundHalfAwayFromZero) {
    struct Case {
        std::int64_t height;
        std::int64_t body_y;
        std::int64_t body_cy;
    };
    const Case cases[] = {{0, 0, 0}, {6, 2, 3}, {-6, -2, -3}, {6858000, 1714500, 4320540}};
    for (const Case& c : cases) {
        ColumnScheme scheme = wide;
        scheme.slide_height = c.height;
        const auto& body = find(default_slide_layouts(scheme)[1], DefaultPlaceholderKind::Obj, 1);
        EXPECT_EQ(body.y, c.body_y) << c.height;
        EXPECT_EQ(body.cy, c.body_cy) << c.height;
        EXPECT_EQ(body.x, wide.margin);
    }
}

}  // namespace
}  // namespace ondrel::slides
