// The reconstruction pipeline over whole pages, the assembly of the imported document, and the
// import entry on a small file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "docs/pdf/importacao.hpp"
#include "docs/tests/pdf_reconstrucao_support.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::fragment;

PdfPageContent page_of(std::vector<TextFragment> runs, std::vector<RuleSegment> rules = {}) {
    PdfPageContent page;
    page.runs = std::move(runs);
    page.rules = std::move(rules);
    page.page_size = {612, 792};
    return page;
}

std::vector<ImportedBlock> reconstructed(const std::vector<PdfPageContent>& pages) {
    auto blocks = reconstruct_document(pages, testing::far_deadline());
    EXPECT_TRUE(blocks.has_value());
    return blocks ? std::move(*blocks) : std::vector<ImportedBlock>{};
}

TEST(PdfReconstruction, WholePages) {
    EXPECT_TRUE(reconstructed({}).empty());

    // Images only: one block each, sized from its box.
    PdfPageContent images = page_of({});
    images.images.push_back({nullptr, 72, 272, 100, 150});
    images.images.push_back({nullptr, 72, 172, 300, 400});
    const auto image_blocks = reconstructed({images});
    ASSERT_EQ(image_blocks.size(), 2u);
    const auto& second = std::get<ImageBlock>(image_blocks[1].value);
    EXPECT_EQ(second.image_index, 1u);
    EXPECT_EQ(second.width, 100);
    EXPECT_EQ(second.height, 100);

    // A ruled table of 2 × 2 cells with a paragraph above it; a fragment centred on the frame's
    // outer edge stays outside the table, and the page number leaves even on a one-page document.
    std::vector<RuleSegment> rules;
    for (const float y : {200.0f, 220.0f, 240.0f}) rules.push_back({100, y, 300, y});
    for (const float x : {100.0f, 200.0f, 300.0f}) rules.push_back({x, 200, x, 240});
    const auto blocks = reconstructed({page_of(
        {fragment("Antes da tabela", 72, 300, 150), fragment("a", 110, 120, 215), fragment("b", 210, 220, 215),
         fragment("c", 110, 120, 235), fragment("d", 210, 220, 235), fragment("borda", 280, 320, 235),
         fragment("7", 300, 306, 780)},
        rules)});
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(std::get<ImportedBlock::Paragraph>(blocks[0].value).runs.at(0).text, "Antes da tabela");
    const auto& table = std::get<ImportedBlock::Table>(blocks[1].value);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[1][1].at(0).text, "d");
    EXPECT_EQ(std::get<ImportedBlock::Paragraph>(blocks[2].value).runs.at(0).text, "borda");
}

TEST(PdfReconstruction, PastTheDeadlineFails) {
    const std::vector<PdfPageContent> pages{page_of({fragment("texto", 72, 300, 100)})};
    const auto blocks = reconstruct_document(pages, Clock::now() - std::chrono::seconds(1));
    ASSERT_FALSE(blocks.has_value());
    EXPECT_EQ(blocks.error().kind(), PdfError::Kind::TempoEsgotado);
}

TEST(PdfImportedDocument, RunsOfTheDocument) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float size;
        bool omit;
        std::optional<std::uint16_t> half_points;
    };
    const Case cases[] = {{24, false, 48}, {24, true, std::nullopt}, {0.3f, false, 2}, {2000, false, 3276},
                          {10.75f, false, 22}, {nan, false, std::nullopt}};
    for (const Case& c : cases) {
        const ParagraphRun run{.text = "t", .font_name = "Arial", .color = "FF0000", .size = c.size, .bold = true};
        const auto runs = to_document_runs(std::span(&run, 1), c.omit);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].size, c.half_points) << c.size;
        EXPECT_EQ(runs[0].font_family, "Arial");
        EXPECT_EQ(runs[0].color, "FF0000");
        EXPECT_TRUE(runs[0].bold);
        EXPECT_FALSE(runs[0].italic);
    }
    const ParagraphRun unnamed{.text = "t", .size = 10};
    EXPECT_FALSE(to_document_runs(std::span(&unnamed, 1), false).at(0).font_family.has_value());
}

TEST(PdfImportedDocument, ImageExtents) {
    struct Case {
        float width, height;
        std::uint32_t width_emu, height_emu;
    };
    const Case cases[] = {
        {936, 300, 5'943'600, 1'905'000},  // scaled to 468 points, the proportions kept
        {100, 50, 1'270'000, 635'000},
        {0.5f, 0.5f, 12'700, 12'700},
        {468, 10, 5'943'600, 127'000},
        {1e9f, 1e-3f, 5'943'600, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imported_image_extent(c.width, c.height), std::pair(c.width_emu, c.height_emu)) << c.width;
    }
}

ImportedBlock item(std::uint8_t level, bool ordered) {
    return {ImportedBlock::ListItem{level, ordered, {{.text = "item", .size = 11}}}};
}

std::vector<std::string> block_shapes(const Document& document) {
    std::vector<std::string> out;
    for (const Block& block : document.blocks) {
        std::string s(block_tag(block));
        if (const auto* list = std::get_if<List>(&block.value)) {
            s += list->kind == ListKind::Numbered ? ":numbered" : ":bullet";
            s += "/" + std::to_string(list->items.size());
        }
        out.push_back(s);
    }
    return out;
}

TEST(PdfImportedDocument, BlocksOfTheDocument) {
    const ImportedBlock paragraph{ImportedBlock::Paragraph{{{.text = "texto", .size = 11}}}};
    const ImportedBlock image{ImageBlock{0, 0, 100, 50}};
    const ImportedBlock missing_image{ImageBlock{0, 5, 100, 50}};
    struct Case {
        std::string name;
        std::vector<ImportedBlock> blocks;
        std::vector<std::string> shapes;
    };
    const Case cases[] = {
        {"nothing gives one empty paragraph", {}, {"paragraph"}},
        {"bullet, bullet, numbered", {item(0, false), item(0, false), item(0, true)}, {"list:bullet/2", "list:numbered/1"}},
        {"a nested item of the other kind stays in the list", {item(0, false), item(1, true)}, {"list:bullet/2"}},
        {"a list item after a paragraph opens a list", {item(0, false), paragraph, item(0, false)},
         {"list:bullet/1", "paragraph", "list:bullet/1"}},
        {"an image that registers", {paragraph, image}, {"paragraph", "image"}},
        {"an image that does not register is left out", {image, paragraph}, {"paragraph"}},
        {"an image beyond the page's images is left out", {missing_image, paragraph}, {"paragraph"}},
    };
    std::vector<PdfPageContent> pages(1);
    pages[0].images.push_back({nullptr, 0, 100, 0, 50});
    int registered = 0;
    for (const Case& c : cases) {
        const bool refuse = c.name == "an image that does not register is left out";
        const ImageRegistrar registrar = [&](const PageImage&) -> std::optional<RegisteredImage> {
            ++registered;
            if (refuse) return std::nullopt;
            return RegisteredImage{"docx_insert_0123abcd", "image/png"};
        };
        EXPECT_EQ(block_shapes(assemble_imported_document(c.blocks, pages, registrar)), c.shapes) << c.name;
    }
    EXPECT_EQ(registered, 2);
}

TEST(PdfImportedDocument, HeadingsTablesAndImagesInTheModel) {
    std::vector<PdfPageContent> pages(1);
    pages[0].images.push_back({nullptr, 0, 936, 0, 300});
    const std::vector<ImportedBlock> blocks{
        {ImportedBlock::Heading{2, {{.text = "Título", .size = 24, .bold = true}}}},
        {ImportedBlock::Table{{{{{.text = "a", .size = 10}}, {}}}}},
        {ImageBlock{0, 0, 936, 300}},
    };
    const Document document = assemble_imported_document(
        blocks, pages, [](const PageImage&) { return std::optional(RegisteredImage{"docx_insert_0123abcd", "image/png"}); });
    ASSERT_EQ(document.blocks.size(), 3u);
    const auto& heading = std::get<Heading>(document.blocks[0].value);
    EXPECT_EQ(heading.level, 2);
    EXPECT_FALSE(heading.runs.at(0).size.has_value());
    EXPECT_FALSE(heading.style_id.has_value());
    const auto& table = std::get<Table>(document.blocks[1].value);
    ASSERT_EQ(table.rows.at(0).cells.size(), 2u);
    for (const TableCell& cell : table.rows[0].cells) {
        ASSERT_EQ(cell.blocks.size(), 1u);  // one paragraph per cell, an empty one included
        EXPECT_TRUE(std::holds_alternative<Paragraph>(cell.blocks[0].value));
    }
    EXPECT_EQ(std::get<Paragraph>(table.rows[0].cells[0].blocks[0].value).runs.at(0).size, 20);
    const auto& image = std::get<Image>(document.blocks[2].value);
    EXPECT_EQ(image.image_id, "docx_insert_0123abcd");
    EXPECT_EQ(image.mime_type, "image/png");
    EXPECT_EQ(image.width_emu, 5'943'600u);
    EXPECT_TRUE(document.sections.empty());
    EXPECT_TRUE(document.headers.empty());
    // The heading's built-in style is defined, so the saved file shows it as a heading.
    const auto defined = [&](std::string_view id) {
        return std::any_of(document.styles.begin(), document.styles.end(),
                           [&](const StyleDefinition& s) { return s.style_id == id; });
    };
    EXPECT_TRUE(defined("Heading2"));
    EXPECT_TRUE(defined("Normal"));
    EXPECT_TRUE(document.styles_preamble.has_value());
}

TEST(PdfImportEntry, OnePageFile) {
    const std::string bytes = testing::one_page_pdf(
        "BT /F1 12 Tf 72 700 Td (Um texto de uma linha so) Tj ET", "<< /Font << /F1 5 0 R >> >>",
        {{5, testing::half_em_font()}});
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const auto result =
        import_pdf(bytes, std::nullopt, "/tmp/um.pdf", [&](std::size_t done, std::size_t total) { calls.push_back({done, total}); });
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->page_count, 1u);
    EXPECT_TRUE(result->warnings.empty());
    EXPECT_EQ(calls, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}}));
    ASSERT_EQ(result->document.blocks.size(), 1u);
    EXPECT_EQ(std::get<Paragraph>(result->document.blocks[0].value).runs.at(0).text, "Um texto de uma linha so");

    const auto refused = import_pdf("nada disto", std::nullopt, "/tmp/x.pdf", {});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind(), PdfError::Kind::NaoEPdf);
}

}  // namespace
}  // namespace ondrel::docs::pdf
