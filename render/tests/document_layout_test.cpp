// The document layout entry: the default section, sections passed on as given, the extent of
// rotated drawings, and the laid-out document handed to the PDF writer.
#include <gtest/gtest.h>

#include "render/layout/document_layout.hpp"
#include "render/layout/rotated_extent.hpp"
#include "render/pdf_export/document_pages.hpp"
#include "render/tests/layout_fixtures.hpp"

namespace ondrel::render {
namespace {

TEST(RotatedExtent, BoxAroundTheTurnedRectangle) {
    struct Case {
        std::int64_t rotation;
        double dpi;
        double width, height;
    };
    const Case cases[] = {
        {0, 96, 96, 48},
        {30 * 60000, 96, 107.14, 89.57},
        {90 * 60000, 96, 48, 96},
        {-90 * 60000, 96, 48, 96},
        {45 * 60000, 72, 76.37, 76.37},
    };
    for (const Case& c : cases) {
        const Extent e = rotated_extent_px(914400, 457200, c.rotation, c.dpi);
        EXPECT_NEAR(e.width, c.width, 0.005) << c.rotation;
        EXPECT_NEAR(e.height, c.height, 0.005) << c.rotation;
    }
}


TEST(PaginateDocument, SectionsAsGivenOrTheDocumentsOwn) {
    test::LayoutTables tables;
    DocumentLayoutInput input;
    input.blocks = {test::text_block("um"), test::text_block("dois"), test::text_block("três")};
    input.document_setup.page_width = 500 * 9525;
    // Without sections the document's own page setup is used.
    const LaidOutDocument own = paginate_document(input, tables.fonts);
    ASSERT_EQ(own.pages.size(), 1u);
    EXPECT_NEAR(own.pages[0].width, 500, 1e-9);

    for (const std::int64_t width : {600, 700, 800}) {
        LayoutSection s;
        s.first_block = input.sections.size();
        s.setup.page_width = width * 9525;
        input.sections.push_back(s);
    }
    const LaidOutDocument three = paginate_document(input, tables.fonts);
    ASSERT_EQ(three.pages.size(), 3u);
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_NEAR(three.pages[p].width, 600 + 100 * double(p), 1e-9);
        EXPECT_EQ(three.pages[p].index, p);
    }
}

TEST(PaginateDocument, PagesForThePdfWriter) {
    test::LayoutTables tables;
    DocumentLayoutInput input;
    block::Image photo;
    photo.key = "foto";
    photo.data = {1, 2, 3};  // not a picture: the writer skips it with a note
    photo.width = photo.height = 10;
    input.blocks = {test::text_block("olá"), photo};
    const LaidOutDocument doc = paginate_document(input, tables.fonts);
    const pdf::DisplayList list = pdf::document_display_list(doc, tables.fonts);
    ASSERT_EQ(list.layers.size(), 1u);
    ASSERT_EQ(list.faces.size(), 1u);
    EXPECT_EQ(list.faces[0].bytes, tables.fonts.entries[0].data);
    ASSERT_EQ(list.images.size(), 1u);
    EXPECT_EQ(list.images[0].key, "foto");
    pdf::DocumentImages images(doc);
    EXPECT_TRUE(std::holds_alternative<pdf::image::Unsupported>(images.image(list.images[0].name, "foto")));
    EXPECT_TRUE(std::holds_alternative<pdf::image::Unsupported>(images.image("9", "foto")));
    const pdf::PdfWriteResult written = pdf::write_pdf_file({list}, {.page_per_list = false}, &images);
    EXPECT_EQ(written.page_count, 1u);
    EXPECT_NE(std::find(written.notes.begin(), written.notes.end(), PdfNote::ImageUnusable), written.notes.end());
}

}  // namespace
}  // namespace ondrel::render

namespace ondrel::render {
namespace {

TEST(PaginateDocument, BrokenPageSetupsStillGivePages) {
    struct Case {
        const char* what;
        std::int64_t width, height, margin;
        bool usable_page_box;
    };
    const Case cases[] = {
        {"a page of size 0", 0, 0, 0, false},
        {"a negative page", -7560310, -10692130, 720000, false},
        {"margins wider than the page", 7560310, 10692130, 9000000, true},
        {"extreme margins", INT64_MAX, INT64_MAX, INT64_MIN, true},
    };
    for (const Case& c : cases) {
        test::LayoutTables tables;
        DocumentLayoutInput input;
        input.document_setup.page_width = c.width;
        input.document_setup.page_height = c.height;
        input.document_setup.margin_left = input.document_setup.margin_right = c.margin;
        input.document_setup.margin_top = input.document_setup.margin_bottom = c.margin;
        block::Image empty_picture;
        empty_picture.key = "nada";
        input.blocks = {test::text_block("texto de teste com algumas palavras"), empty_picture,
                        block::Table{}, test::text_block("fim")};
        const LaidOutDocument doc = paginate_document(input, tables.fonts);
        ASSERT_FALSE(doc.pages.empty()) << c.what;
        EXPECT_FALSE(doc.cut) << c.what;
        pdf::DocumentImages images(doc);
        const pdf::PdfWriteResult written =
            pdf::write_pdf_file({pdf::document_display_list(doc, tables.fonts)}, {.page_per_list = false}, &images);
        EXPECT_EQ(written.pdf.rfind("%PDF-", 0), 0u) << c.what;
        const bool no_box =
            std::find(written.notes.begin(), written.notes.end(), PdfNote::NoPageBox) != written.notes.end();
        EXPECT_EQ(no_box, !c.usable_page_box) << c.what;
    }
}

}  // namespace
}  // namespace ondrel::render
