// The page tree and stream data: inherited boxes, rotation and resources, shared and cyclic
// kids, the depth and page caps, declared counts, content arrays and resolved filter entries.
#include <gtest/gtest.h>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::open_pdf;
using testing::PdfWriter;

// A file whose catalogue 1 points at page tree node 2; `objects` are written as given.
std::string tree_file(const std::vector<std::pair<std::uint32_t, std::string>>& objects) {
    PdfWriter w;
    w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    for (const auto& [number, body] : objects) w.object(number, body);
    return w.finish("/Root 1 0 R");
}

std::vector<PdfPage> pages_of(const std::string& bytes) {
    auto file = open_pdf(bytes);
    EXPECT_TRUE(file.has_value());
    if (!file) return {};
    auto pages = collect_pages(*file);
    EXPECT_TRUE(pages.has_value());
    return pages ? *pages : std::vector<PdfPage>{};
}

TEST(PdfPages, BoxesRotationAndResourcesAreInherited) {
    struct Case {
        std::string name;
        std::string pages_node;  // object 2
        std::string page;        // object 3
        PdfRect box;
        std::int64_t rotate;
    };
    const Case cases[] = {
        {"no MediaBox anywhere", "<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Page >>", {0, 0, 612, 792}, 0},
        {"crop inside media", "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 600 800] >>",
         "<< /Type /Page /CropBox [10 20 500 700] >>", {10, 20, 500, 700}, 0},
        {"crop outside media", "<< /Type /Pages /Kids [3 0 R] >>",
         "<< /Type /Page /MediaBox [0 0 600 800] /CropBox [700 0 900 800] >>", {0, 0, 600, 800}, 0},
        {"reversed MediaBox", "<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Page /MediaBox [600 800 0 0] >>",
         {0, 0, 600, 800}, 0},
        {"thin crop", "<< /Type /Pages /Kids [3 0 R] >>",
         "<< /Type /Page /MediaBox [0 0 600 800] /CropBox [0 0 0.5 800] >>", {0, 0, 600, 800}, 0},
        {"rotation inherited", "<< /Type /Pages /Kids [3 0 R] /Rotate -90 >>", "<< /Type /Page >>",
         {0, 0, 612, 792}, 270},
        {"real rotation", "<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Page /Rotate 90.7 >>", {0, 0, 612, 792}, 90},
        {"odd rotation", "<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Page /Rotate 45 >>", {0, 0, 612, 792}, 45},
        {"large rotation", "<< /Type /Pages /Kids [3 0 R] >>", "<< /Type /Page /Rotate 450 >>", {0, 0, 612, 792}, 90},
        {"indirect box", "<< /Type /Pages /Kids [3 0 R] /MediaBox 4 0 R >>", "<< /Type /Page >>", {0, 0, 300, 400}, 0},
    };
    for (const auto& c : cases) {
        const auto pages = pages_of(tree_file({{2, c.pages_node}, {3, c.page}, {4, "[0 0 300 400]"}}));
        ASSERT_EQ(pages.size(), 1u) << c.name;
        EXPECT_EQ(pages[0].page_box, c.box) << c.name;
        EXPECT_EQ(pages[0].rotate, c.rotate) << c.name;
    }

    const auto with_resources = pages_of(tree_file({{2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Resources << /X 1 >> >>"},
                                                    {3, "<< /Type /Page >>"},
                                                    {4, "<< /Type /Page /Resources << >> >>"}}));
    ASSERT_EQ(with_resources.size(), 2u);
    EXPECT_TRUE(with_resources[0].resources->contains("X"));
    EXPECT_TRUE(with_resources[1].resources->empty());
}

TEST(PdfPages, TreeShapesDecideWhatIsAPage) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::uint32_t, std::string>> objects;
        std::vector<std::string> marks;  // the /M of each page, in order
    };
    const Case cases[] = {
        {"Pages listing itself", {{2, "<< /Type /Pages /Kids [2 0 R 3 0 R] >>"}, {3, "<< /Type /Page /M (a) >>"}}, {"a"}},
        {"page listed twice", {{2, "<< /Type /Pages /Kids [3 0 R 3 0 R] >>"}, {3, "<< /Type /Page /M (a) >>"}}, {"a"}},
        {"Page with Kids is a page",
         {{2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Type /Page /M (a) /Kids [4 0 R] >>"},
          {4, "<< /Type /Page /M (b) >>"}},
         {"a"}},
        {"no Type but Kids is a node",
         {{2, "<< /Kids [3 0 R] >>"}, {3, "<< /M (a) /Kids [4 0 R 5 0 R] >>"}, {4, "<< /M (b) >>"}, {5, "<< /M (c) >>"}},
         {"b", "c"}},
        {"Pages without Kids", {{2, "<< /Type /Pages /Kids 7 >>"}}, {}},
        {"kids that are not dictionaries and unknown references",
         {{2, "<< /Type /Pages /Kids [9 0 R 5 (x) 3 0 R] >>"}, {3, "<< /Type /Page /M (a) >>"}}, {"a"}},
        {"direct kids", {{2, "<< /Type /Pages /Kids [<< /Type /Page /M (d) >> 3 0 R] >>"}, {3, "<< /M (a) >>"}},
         {"d", "a"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> marks;
        for (const auto& page : pages_of(tree_file(c.objects))) {
            const PdfObject* mark = page.dict->get("M");
            marks.push_back(mark && mark->as_string() ? *mark->as_string() : "?");
        }
        EXPECT_EQ(marks, c.marks) << c.name;
    }
}

TEST(PdfPages, DepthAndPageCapsBoundTheWalk) {
    // A chain of 70 nodes, each with a page and the next node: pages at depth 64 or less stay.
    std::vector<std::pair<std::uint32_t, std::string>> chain;
    for (std::uint32_t d = 0; d < 70; ++d) {
        chain.push_back({2 + 2 * d, "<< /Type /Pages /Kids [" + std::to_string(3 + 2 * d) + " 0 R " +
                                        std::to_string(4 + 2 * d) + " 0 R] >>"});
        chain.push_back({3 + 2 * d, "<< /Type /Page >>"});
    }
    EXPECT_EQ(pages_of(tree_file(chain)).size(), 64u);  // node at depth d holds a page at depth d + 1

    // 6000 leaves: the first 5000 pages; the declared count stays 6000.
    std::string kids;
    std::vector<std::pair<std::uint32_t, std::string>> many{{2, ""}};
    for (std::uint32_t i = 0; i < 6000; ++i) {
        kids += std::to_string(10 + i) + " 0 R ";
        many.push_back({10 + i, "<< /Type /Page /N " + std::to_string(i) + " >>"});
    }
    many[0].second = "<< /Type /Pages /Count 6000 /Kids [" + kids + "] >>";
    const std::string bytes = tree_file(many);
    auto file = open_pdf(bytes);
    ASSERT_TRUE(file.has_value());
    auto pages = collect_pages(*file);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), MAX_PAGES);
    EXPECT_EQ(*pages->back().dict->get("N"), PdfObject{std::int64_t{4999}});
    EXPECT_EQ(declared_page_count(*file), 6000);

    auto late = read_xref_and_trailer(bytes, std::nullopt, Clock::now() - std::chrono::seconds(1));
    ASSERT_TRUE(late.has_value());
    auto timed_out = collect_pages(*late);
    ASSERT_FALSE(timed_out.has_value());
    EXPECT_EQ(timed_out.error(), PdfError::tempo_esgotado());
}

TEST(PdfPages, DeclaredCountReadsNumbersOnly) {
    const std::pair<std::string, std::int64_t> cases[] = {
        {"12.0", 12}, {"-3", 0}, {"(7)", 0}, {"4 0 R", 0}, {"9", 9},
    };
    for (const auto& [count, expected] : cases) {
        const std::string bytes = tree_file({{2, "<< /Type /Pages /Kids [] /Count " + count + " >>"}, {4, "9"}});
        auto file = open_pdf(bytes);
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(declared_page_count(*file), expected) << count;
    }
}

TEST(PdfPages, ContentBytesJoinDecodableParts) {
    PdfWriter w;
    w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    w.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] >>");
    w.object(3, "<< /Type /Page /Contents [10 0 R 11 0 R 12 0 R] >>");
    w.object(4, "<< /Type /Page >>");
    w.object(5, "<< /Type /Page /Contents 11 0 R >>");
    w.object(6, "<< /Type /Page /Contents 13 0 R >>");
    w.object(7, "<< /Type /Page /Contents 15 0 R >>");
    w.stream(10, "", "q 1 0 0 1 0 0 cm");
    w.stream(11, "/Filter /Foo", "xx");
    w.stream(12, "/Filter 14 0 R /DecodeParms 16 0 R", testing::zlib_compress("BT ET"));
    w.stream(13, "", "");
    w.object(14, "/FlateDecode");
    w.stream(15, "/Filter [/AHx 14 0 R]", "41");  // references inside the array stay unresolved
    w.object(16, "<< >>");
    const std::string bytes = w.finish("/Root 1 0 R");
    auto file = open_pdf(bytes);
    ASSERT_TRUE(file.has_value());
    auto pages = collect_pages(*file);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), 5u);

    auto joined = page_content_bytes(*file, (*pages)[0]);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(*joined, "q 1 0 0 1 0 0 cm\nBT ET\n");
    auto none = page_content_bytes(*file, (*pages)[1]);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, "");
    auto single_bad = page_content_bytes(*file, (*pages)[2]);
    ASSERT_FALSE(single_bad.has_value());
    EXPECT_EQ(single_bad.error().message(), "PDF malformado: filtro desconhecido Foo");
    auto empty = page_content_bytes(*file, (*pages)[3]);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, "");
    auto unresolved = page_content_bytes(*file, (*pages)[4]);
    ASSERT_TRUE(unresolved.has_value());
    EXPECT_EQ(*unresolved, "A");

    auto not_stream = stream_data(*file, PdfObject{PdfDict{}});
    ASSERT_TRUE(not_stream.has_value());
    EXPECT_EQ(not_stream->data, "");
}

TEST(PdfPages, RepeatedOversizedPartsSpendTheImportBudget) {
    // Object 5 inflates one byte past the per-stream cap. A page naming it twice keeps its other
    // part; a page naming it ten times spends the import's budget of decoded bytes and fails.
    const std::string bomb = testing::zlib_zeros(MAX_DECODED_BYTES + 1);
    for (int references : {2, 10}) {
        std::string contents = "4 0 R";
        for (int i = 0; i < references; ++i) contents += " 5 0 R";
        PdfWriter w;
        w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        w.object(2, "<< /Type /Pages /Kids [3 0 R] >>");
        w.object(3, "<< /Type /Page /Contents [" + contents + "] >>");
        w.stream(4, "", "BT ET");
        w.stream(5, "/Filter /FlateDecode", bomb);
        const std::string bytes = w.finish("/Root 1 0 R");
        auto file = open_pdf(bytes);
        ASSERT_TRUE(file.has_value());
        auto pages = collect_pages(*file);
        ASSERT_TRUE(pages.has_value() && pages->size() == 1);
        auto content = page_content_bytes(*file, (*pages)[0]);
        if (references == 2) {
            ASSERT_TRUE(content.has_value());
            EXPECT_EQ(*content, "BT ET\n");
        } else {
            ASSERT_FALSE(content.has_value());
            EXPECT_EQ(content.error(), PdfError::grande_demais());
        }
    }
}

TEST(PdfPages, LookupsShareLoadedObjects) {
    const std::string bytes = tree_file({{2, "<< /Type /Pages /Kids [3 0 R] >>"}, {3, "<< /Type /Page /R 4 0 R >>"},
                                         {4, "<< /Big [1 2 3] >>"}});
    auto file = open_pdf(bytes);
    ASSERT_TRUE(file.has_value());
    auto pages = collect_pages(*file);
    ASSERT_TRUE(pages.has_value() && pages->size() == 1);
    const SharedObject page_object = *get_object(*file, 3);
    EXPECT_EQ(page_object->as_dict(), (*pages)[0].dict.get());  // the page's dictionary is the cached one
    const SharedDict r = dict_get_dict(*file, (*pages)[0].dict, "R");
    EXPECT_EQ(r.get(), (*get_object(*file, 4))->as_dict());
    EXPECT_TRUE(dict_get_resolved(*file, (*pages)[0].dict, "Missing")->is_null());
    EXPECT_TRUE(dict_get_dict(*file, (*pages)[0].dict, "Type")->empty());
}

}  // namespace
}  // namespace ondrel::docs::pdf
