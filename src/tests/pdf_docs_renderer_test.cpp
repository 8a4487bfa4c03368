// The standard-font document renderer: page geometry, paragraph lines, headings, lists, tables,
// pictures and placeholders, header and footer lines with page fields, and its warnings.
#include <gtest/gtest.h>

#include "docs/image/image_cache.hpp"
#include "docs/page_field_kind.hpp"
#include "src/pdf_export/docs_renderer.hpp"
#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {
namespace {

using docs::Block;
docs::Run run(std::string text) {
    docs::Run r;
    r.text = std::move(text);
    return r;
}

template <class Edit>
docs::Run run(std::string text, Edit edit) {
    auto r = run(std::move(text));
    edit(r);
    return r;
}

docs::Block picture(std::string id, std::optional<std::string> alt = std::nullopt, std::uint32_t w = 0,
                    std::uint32_t h = 0) {
    docs::Image image;
    image.image_id = std::move(id);
    image.alt = std::move(alt);
    image.width_emu = w;
    image.height_emu = h;
    return docs::Block{std::move(image)};
}

docs::ListItem item_of(std::string text, std::uint8_t level = 0) {
    docs::ListItem item;
    item.runs = {run(std::move(text))};
    item.level = level;
    return item;
}

Block paragraph_of(std::vector<docs::Run> runs, std::optional<docs::ParagraphAlignment> alignment = std::nullopt) {
    docs::Paragraph p;
    p.runs = std::move(runs);
    p.alignment = alignment;
    return Block{std::move(p)};
}

Block text_block(std::string text) { return paragraph_of({run(std::move(text))}); }

Block table_of(std::vector<std::vector<std::string>> rows) {
    docs::Table table;
    for (auto& row : rows) {
        docs::TableRow r;
        for (auto& cell : row) {
            docs::TableCell c;
            c.blocks.push_back(text_block(std::move(cell)));
            r.cells.push_back(std::move(c));
        }
        table.rows.push_back(std::move(r));
    }
    return Block{std::move(table)};
}

docs::Block table_with_cell(docs::TableCell cell) {
    docs::TableRow row;
    row.cells = {std::move(cell)};
    docs::Table table;
    table.rows = {std::move(row)};
    return docs::Block{std::move(table)};
}

std::vector<TextOp> texts_of(const PdfPage& page) {
    std::vector<TextOp> out;
    for (const auto& op : page.ops) {
        if (const auto* t = std::get_if<TextOp>(&op)) out.push_back(*t);
    }
    return out;
}

std::vector<std::string> codes_of(const WarningList& warnings) {
    std::vector<std::string> out;
    for (const auto& w : warnings) out.push_back(w.code);
    return out;
}

TEST(PdfDocsGeometry, SectionsGiveClampedPages) {
    const auto with = [](std::int32_t w, std::int32_t h, std::int32_t margin, std::int32_t header,
                         docs::PageOrientation orientation = docs::PageOrientation::Portrait) {
        docs::SectionProperties p;
        p.page_size = {w, h};
        p.margins = {margin, margin, margin, margin, header, header, 0};
        p.orientation = orientation;
        return p;
    };
    const struct {
        std::optional<docs::SectionProperties> properties;
        PageGeometry expected;
    } cases[] = {
        {std::nullopt, {595, 842, 50, 50, 50, 50, 812, 22}},
        {with(12240, 15840, 1440, 0), {612, 792, 72, 72, 72, 72, 756, 28}},
        {with(11906, 16838, 1440, 720, docs::PageOrientation::Landscape), {841.9, 595.3, 72, 72, 72, 72, 559.3, 28}},
        {with(16838, 11906, 1440, 720, docs::PageOrientation::Landscape), {841.9, 595.3, 72, 72, 72, 72, 559.3, 28}},
        {with(100, 100, 1440, 720), {595, 842, 72, 72, 72, 72, 806, 28}},
        {with(11906, 16838, 0, 100), {595.3, 841.9, 12, 12, 20, 20, 827.9, 6}},
        {with(11906, 16838, 20000, 720), {595.3, 841.9, 595.3 / 3, 595.3 / 3, 841.9 / 3, 841.9 / 3, 805.9, 28}},
    };
    for (const auto& c : cases) {
        const auto g = page_geometry_for_section(c.properties ? &*c.properties : nullptr);
        const double got[] = {g.width, g.height, g.margin_left, g.margin_right, g.margin_top, g.margin_bottom, g.header_y, g.footer_y};
        const auto& e = c.expected;
        const double want[] = {e.width, e.height, e.margin_left, e.margin_right, e.margin_top, e.margin_bottom, e.header_y, e.footer_y};
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "field " << i << " of " << e.width;
    }
}

TEST(PdfDocsRenderer, ParagraphsMoveTheCursorByTheirLines) {
    docs::Document doc;
    DocsRenderer empty = render_docs_pages(doc);
    ASSERT_EQ(empty.pages.size(), 1u);
    EXPECT_TRUE(empty.pages[0].ops.empty());
    EXPECT_DOUBLE_EQ(empty.cursor, 792);

    doc.blocks = {paragraph_of({}), paragraph_of({run("   ")})};
    EXPECT_NEAR(render_docs_pages(doc).cursor, 792 - 2 * 17.3, 1e-9);

    doc.blocks = {text_block("Olá")};
    const auto one = render_docs_pages(doc);
    const auto texts = texts_of(one.pages[0]);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].y, 781);
    EXPECT_DOUBLE_EQ(texts[0].x, 50);
    EXPECT_NEAR(one.cursor, 774.7, 1e-9);
    EXPECT_TRUE(one.warnings.empty());
}

TEST(PdfDocsRenderer, RunsBecomeChunksOfLikeFormat) {
    docs::Document doc;
    doc.blocks = {
        paragraph_of({run("Forte ", [](auto& r) { r.bold = true; }), run("fraco")}),
        paragraph_of({run("meia"), run("palavra")}),
        paragraph_of({run("a", [](auto& r) { r.size = 0; }), run("b", [](auto& r) { r.size = 400; r.color = "FF0000"; })}),
        paragraph_of({run("x", [](auto& r) { r.italic = true; r.color = "zz"; })}),
    };
    const auto r = render_docs_pages(doc);
    const auto t = texts_of(r.pages[0]);
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0].text, "Forte");
    EXPECT_EQ(t[0].font, StandardFont::HelveticaBold);
    EXPECT_EQ(t[1].text, " fraco");
    EXPECT_EQ(t[1].font, StandardFont::Helvetica);
    EXPECT_DOUBLE_EQ(t[1].x, 50 + text_width("Forte", 11, true));
    // Two runs that meet without a space are two words.
    EXPECT_EQ(t[2].text, "meia palavra");
    EXPECT_DOUBLE_EQ(t[3].size, 4);
    EXPECT_EQ(t[4].text, " b");
    EXPECT_DOUBLE_EQ(t[4].size, 144);
    EXPECT_EQ(t[4].color, (PdfColor{1, 0, 0}));
    // The 144-point run sets the line's height: both chunks sit on its baseline.
    EXPECT_DOUBLE_EQ(t[3].y, t[4].y);
    EXPECT_DOUBLE_EQ(t[5].y, t[3].y - 144 * 0.3 - 3 - 11);
    EXPECT_EQ(t[5].font, StandardFont::HelveticaOblique);
    EXPECT_EQ(t[5].color, PdfColor{});
}

TEST(PdfDocsRenderer, AlignsLinesInTheTextArea) {
    // "WWW" is about 28 points at 11: right alignment puts its end on the right margin.
    const struct {
        docs::ParagraphAlignment alignment;
        double x;
    } cases[] = {
        {docs::ParagraphAlignment::Right, 545 - text_width("WWW", 11, false)},
        {docs::ParagraphAlignment::Center, 50 + (495 - text_width("WWW", 11, false)) / 2},
        {docs::ParagraphAlignment::Justify, 50},
        {docs::ParagraphAlignment::Left, 50},
    };
    for (const auto& c : cases) {
        docs::Document doc;
        doc.blocks = {paragraph_of({run("WWW")}, c.alignment)};
        EXPECT_DOUBLE_EQ(texts_of(render_docs_pages(doc).pages[0])[0].x, c.x);
    }
}

TEST(PdfDocsRenderer, HeadingsAndListsUseTheirSizesAndPrefixes) {
    docs::Document doc;
    for (std::uint8_t level = 1; level <= 5; ++level) {
        docs::Heading heading;
        heading.level = level;
        heading.runs = {run("T")};
        doc.blocks.push_back(Block{heading});
    }
    docs::List numbered;
    numbered.kind = docs::ListKind::Numbered;
    for (int i = 0; i < 3; ++i) numbered.items.push_back(item_of("item"));
    docs::List bullets;
    bullets.items.push_back(item_of("a"));
    bullets.items.push_back(item_of("b", 1));
    doc.blocks.push_back(Block{numbered});
    doc.blocks.push_back(Block{numbered});
    doc.blocks.push_back(Block{bullets});
    const auto t = texts_of(render_docs_pages(doc).pages[0]);
    ASSERT_EQ(t.size(), 13u);
    const double sizes[] = {17, 15, 13.5, 12.5, 12};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(t[i].size, sizes[i]);
        EXPECT_EQ(t[i].font, StandardFont::HelveticaBold);
    }
    const char* numbered_texts[] = {"1. item", "2. item", "3. item", "1. item", "2. item", "3. item"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t[5 + i].text, numbered_texts[i]);
        EXPECT_DOUBLE_EQ(t[5 + i].x, 56);
    }
    EXPECT_EQ(t[11].text, "\u2022 a");
    EXPECT_DOUBLE_EQ(t[11].x, 56);
    EXPECT_DOUBLE_EQ(t[12].x, 70);
}

TEST(PdfDocsRenderer, LinesPastTheBottomStartANewPage) {
    docs::Document doc;
    std::string long_text;
    for (int i = 0; i < 1200; ++i) long_text += "palavra ";
    doc.blocks = {text_block(long_text), Block{docs::PageBreak{}}, text_block("fim")};
    const auto r = render_docs_pages(doc);
    ASSERT_GE(r.pages.size(), 3u);
    for (const auto& page : r.pages) {
        for (const auto& t : texts_of(page)) EXPECT_GE(t.y, 50 - 1e-9);
    }
    EXPECT_EQ(texts_of(r.pages.back()).front().text, "fim");
}

TEST(PdfDocsRenderer, NarrowBoxCutsWordsAndWarnsOnlyForSingleCharacters) {
    docs::Document doc;
    docs::List deep;
    // Level 34 gives an indent of 482: 13 points remain, so the available width is 20.
    deep.items.push_back(item_of("abcdef", 34));
    doc.blocks = {Block{deep}};
    const auto r = render_docs_pages(doc);
    const auto t = texts_of(r.pages[0]);
    ASSERT_GE(t.size(), 3u);
    for (const auto& op : t) EXPECT_LE(text_width(op.text, 11, false), 20 + 1e-9) << op.text;
    EXPECT_TRUE(r.warnings.empty());

    deep.items[0].runs = {run("W", [](auto& r) { r.size = 288; })};
    doc.blocks = {Block{deep}};
    EXPECT_EQ(codes_of(render_docs_pages(doc).warnings), std::vector<std::string>{"texto_nao_cabe_na_caixa_pdf"});
}

TEST(PdfDocsRenderer, TablesShareTheWidthByText) {
    docs::Document doc;
    doc.blocks = {table_of({{"ab", std::string(20, 'x')}, {"ok"}})};
    docs::Table& table = std::get<docs::Table>(doc.blocks[0].value);
    table.rows[0].cells[0].shading = "FFFF00";
    table.rows[0].cells[1].shading = "auto";
    const auto r = render_docs_pages(doc);
    std::vector<StrokeRectOp> borders;
    std::vector<FillRectOp> fills;
    for (const auto& op : r.pages[0].ops) {
        if (const auto* s = std::get_if<StrokeRectOp>(&op)) borders.push_back(*s);
        if (const auto* f = std::get_if<FillRectOp>(&op)) fills.push_back(*f);
    }
    ASSERT_EQ(borders.size(), 4u);  // the short row is drawn with an empty second box
    EXPECT_NEAR(borders[0].width, 64.57, 0.005);
    EXPECT_NEAR(borders[1].width, 430.43, 0.005);
    EXPECT_DOUBLE_EQ(borders[0].height, 17);
    EXPECT_DOUBLE_EQ(borders[3].x, borders[1].x);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, (PdfColor{1, 1, 0}));
    const auto t = texts_of(r.pages[0]);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_DOUBLE_EQ(t[0].x, 53);
    EXPECT_DOUBLE_EQ(t[0].y, 792 - 11.1);
    EXPECT_DOUBLE_EQ(t[0].size, 9);
    EXPECT_NEAR(r.cursor, 792 - 17 - 17 - 5, 1e-9);
}

TEST(PdfDocsRenderer, ARowTallerThanThePageIsCutWithAWarning) {
    docs::Document doc;
    docs::TableCell cell;
    for (int i = 0; i < 100; ++i) cell.blocks.push_back(text_block("linha " + std::to_string(i)));
    doc.blocks = {text_block("antes"), table_with_cell(cell)};
    const auto r = render_docs_pages(doc);
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(texts_of(r.pages[1]).size(), 67u);
    EXPECT_EQ(codes_of(r.warnings), std::vector<std::string>{"linha_de_tabela_descartada_pdf"});
}

TEST(PdfDocsRenderer, PicturesArePlacedOrReplacedByTheirCaption) {
    // The smallest JPEG header the frame reader accepts: a baseline frame of 40 x 20, 3 components.
    const std::string jpeg("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x14\x00\x28\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
                           "\xFF\xD9",
                           23);
    docs::image_cache_insert("pdf-renderer-test", "pdf_test_photo.jpg", jpeg);
    docs::image_cache_insert("pdf-renderer-test", "pdf_test_drawing.gif", "GIF89a");
    docs::Document doc;
    doc.blocks = {
        picture("pdf_test_absent.png", "Mapa do centro"),
        picture("pdf_test_absent.png", "   "),
        picture("pdf_test_drawing.gif"),
        picture("pdf_test_photo.jpg", std::nullopt, 750 * 12700, 375 * 12700),
        picture("pdf_test_photo.jpg"),
    };
    const auto r = render_docs_pages(doc);
    const auto t = texts_of(r.pages[0]);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].text, "[imagem: Mapa do centro]");
    EXPECT_EQ(t[1].text, "[imagem]");
    EXPECT_EQ(t[2].text, "[imagem]");
    EXPECT_EQ(codes_of(r.warnings),
              (std::vector<std::string>{"imagem_nao_renderizada_pdf", "imagem_formato_nao_suportado_pdf"}));
    EXPECT_EQ(r.warnings[1].message.substr(0, 23), "Uma ou mais imagens est");
    std::vector<ImageOp> images;
    for (const auto& op : r.pages[0].ops) {
        if (const auto* i = std::get_if<ImageOp>(&op)) images.push_back(*i);
    }
    ASSERT_EQ(images.size(), 2u);
    EXPECT_DOUBLE_EQ(images[0].width, 495);
    EXPECT_DOUBLE_EQ(images[0].height, 247.5);
    EXPECT_DOUBLE_EQ(images[1].width, 30);  // no size of its own: 0.75 point per pixel
    EXPECT_DOUBLE_EQ(images[1].height, 15);
    EXPECT_EQ(r.images.size(), 2u);
    EXPECT_EQ(r.images[0].data, jpeg);
}

TEST(PdfDocsRenderer, FooterPageFieldsAreFilledPerPage) {
    docs::Document doc;
    doc.footers = {paragraph_of({}), paragraph_of({run("Página "), run("9", [](auto& r) { r.field_instr = " page \\* MERGEFORMAT"; }),
                                                   run(" de "), run("9", [](auto& r) { r.field_instr = "NUMPAGES"; })})};
    doc.headers = {picture("pdf_test_missing_logo.png"), text_block("Relatório")};
    doc.blocks = {text_block("um"), Block{docs::PageBreak{}}, text_block("dois"), Block{docs::PageBreak{}}};
    const auto r = render_docs_pages(doc);
    ASSERT_EQ(r.pages.size(), 3u);
    for (std::size_t p = 0; p < 3; ++p) {
        const auto t = texts_of(r.pages[p]);
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t[0].text, "Relatório");
        EXPECT_DOUBLE_EQ(t[0].y, 812);
        EXPECT_EQ(t[1].text, "Página " + std::to_string(p + 1) + " de 3");
        EXPECT_DOUBLE_EQ(t[1].y, 22);
        EXPECT_EQ(t[1].color, (PdfColor{0.35, 0.35, 0.35}));
    }
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].message.substr(0, 22), "O logo/timbrado do cab");
}

TEST(PdfDocsPageFields, KindComesFromTheFirstWord) {
    using docs::PageFieldKind;
    const std::pair<std::optional<std::string_view>, PageFieldKind> cases[] = {
        {" page \\* MERGEFORMAT", PageFieldKind::Page}, {"NUMPAGES", PageFieldKind::NumPages},
        {"\tSectionPages", PageFieldKind::SectionPages}, {"PAGEREF _Toc1", PageFieldKind::Other},
        {"   ", PageFieldKind::Other}, {std::nullopt, PageFieldKind::Other},
    };
    for (const auto& [instruction, kind] : cases) EXPECT_EQ(docs::page_field_kind(instruction), kind);
    EXPECT_EQ(substitute_page_fields("{PAGE}/{PAGE} de {NUMPAGES}", 12), "12/12 de " + std::string(kPageCountMarker));
    EXPECT_EQ(substitute_page_fields("sem campos", 3), "sem campos");
}

TEST(PdfDocsRenderer, EachLossIsReportedOnce) {
    docs::Document doc;
    doc.blocks = {Block{docs::RawXml{}}, Block{docs::RawXml{}}, text_block("Ελλάδα"), text_block("Ωμέγα")};
    doc.headers = {text_block(std::string(120, 'a'))};
    const auto r = render_docs_pages(doc);
    EXPECT_EQ(codes_of(r.warnings), (std::vector<std::string>{"cabecalho_rodape_nao_medido_pdf", "elemento_nao_renderizado_pdf",
                                                              "caractere_fora_do_winansi_pdf"}));
    doc.headers = {text_block(std::string(110, 'a'))};
    doc.blocks.clear();
    EXPECT_TRUE(render_docs_pages(doc).warnings.empty());
}

}  // namespace
}  // namespace ondrel::app::pdf_export
