// Section geometry: page and margins in pixels, the body area below headers and header
// pictures and above footers, and the text columns.
#include <gtest/gtest.h>

#include "render/layout/section_geometry.hpp"
#include "render/tests/layout_fixtures.hpp"

namespace ondrel::render {
namespace {

constexpr std::int64_t emu_per_px = 9525;

class SectionGeometryTest : public ::testing::Test {
protected:
    SectionGeometry geometry(const SectionSetup& setup, const HeaderFooterSources& hf = {},
                             const std::vector<HeaderFloat>& floats = {}) {
        TextLayoutContext context = tables.context();
        return section_geometry(setup, 96, hf, floats, context);
    }
    test::LayoutTables tables;
};

// A header or footer that is a picture of the given height.
std::vector<CellBlock> tall(double height) { return {{CellImageInput{"h", "image/png", 10, height}}}; }

TEST_F(SectionGeometryTest, A4WithTwoCentimetreMargins) {
    const SectionGeometry g = geometry(SectionSetup{});
    EXPECT_NEAR(g.page_width, 793.73, 0.005);
    EXPECT_NEAR(g.page_height, 1122.53, 0.005);
    EXPECT_NEAR(g.margin_left, 75.59, 0.005);
    EXPECT_NEAR(g.content_width, 642.55, 0.005);
    EXPECT_NEAR(g.body_top, 75.59, 0.005);
    EXPECT_NEAR(g.body_height, 971.35, 0.005);
    EXPECT_EQ(g.column_count, 1u);
    EXPECT_EQ(g.first_column_width, g.content_width);
}

TEST_F(SectionGeometryTest, HeadersFootersAndHeaderPicturesTakeRoom) {
    const SectionGeometry plain = geometry(SectionSetup{});
    struct Case {
        const char* what;
        HeaderFooterSources hf;
        std::vector<HeaderFloat> floats;
        double body_top;
        double body_height;
    };
    HeaderFooterSources header;
    header.headers[0] = tall(100);
    header.header_distance = 48;
    HeaderFooterSources empty_header;
    empty_header.headers[0] = tall(0);
    empty_header.header_distance = 500;
    HeaderFooterSources footer;
    footer.footers[0] = tall(100);
    footer.footer_distance = 48;
    HeaderFooterSources unused_first;
    unused_first.headers[1] = tall(300);  // only used with a different first page
    HeaderFloat low;
    low.anchor.vertical_kind = 1;
    low.anchor.vertical_offset = 200 * emu_per_px;
    low.anchor.vertical_reference = 1;  // from the page's top
    low.anchor.cy = 50 * emu_per_px;
    const double p = plain.body_height;
    const Case cases[] = {
        {"a 100 px header 48 px from the top", header, {}, 148, p - (148 - plain.body_top)},
        {"a header of height 0 pushes nothing", empty_header, {}, plain.body_top, p},
        {"a footer pushes the body's bottom up", footer, {}, plain.body_top, p - (148 - plain.body_top)},
        {"a variant the document does not use", unused_first, {}, plain.body_top, p},
        {"a header picture reaching 250 px", {}, {low}, 250, p - (250 - plain.body_top)},
    };
    for (const Case& c : cases) {
        const SectionGeometry g = geometry(SectionSetup{}, c.hf, c.floats);
        EXPECT_NEAR(g.body_top, c.body_top, 1e-9) << c.what;
        EXPECT_NEAR(g.body_height, c.body_height, 1e-9) << c.what;
    }
}

TEST_F(SectionGeometryTest, BrokenPageSizesFallBack) {
    struct Case {
        const char* what;
        SectionSetup setup;
        double content_width;
        double body_height;
    };
    const Case cases[] = {
        {"margins wider than the page", {std::nullopt, std::nullopt, std::nullopt, 100 * emu_per_px, 100 * emu_per_px,
                                         80 * emu_per_px, 80 * emu_per_px, 80 * emu_per_px, 80 * emu_per_px},
         -60, 1},
        {"a page of size 0", {std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0}, 0, 1},
        {"extreme margins do not overflow",
         {std::nullopt, std::nullopt, std::nullopt, INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN, 0, 0},
         (double(INT64_MAX) - 2 * double(INT64_MIN)) / emu_per_px, double(INT64_MAX) / emu_per_px},
    };
    for (const Case& c : cases) {
        const SectionGeometry g = geometry(c.setup);
        EXPECT_DOUBLE_EQ(g.content_width, c.content_width) << c.what;
        EXPECT_DOUBLE_EQ(g.first_column_width, c.content_width) << c.what;
        EXPECT_DOUBLE_EQ(g.body_height, c.body_height) << c.what;
    }
}

TEST_F(SectionGeometryTest, Columns) {
    SectionSetup equal;
    equal.columns = ColumnSettings{};
    equal.columns->count = 20;
    equal.columns->spacing = 0;
    equal.columns->separator = 1;
    const SectionGeometry twelve = geometry(equal);
    EXPECT_EQ(twelve.column_count, 12u);
    EXPECT_NEAR(twelve.column_width[11], twelve.content_width / 12, 1e-9);
    EXPECT_NEAR(twelve.column_x[11], twelve.content_width * 11 / 12, 1e-9);
    EXPECT_TRUE(twelve.separator);

    SectionSetup explicit_widths;
    explicit_widths.columns = ColumnSettings{};
    explicit_widths.columns->explicit_widths = true;
    explicit_widths.columns->count = 3;
    explicit_widths.columns->widths = {300 * emu_per_px, 200 * emu_per_px, 300 * emu_per_px};
    explicit_widths.columns->spacings = {20 * emu_per_px, 20 * emu_per_px, 999 * emu_per_px};
    const SectionGeometry three = geometry(explicit_widths);
    const double scale = three.content_width / 840;
    EXPECT_NEAR(three.column_width[1], 200 * scale, 1e-9);
    EXPECT_NEAR(three.column_x[2], 540 * scale, 1e-9);
    EXPECT_NEAR(three.column_width[3], three.content_width, 1e-9);  // beyond the count
    EXPECT_FALSE(three.equal_columns);
    EXPECT_EQ(three.first_column_width, three.column_width[0]);

    SectionSetup one;
    one.columns = ColumnSettings{};
    one.columns->count = 1;
    one.columns->separator = 1;
    EXPECT_FALSE(geometry(one).separator);
}

}  // namespace
}  // namespace ondrel::render
