// A document built in code, paginated by the engine and written by its PDF writer, then read
// back with pdftotext: pages are filled to their last line, no line is lost or reordered when
// paragraphs are split between pages, and the same input gives the same bytes.
#include <gtest/gtest.h>

#include <iostream>
#include <numeric>
#include <set>
#include <sstream>

#include "core/tests/interop/zip_tools.hpp"
#include "render/layout/document_flow.hpp"
#include "render/layout/document_layout.hpp"
#include "render/pdf_export/document_pages.hpp"
#include "render/tests/layout_fixtures.hpp"

namespace ondrel::render {
namespace {

// 300 paragraphs of 1 to 40 lines; the first runs over more than two pages. Every word is
// unique, so a lost or repeated line shows in the text read back.
std::vector<std::string> paragraph_texts() {
    std::vector<std::string> out;
    for (int i = 0; i < 300; ++i) {
        const int lines = i == 0 ? 140 : 1 + (i * 17) % 40;
        std::string text;
        for (int w = 0; w < lines * 9; ++w) text += (w ? " p" : "p") + std::to_string(i) + "w" + std::to_string(w);
        out.push_back(std::move(text));
    }
    return out;
}

DocumentLayoutInput document(const std::vector<std::string>& texts) {
    DocumentLayoutInput input;
    for (const std::string& t : texts) {
        ParagraphInput p = test::text_paragraph(t);
        p.space_after_px = 6;
        input.blocks.push_back(block::Paragraph{std::move(p)});
    }
    return input;
}

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

TEST(DocumentPdfInterop, LongDocumentKeepsEveryLineInOrder) {
    test::LayoutTables tables;
    const std::vector<std::string> texts = paragraph_texts();
    const DocumentLayoutInput input = document(texts);

    TextLayoutContext context = tables.context();
    const FlowResult flow = flow_document(input.blocks, {}, 96, input.header_footer, {}, context);
    const double body = flow.section_geometry[0].body_height;
    const double line = flow.placed_blocks[0].lines[0].height;
    const std::size_t pages = flow.page_first_item.size();
    ASSERT_GT(pages, 20u);
    double long_height = 0;
    for (std::uint64_t k = 0; k < flow.placed_blocks.size() && flow.source_block[k] == 0; ++k) {
        long_height += flow.block_heights[k];
    }
    ASSERT_GT(long_height, 2 * body);
    ASSERT_LT(long_height, 3 * body - line);
    std::set<std::size_t> pages_of_long;
    for (std::size_t p = 0; p < pages; ++p) {
        const std::uint64_t end = p + 1 < pages ? flow.page_first_item[p + 1] : flow.placed_blocks.size();
        double used = 0;
        for (std::uint64_t k = flow.page_first_item[p]; k < end; ++k) {
            used += flow.block_heights[k];
            if (flow.source_block[k] == 0) pages_of_long.insert(p);
        }
        // A paragraph's space after may stand below the body's end; its lines may not.
        EXPECT_LE(used, body + 6) << "page " << p + 1;
        if (p + 1 < pages) {
            EXPECT_GT(used, body - line - 6) << "page " << p + 1;
        }
    }
    EXPECT_EQ(pages_of_long.size(), 3u);

    const LaidOutDocument laid = paginate_document(input, tables.fonts);
    EXPECT_EQ(laid.pages.size(), pages);
    pdf::DocumentImages images(laid);
    const std::string bytes =
        pdf::write_pdf_file({pdf::document_display_list(laid, tables.fonts)}, {.dpi = 96, .page_per_list = false}, &images)
            .pdf;
    const testing::ScratchDir dir;
    testing::spill(dir / "documento.pdf", bytes);
    const auto text = testing::run("pdftotext -q " + testing::sh(dir / "documento.pdf") + " -");
    ASSERT_EQ(text.status, 0) << text.output;
    std::vector<std::string> expected;
    for (const std::string& t : texts) {
        const auto w = words_of(t);
        expected.insert(expected.end(), w.begin(), w.end());
    }
    EXPECT_EQ(words_of(text.output), expected);
    const auto info = testing::run("pdfinfo " + testing::sh(dir / "documento.pdf"));
    const auto pages_line = info.output.find("Pages:");
    ASSERT_NE(pages_line, std::string::npos) << info.output;
    EXPECT_EQ(words_of(info.output.substr(pages_line, info.output.find('\n', pages_line) - pages_line)),
              (std::vector<std::string>{"Pages:", std::to_string(pages)}));

    // A second run on the same input, with fresh tables, writes the same bytes.
    test::LayoutTables again;
    const LaidOutDocument second = paginate_document(input, again.fonts);
    pdf::DocumentImages second_images(second);
    EXPECT_EQ(pdf::write_pdf_file({pdf::document_display_list(second, again.fonts)},
                                  {.dpi = 96, .page_per_list = false}, &second_images)
                  .pdf,
              bytes);
}

// The first word of every page of a PDF.
std::vector<std::string> page_starts(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find('\f', from), text.size());
        const auto words = words_of(text.substr(from, end - from));
        if (!words.empty()) out.push_back(words[0]);
        from = end + 1;
    }
    return out;
}

std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

// Paragraphs of 1 to 40 short lines, every seventh a heading kept with the next: without
// line wrapping in play, where pages break depends only on line heights, spacing, the body
// height, splitting and keep-with-next, so both sides must agree page for page.
TEST(DocumentPdfInterop, PageBreaksMatchLibreOffice) {
    std::vector<std::pair<std::string, bool>> paragraphs;
    for (int i = 0; i < 300; ++i) {
        const int lines = i % 7 == 0 ? 1 : 1 + (i * 17) % 40;
        std::string text;
        for (int l = 0; l < lines; ++l) text += (l ? "\n" : "") + ("p" + std::to_string(i) + "l" + std::to_string(l)) + " texto";
        paragraphs.emplace_back(text, i % 7 == 0);
    }
    DocumentLayoutInput input;
    std::string request = "{\"space_after_pt\": 6, \"paragraphs\": [";
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        ParagraphInput p = test::text_paragraph(paragraphs[i].first);
        p.space_after_px = 8;
        p.keep_with_next = paragraphs[i].second;
        input.blocks.push_back(block::Paragraph{std::move(p)});
        request += (i ? ", " : "") + std::string("{\"text\": ") + json_text(paragraphs[i].first) +
                   ", \"keep\": " + (paragraphs[i].second ? "true" : "false") + "}";
    }
    request += "]}";

    test::LayoutTables tables;
    const LaidOutDocument laid = paginate_document(input, tables.fonts);
    pdf::DocumentImages images(laid);
    const testing::ScratchDir dir;
    testing::spill(dir / "ours.pdf",
                   pdf::write_pdf_file({pdf::document_display_list(laid, tables.fonts)},
                                       {.dpi = 96, .page_per_list = false}, &images)
                       .pdf);
    testing::spill(dir / "pages.json", request);
    const auto made = testing::run(
        "/usr/bin/python3 " +
        testing::sh(std::filesystem::path(ONDREL_SOURCE_DIR) / "render/tests/interop/make_pages_docx.py") + " " +
        testing::sh(dir / "pages.json") + " " + testing::sh(dir / "pages.docx"));
    ASSERT_EQ(made.status, 0) << made.output;
    const auto converted = testing::run("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                                        " --headless --convert-to pdf --outdir " + testing::sh(dir.path()) + " " +
                                        testing::sh(dir / "pages.docx"));
    ASSERT_EQ(converted.status, 0) << converted.output;
    const auto ours = testing::run("pdftotext -q " + testing::sh(dir / "ours.pdf") + " -");
    const auto theirs = testing::run("pdftotext -q " + testing::sh(dir / "pages.pdf") + " -");
    ASSERT_EQ(theirs.status, 0) << theirs.output;
    const std::vector<std::string> a = page_starts(ours.output), b = page_starts(theirs.output);
    EXPECT_GT(b.size(), 100u);
    std::cout << "pages: ours " << a.size() << ", LibreOffice " << b.size() << "\n";
    EXPECT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        EXPECT_EQ(a[i], b[i]) << "page " << i + 1;
    }
}

}  // namespace
}  // namespace ondrel::render
