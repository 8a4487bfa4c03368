// Page extraction for import: the size limit, errors of the file passed on, failed pages kept as
// empty pages of their size, the refusal of files without real text, the notes and their order,
// the 5000-page cut, the deadline and the progress reports.
#include <gtest/gtest.h>

#include <thread>

#include "docs/pdf/extracao.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::far_deadline;
using testing::PdfWriter;

struct ExtractionPage {
    std::string content;
    std::string media_box = "[0 0 612 792]";
    std::string content_entries;  // extra entries of the content stream's dictionary
};

// Pages that share font F1 (Helvetica, object 3), an unmappable font F2 (object 4) and an image
// Im1 that does not convert (object 5); `count` overrides the page tree's /Count.
std::string pdf_of_pages(const std::vector<ExtractionPage>& pages, std::optional<std::size_t> count = std::nullopt) {
    PdfWriter w;
    w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
    w.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count.value_or(pages.size())) + " >>");
    w.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    w.object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [1 /zzqq] >> >>");
    w.stream(5,
             "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 "
             "/Filter /JBIG2Decode",
             "....");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto page = static_cast<std::uint32_t>(10 + 2 * i);
        w.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox " + pages[i].media_box +
                           " /Resources << /Font << /F1 3 0 R /F2 4 0 R >> /XObject << /Im1 5 0 R >> >> /Contents " +
                           std::to_string(page + 1) + " 0 R >>");
        w.stream(page + 1, pages[i].content_entries, pages[i].content);
    }
    return w.finish("/Root 1 0 R");
}

std::string shown_text(std::string_view text, int y = 700) {
    return "BT /F1 12 Tf 72 " + std::to_string(y) + " Td (" + std::string(text) + ") Tj ET";
}

PdfResult<ImportedPages> import_pages(const std::string& bytes, const ProgressReporter& progress = {}) {
    return open_pdf_document(bytes, std::nullopt, far_deadline(), progress);
}

TEST(PdfPageExtraction, MeaningfulCharactersAndUnmappedGlyphs) {
    struct Count {
        std::vector<std::string> runs;
        std::size_t characters;
    };
    const Count counts[] = {
        {{"1234567"}, 7},
        {{"1234", "5678"}, 8},
        {{" \t1\u00A02\u20093\u30004\n5\u202F6\u2028"}, 6},
        {{"\uFFFD\uFFFD\uFFFD", "ação"}, 4},
        {{}, 0},
    };
    for (const Count& c : counts) {
        std::vector<PdfPageContent> pages(1);
        for (const std::string& text : c.runs) pages[0].runs.push_back(PdfTextRun{.text = text});
        EXPECT_EQ(count_meaningful_characters(pages, 100), c.characters) << c.runs.size();
    }

    struct Glyphs {
        std::uint64_t unmapped, total;
        bool note;
    };
    const Glyphs glyphs[] = {{2, 100, true}, {2, 101, false}, {19, 1000, false}, {20, 1'000'000, true},
                             {0, 0, false},  {1, 0, true},    {1, 50, true},     {1, 51, false}};
    for (const Glyphs& g : glyphs) {
        EXPECT_EQ(notable_unmapped_glyphs(g.unmapped, g.total), g.note) << g.unmapped << " de " << g.total;
    }
}

TEST(PdfPageExtraction, ErrorsEndTheImport) {
    auto kind_of = [](const PdfResult<ImportedPages>& r) { return r ? std::nullopt : std::optional(r.error().kind()); };
    using K = PdfError::Kind;
    EXPECT_EQ(kind_of(import_pages("isto não é um PDF")), K::NaoEPdf);
    const auto no_pages = import_pages(pdf_of_pages({}));
    ASSERT_FALSE(no_pages.has_value());
    EXPECT_EQ(no_pages.error(), PdfError::malformado("o PDF não tem páginas"));
    EXPECT_EQ(kind_of(import_pages(pdf_of_pages({{shown_text("1234567")}}))), K::SemTexto);
    EXPECT_EQ(kind_of(import_pages(pdf_of_pages({{shown_text("1234567")}, {shown_text(" ")}}))), K::SemTexto);
    EXPECT_EQ(kind_of(import_pages(pdf_of_pages({{shown_text("1234")}, {shown_text("5678")}}))), std::nullopt);
    EXPECT_EQ(kind_of(import_pages(pdf_of_pages({{"q 100 0 0 100 0 0 cm /Im1 Do Q"}}))), K::SemTexto);
    EXPECT_EQ(kind_of(open_pdf_document(pdf_of_pages({{shown_text("12345678")}}), std::nullopt,
                                        Clock::now() - std::chrono::seconds(1), {})),
              K::TempoEsgotado);
}

TEST(PdfPageExtraction, FileSizeLimit) {
    // Not a PDF either: only a file within the limit gets as far as saying so.
    std::string bytes(MAX_IMPORT_FILE_BYTES + 1, ' ');
    auto over = import_pages(bytes);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().kind(), PdfError::Kind::GrandeDemais);
    bytes.pop_back();
    auto at_limit = import_pages(bytes);
    ASSERT_FALSE(at_limit.has_value());
    EXPECT_EQ(at_limit.error().kind(), PdfError::Kind::NaoEPdf);
}

TEST(PdfPageExtraction, FailedPagesStayEmptyAtTheirSize) {
    const auto imported = import_pages(pdf_of_pages({
        {shown_text("Primeira")},
        {shown_text("nunca lida"), "[0 0 300 400]", "/Filter /FiltroInexistente"},
        {shown_text("Terceira")},
    }));
    ASSERT_TRUE(imported.has_value()) << imported.error().message();
    ASSERT_EQ(imported->pages.size(), 3u);
    EXPECT_EQ(imported->pages[0].runs.size(), 1u);
    EXPECT_TRUE(imported->pages[1].runs.empty());
    EXPECT_EQ(imported->pages[1].page_size, (std::array<float, 2>{300, 400}));
    EXPECT_EQ(imported->pages[2].runs.at(0).text, "Terceira");
    EXPECT_EQ(imported->notes, (std::vector<ImportNote>{{.kind = ImportNote::Kind::PaginasSemTexto, .quantidade = 1}}));
}

TEST(PdfPageExtraction, NotesInTheirOrder) {
    const std::string unmapped = "BT /F2 12 Tf 72 600 Td <" + std::string(40, '0') + "> Tj ET";  // 20 glyphs
    const auto imported = import_pages(pdf_of_pages({
        {shown_text("Texto bastante") + " q 100 0 0 100 0 0 cm /Im1 Do Q"},
        {""},
        {unmapped},
        {"q 100 0 0 100 0 0 cm /Im1 Do Q"},
    }));
    ASSERT_TRUE(imported.has_value()) << imported.error().message();
    // Code 0 has no glyph name, so it maps to nothing: 20 unmapped glyphs give the note whatever the total.
    const std::vector<ImportNote> expected = {
        {.kind = ImportNote::Kind::FonteSemUnicode},
        {.kind = ImportNote::Kind::ImagensIgnoradas, .quantidade = 2},
        {.kind = ImportNote::Kind::PaginasSemTexto, .quantidade = 2},
    };
    EXPECT_EQ(imported->notes, expected);
    std::vector<std::string_view> tags;
    for (const ImportNote& note : imported->notes) tags.push_back(note.tipo());
    EXPECT_EQ(tags, (std::vector<std::string_view>{"fonte_sem_unicode", "imagens_ignoradas", "paginas_sem_texto"}));

    const auto clean = import_pages(pdf_of_pages({{shown_text("Tudo mapeado e limpo")}}));
    ASSERT_TRUE(clean.has_value());
    EXPECT_TRUE(clean->notes.empty());
}

// A page that spends the import's whole budget of decoded bytes ends the import: every later page
// would fail the same way, and the document would silently lose the rest of the file.
TEST(PdfPageExtraction, SpentImportBudgetEndsTheImport) {
    const std::string bomb = testing::zlib_zeros(MAX_DECODED_BYTES + 1);
    auto file_with = [&](std::string_view bomb_references) {
        PdfWriter w;
        w.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        w.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
        w.object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 6 0 R >> >> /Contents 5 0 R >>");
        w.object(4, "<< /Type /Page /Parent 2 0 R /Contents [" + std::string(bomb_references) + "] >>");
        w.stream(5, "", shown_text("Texto da primeira"));
        w.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        w.stream(7, "/Filter /FlateDecode", bomb);
        return w.finish("/Root 1 0 R");
    };
    // Once: the part is skipped and the page stays without text.
    const auto once = import_pages(file_with("7 0 R"));
    ASSERT_TRUE(once.has_value()) << once.error().message();
    EXPECT_EQ(once->pages.size(), 2u);
    EXPECT_TRUE(once->pages[1].runs.empty());
    // Five times: more than the import may decode in all.
    const auto spent = import_pages(file_with("7 0 R 7 0 R 7 0 R 7 0 R 7 0 R"));
    ASSERT_FALSE(spent.has_value());
    EXPECT_EQ(spent.error().kind(), PdfError::Kind::GrandeDemais);
}

TEST(PdfPageExtraction, ProgressOncePerPageInOrder) {
    std::vector<ExtractionPage> pages(20, ExtractionPage{shown_text("Pagina de teste")});
    std::vector<std::pair<std::size_t, std::size_t>> reports;
    const auto imported = import_pages(pdf_of_pages(pages),
                                       [&](std::size_t done, std::size_t total) { reports.emplace_back(done, total); });
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(imported->pages.size(), 20u);
    std::vector<std::pair<std::size_t, std::size_t>> expected;
    for (std::size_t i = 1; i <= 20; ++i) expected.emplace_back(i, 20);
    EXPECT_EQ(reports, expected);
}

TEST(PdfPageExtraction, DeadlinePassedBetweenPagesDropsEverything) {
    const std::string bytes =
        pdf_of_pages(std::vector<ExtractionPage>(3, ExtractionPage{shown_text("Pagina de teste")}));
    // The first page has a second to finish (ample on a loaded machine); its report then waits
    // past the deadline, so the check before the second page ends the import.
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    std::size_t reported = 0;
    const auto imported = open_pdf_document(bytes, std::nullopt, deadline, [&](std::size_t, std::size_t) {
        ++reported;
        std::this_thread::sleep_until(deadline + std::chrono::milliseconds(20));
    });
    ASSERT_FALSE(imported.has_value());
    EXPECT_EQ(imported.error().kind(), PdfError::Kind::TempoEsgotado);
    EXPECT_EQ(reported, 1u);
}

TEST(PdfPageExtraction, PageListsCutAt5000) {
    struct Case {
        std::size_t pages;
        std::size_t declared;
        std::vector<ImportNote> notes;
    };
    const Case cases[] = {
        {5001, 12000, {{.kind = ImportNote::Kind::PaginasCortadas, .convertidas = 5000, .total = 12000}}},
        {5000, 5000, {}},
        {4999, 12000, {}},
    };
    for (const Case& c : cases) {
        std::vector<ExtractionPage> pages(c.pages, ExtractionPage{shown_text("Pagina de teste")});
        const auto imported = import_pages(pdf_of_pages(pages, c.declared));
        ASSERT_TRUE(imported.has_value()) << c.pages;
        EXPECT_EQ(imported->pages.size(), std::min<std::size_t>(c.pages, MAX_PAGES));
        EXPECT_EQ(imported->notes, c.notes) << c.pages;
    }
}

}  // namespace
}  // namespace ondrel::docs::pdf
