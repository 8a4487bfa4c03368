// Page assembly through the document layout entry: the order of a page's items, page borders,
// header and footer variants, header pictures, body pictures with crops, anchored objects, text
// boxes, placeholders, page fields and the merged image ids.
#include <gtest/gtest.h>

#include <numbers>

#include "render/layout/document_layout.hpp"
#include "render/page_marks/page_items.hpp"
#include "render/tests/layout_fixtures.hpp"

namespace ondrel::render {
namespace {

constexpr std::int64_t emu_per_px = 9525;

class PageAssemblyTest : public ::testing::Test {
protected:
    LaidOutDocument lay(const DocumentLayoutInput& input) { return paginate_document(input, tables.fonts); }
    test::LayoutTables tables;
};


// The item kinds of a page in order: the variant's index.
std::vector<std::size_t> kinds(const LaidOutPage& page) {
    std::vector<std::size_t> out;
    for (const DisplayItem& item : page.items) out.push_back(item.index());
    return out;
}

template <typename T>
std::vector<T> items_of(const LaidOutPage& page) {
    std::vector<T> out;
    for (const DisplayItem& item : page.items) {
        if (const T* t = std::get_if<T>(&item)) out.push_back(*t);
    }
    return out;
}

constexpr std::size_t glyph_run = 0, rect = 2, picture = 3, path = 4;

TEST_F(PageAssemblyTest, ItemsOfAPlainPageInOrder) {
    DocumentLayoutInput input;
    input.blocks = {test::text_block("corpo")};
    input.header_footer.headers[0] = {{test::text_paragraph("cabeçalho")}};
    input.header_footer.footers[0] = {{CellImageInput{"rodapé", "image/png", 20, 10}}};
    const LaidOutDocument doc = lay(input);
    ASSERT_EQ(doc.pages.size(), 1u);
    const LaidOutPage& page = doc.pages[0];
    EXPECT_EQ(kinds(page), (std::vector<std::size_t>{rect, picture, glyph_run}));
    const auto background = std::get<item::Rect>(page.items[0]);
    EXPECT_EQ(background.w, page.width);
    EXPECT_EQ(background.h, page.height);
    EXPECT_TRUE(std::holds_alternative<paint::Solid>(background.fill));
    // Body and header text share the page's one glyph run.
    const auto run = std::get<item::GlyphRun>(page.items[2]);
    EXPECT_EQ(run.placements.size(), std::string("corpo").size() + std::string("cabealho").size() + 1);
    ASSERT_TRUE(doc.body_top && doc.body_bottom);
    EXPECT_NEAR(*doc.body_bottom - *doc.body_top, 971.35, 0.005);
    EXPECT_TRUE(doc.cell_text_styles.empty());
    EXPECT_EQ(doc.fonts.size(), 1u);
    EXPECT_FALSE(doc.glyph_outlines.empty());
}

TEST_F(PageAssemblyTest, EmptyDocumentStillHasItsBody) {
    DocumentLayoutInput input;
    input.document_setup.margin_top = 100 * emu_per_px;
    input.document_setup.margin_bottom = 50 * emu_per_px;
    const LaidOutDocument doc = lay(input);
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_NEAR(*doc.body_top, 100, 1e-9);
    EXPECT_NEAR(*doc.body_bottom, 10692130.0 / emu_per_px - 50, 1e-9);
}

TEST_F(PageAssemblyTest, PageBorders) {
    PageBorders borders;
    borders.top = {1, 0, Rgba{1, 0, 0, 255}};  // width 0: drawn half a pixel thick
    borders.left = {1, 24, Rgba{0, 1, 0, 255}};  // three points
    borders.space = 12;
    struct Case {
        const char* what;
        bool from_edge;
        item::Rect top, left;
    };
    const double page_w = 7560310.0 / emu_per_px, page_h = 10692130.0 / emu_per_px, m = 720000.0 / emu_per_px;
    const Case cases[] = {
        {"from the page edge", true, {paint::Solid{Rgba{1, 0, 0, 255}}, {}, 0, 16, 16, page_w - 32, 0.5},
         {paint::Solid{Rgba{0, 1, 0, 255}}, {}, 0, 16, 16, 4, page_h - 32}},
        {"around the margins", false, {paint::Solid{Rgba{1, 0, 0, 255}}, {}, 0, m - 16, m - 16, page_w - 2 * m + 32, 0.5},
         {paint::Solid{Rgba{0, 1, 0, 255}}, {}, 0, m - 16, m - 16, 4, page_h - 2 * m + 32}},
    };
    for (const Case& c : cases) {
        DocumentLayoutInput input;
        borders.from_page_edge = c.from_edge;
        input.document_setup.page_borders = borders;
        const auto rects = items_of<item::Rect>(lay(input).pages[0]);
        ASSERT_EQ(rects.size(), 3u) << c.what;
        for (const auto& [got, want] : {std::pair{rects[1], c.top}, std::pair{rects[2], c.left}}) {
            EXPECT_NEAR(got.x, want.x, 1e-9) << c.what;
            EXPECT_NEAR(got.y, want.y, 1e-9) << c.what;
            EXPECT_NEAR(got.w, want.w, 1e-9) << c.what;
            EXPECT_NEAR(got.h, want.h, 1e-9) << c.what;
            EXPECT_EQ(std::get<paint::Solid>(got.fill).color, std::get<paint::Solid>(want.fill).color) << c.what;
        }
    }
}

TEST_F(PageAssemblyTest, HeaderVariantsPerPage) {
    struct Case {
        const char* what;
        bool first, odd_even;
        std::vector<double> widths;  // the header picture's width on pages 1 to 4
    };
    const Case cases[] = {
        {"no flags", false, false, {10, 10, 10, 10}},
        {"a different first page", true, false, {11, 10, 10, 10}},
        {"different odd and even pages", false, true, {10, 12, 10, 12}},
        {"both: the first page takes the first variant", true, true, {11, 12, 10, 12}},
    };
    for (const Case& c : cases) {
        DocumentLayoutInput input;
        for (int p = 0; p < 4; ++p) {
            input.blocks.push_back(test::text_block("página"));
            input.blocks.push_back(block::PageBreak{});
        }
        for (std::size_t v = 0; v < 3; ++v) {
            input.header_footer.headers[v] = {{CellImageInput{"v" + std::to_string(v), "image/png", 10.0 + double(v), 5}}};
        }
        input.header_footer.different_first = c.first;
        input.header_footer.different_odd_even = c.odd_even;
        const LaidOutDocument doc = lay(input);
        ASSERT_EQ(doc.pages.size(), 4u) << c.what;
        for (std::size_t p = 0; p < 4; ++p) {
            const auto pictures = items_of<item::Picture>(doc.pages[p]);
            ASSERT_EQ(pictures.size(), 1u) << c.what;
            EXPECT_EQ(pictures[0].w, c.widths[p]) << c.what << " page " << p + 1;
        }
    }
}

TEST_F(PageAssemblyTest, PageFieldsAreFilledPerPage) {
    DocumentLayoutInput input;
    for (int p = 0; p < 12; ++p) {
        input.blocks.push_back(test::text_block("x"));
        input.blocks.push_back(block::PageBreak{});
    }
    ParagraphInput footer = test::text_paragraph("p");
    RunInput number = footer.runs[0];
    number.field = RunFieldKind::Page;
    footer.runs.push_back(number);
    input.header_footer.footers[0] = {{footer}};
    const LaidOutDocument doc = lay(input);
    ASSERT_EQ(doc.pages.size(), 12u);
    // "x" in the body, then "p" and the page number: two digits from page 10 on.
    EXPECT_EQ(items_of<item::GlyphRun>(doc.pages[8])[0].placements.size(), 3u);
    EXPECT_EQ(items_of<item::GlyphRun>(doc.pages[9])[0].placements.size(), 4u);
}

TEST_F(PageAssemblyTest, ImageIdsOfHeaderPicturesAndBodyPictures) {
    DocumentLayoutInput input;
    block::Image photo;
    photo.key = "foto";
    photo.data = {1, 2, 3};
    photo.width = 40;
    photo.height = 30;
    input.blocks = {photo, photo};
    HeaderFloat a, b;
    a.id = 0;
    a.key = "foto";  // the same bytes as the body picture, still its own entry
    a.data = {1, 2, 3};
    b.id = 5;
    b.key = "marca";
    b.anchor.cx = 20 * emu_per_px;
    b.anchor.cy = 10 * emu_per_px;
    // A header picture stands where its anchor says: wrapping and the paragraph play no part.
    b.anchor.vertical_kind = 1;
    b.anchor.vertical_offset = 30 * emu_per_px;
    b.anchor.vertical_reference = 1;
    b.anchor.wrap = wrap_top_and_bottom;
    b.anchor.distance_top = 50 * emu_per_px;
    input.header_floats = {a, b};
    const LaidOutDocument doc = lay(input);
    ASSERT_EQ(doc.images.size(), 3u);
    EXPECT_EQ(doc.images[0].index, 0u);
    EXPECT_EQ(doc.images[1].index, 5u);
    EXPECT_EQ(doc.images[2].index, 6u);  // the header base: one past the largest header id
    EXPECT_EQ(doc.images[2].key, "foto");
    const auto pictures = items_of<item::Picture>(doc.pages[0]);
    std::vector<std::uint32_t> ids;
    for (const auto& p : pictures) ids.push_back(p.image);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 5, 6, 6}));
    EXPECT_NEAR(pictures[1].y, 30, 1e-9);

    input.header_floats.clear();
    const LaidOutDocument plain = lay(input);
    ASSERT_EQ(plain.images.size(), 1u);
    EXPECT_EQ(plain.images[0].index, 0u);
}

TEST(PageItems, CropsDrawThePictureEnlargedBehindAClip) {
    struct Case {
        const char* what;
        std::optional<Crop> crop;
        std::vector<DisplayItem> items;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no crop", std::nullopt, {item::Picture{10, 20, 100, 50, 1, 7}}},
        {"a crop of zeros", Crop{0, 0, 0, 0}, {item::Picture{10, 20, 100, 50, 1, 7}}},
        {"almost nothing left", Crop{0.5, 0, 0.4995, 0}, {item::Picture{10, 20, 100, 50, 1, 7}}},
        {"a quarter off each side", Crop{0.25, 0, 0.25, nan},
         {item::PushClipRect{10, 20, 100, 50}, item::Picture{-40, 20, 200, 50, 1, 7}, item::PopClip{}}},
    };
    for (const Case& c : cases) {
        std::vector<DisplayItem> items;
        push_picture_items(items, {10, 20, 100, 50}, 7, c.crop);
        ASSERT_EQ(items.size(), c.items.size()) << c.what;
        for (std::size_t i = 0; i < items.size(); ++i) {
            ASSERT_EQ(items[i].index(), c.items[i].index()) << c.what;
            if (const auto* p = std::get_if<item::Picture>(&items[i])) {
                const auto& want = std::get<item::Picture>(c.items[i]);
                EXPECT_EQ(std::tie(p->x, p->y, p->w, p->h, p->image), std::tie(want.x, want.y, want.w, want.h, want.image))
                    << c.what;
            }
        }
    }
}

TEST(PageItems, AnchoredPictureBoxes) {
    SectionSetup page;
    ObjectAnchor anchor;
    anchor.horizontal_kind = 1;
    anchor.horizontal_offset = 100 * emu_per_px;
    anchor.vertical_kind = 1;
    anchor.vertical_offset = 200 * emu_per_px;
    anchor.horizontal_reference = anchor.vertical_reference = 1;
    anchor.cx = 100 * emu_per_px;
    anchor.cy = 50 * emu_per_px;
    const PlacedBox plain = place_anchored_picture(anchor, page, 0, 96);
    EXPECT_EQ(plain, (PlacedBox{100, 200, 100, 50}));
    anchor.rotation = 5400000;
    const PlacedBox turned = place_anchored_picture(anchor, page, 0, 96);
    EXPECT_NEAR(turned.width, 50, 1e-9);
    EXPECT_NEAR(turned.height, 100, 1e-9);
    EXPECT_NEAR(turned.x + turned.width / 2, 150, 1e-9);
    EXPECT_NEAR(turned.y + turned.height / 2, 225, 1e-9);
    anchor.rotation = 0;
    anchor.wrap = wrap_top_and_bottom;
    anchor.distance_top = 10 * emu_per_px;
    EXPECT_NEAR(place_anchored_picture(anchor, page, 300, 96).y, 310, 1e-9);
    anchor.distance_top = -5;
    EXPECT_NEAR(place_anchored_picture(anchor, page, 300, 96).y, 300, 1e-9);
    EXPECT_NEAR(place_anchored_picture(anchor, page, std::numeric_limits<double>::quiet_NaN(), 96).x, 100, 1e-9);
}

TEST_F(PageAssemblyTest, TextBoxesDrawnBehindOrInFrontOfTheText) {
    block::TextBox box;
    box.anchor.cx = 200 * emu_per_px;
    box.anchor.cy = 100 * emu_per_px;
    box.anchor.horizontal_kind = box.anchor.vertical_kind = 1;
    box.fill = Rgba{9, 9, 9, 255};
    box.line = Rgba{1, 1, 1, 255};
    box.paragraphs = {test::text_paragraph("caixa")};
    block::TextBox behind = box;
    behind.anchor.draw_flags = 1;
    struct Case {
        const char* what;
        block::TextBox box;
        std::vector<std::size_t> kinds;
    };
    const Case cases[] = {
        {"in front: after the page's text", box, {rect, glyph_run, path, glyph_run}},
        {"behind: before the page's text", behind, {rect, path, glyph_run, glyph_run}},
    };
    for (const Case& c : cases) {
        DocumentLayoutInput input;
        input.blocks = {c.box, test::text_block("corpo")};
        const LaidOutDocument doc = lay(input);
        EXPECT_EQ(kinds(doc.pages[0]), c.kinds) << c.what;
        const auto paths = items_of<item::Path>(doc.pages[0]);
        ASSERT_EQ(paths.size(), 1u) << c.what;
        EXPECT_TRUE(paths[0].fill && paths[0].stroke) << c.what;
        EXPECT_EQ(paths[0].stroke_width, 1) << c.what;
    }
}

TEST_F(PageAssemblyTest, PlaceholdersAndHeaderBlocks) {
    DocumentLayoutInput input;
    input.blocks = {block::PlaceholderBox{40}};
    input.header_footer.header_distance = 20;
    input.header_footer.headers[0] = {{CellImageInput{"a", "image/png", 10, 7}}, {CellImageInput{"b", "image/png", 10, 9}}};
    const LaidOutDocument doc = lay(input);
    const auto rects = items_of<item::Rect>(doc.pages[0]);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(std::get<paint::Solid>(rects[1].fill).color, (Rgba{244, 245, 247, 255}));
    EXPECT_NEAR(rects[1].w, 642.55, 0.005);
    EXPECT_EQ(rects[1].h, 40);
    const auto pictures = items_of<item::Picture>(doc.pages[0]);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].y, 20);
    EXPECT_EQ(pictures[1].y, 27);  // right below the first block
}

}  // namespace
}  // namespace ondrel::render
