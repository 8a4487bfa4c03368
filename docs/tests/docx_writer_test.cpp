#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/image/image_cache.hpp"
#include "docs/image/picture.hpp"
#include "docs/tests/picture_fixtures.hpp"
#include "docs/writer/body_writer.hpp"
#include "docs/writer/paragraph_writer.hpp"
#include "docs/writer/writer_state.hpp"

namespace ondrel::docs::writer {
namespace {

using docs::Paragraph;
using MRun = docs::Run;

Block para(std::vector<MRun> runs) { return Block{Paragraph{.runs = std::move(runs)}}; }
MRun text(std::string t) { return MRun{.text = std::move(t)}; }

Block table_of(std::vector<Block> cell_blocks) {
    docs::TableCell cell;
    cell.blocks = std::move(cell_blocks);
    return Block{docs::Table{.rows = {docs::TableRow{.cells = {cell}}}}};
}

std::string part_of(const Document& document, std::string_view name) {
    const auto parts = write_document(document).build();
    EXPECT_TRUE(parts.has_value()) << (parts ? "" : parts.error().message());
    if (!parts) return {};
    for (const auto& p : *parts) {
        if (p.name == name) return p.bytes;
    }
    return "<missing " + std::string(name) + ">";
}

std::string body_xml(const Document& document) { return part_of(document, "word/document.xml"); }

std::size_t count(std::string_view haystack, std::string_view needle) {
    std::size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// Substrings that must appear in this order.
void expect_in_order(std::string_view xml, const std::vector<std::string>& pieces, std::string_view what) {
    std::size_t from = 0;
    for (const auto& piece : pieces) {
        const auto at = xml.find(piece, from);
        ASSERT_NE(at, std::string_view::npos) << what << ": missing " << piece << "\nin " << xml;
        from = at + piece.size();
    }
}

struct BodyCase {
    std::string what;
    Document document;
    std::vector<std::string> expected;
};

TEST(DocxWriter, BlocksBecomeTheShapesTheStagesExpect) {
    Heading bookmarked{.level = 1,
                       .runs = {text("a"), MRun{.text = "b", .revision = Revision{RevisionType::Deletion, "Ana", {}}},
                                MRun{.text = "c", .href = "https://x.test/"}},
                       .bookmarks = {{docs::BookmarkStart{7, "_Toc1"}, 0}, {docs::BookmarkEnd{7}, 9}}};
    List numbered{.kind = ListKind::Numbered, .items = {ListItem{.runs = {text("um")}}}};
    const std::vector<BodyCase> cases = {
        {"markers number in document order, table cells included",
         Document{.blocks = {Block{RawXml{.content = "<x/>"}}, table_of({Block{RawXml{}}, Block{SectionBreak{}}}),
                             Block{SectionBreak{}}}},
         {"RawXmlMarker0", "<w:tbl>", "RawXmlMarker1", "</w:tbl>", "RawXmlMarker2"}},
        {"list instance from num_id, else by kind",
         Document{.blocks = {Block{List{.kind = ListKind::Numbered, .items = {ListItem{.level = 1}}, .num_id = 7}},
                             Block{List{.kind = ListKind::Bullet, .items = {ListItem{}}, .num_id = 0}},
                             Block{List{.kind = ListKind::Numbered, .items = {ListItem{}}}}}},
         {"<w:ilvl w:val=\"1\"/><w:numId w:val=\"7\"/>", "<w:numId w:val=\"1\"/>", "<w:numId w:val=\"2\"/>"}},
        {"a numbered list in a cell keeps its numbering", Document{.blocks = {table_of({Block{numbered}})}},
         {"<w:tc>", "<w:numId w:val=\"2\"/>", "um", "</w:tc>"}},
        {"a deletion in a bookmarked heading stays a deletion and its link stays a link",
         Document{.blocks = {Block{bookmarked}}},
         {"<w:pStyle w:val=\"Heading1\"/>", "<w:bookmarkStart w:id=\"7\" w:name=\"_Toc1\"/>", "a", "<w:del ",
          "w:author=\"Ana\"", "w:date=\"1970-01-01T00:00:00Z\"", "<w:delText xml:space=\"preserve\">b</w:delText>",
          "<w:hyperlink r:id=\"rIdHyperlink1\"", "c", "</w:hyperlink>", "<w:bookmarkEnd w:id=\"7\"/>"}},
        {"an empty link target is still an external link",
         Document{.blocks = {para({MRun{.text = "vazio", .href = ""}})}}, {"<w:hyperlink r:id=\"rIdHyperlink1\"", ">vazio<"}},
        {"page break block", Document{.blocks = {Block{PageBreak{}}}}, {"<w:br w:type=\"page\"/>"}},
        {"heading styles from the level, limited to 1..6",
         Document{.blocks = {Block{Heading{.level = 0}}, Block{Heading{.level = 9}}, Block{Heading{.style_id = "Titulo"}}}},
         {"<w:pStyle w:val=\"Heading1\"/>", "<w:pStyle w:val=\"Heading6\"/>", "<w:pStyle w:val=\"Titulo\"/>"}},
        {"a list item's empty property extras still get their marker",
         Document{.blocks = {Block{List{.items = {ListItem{.runs = {text("i")}, .ppr_extras_xml = ""}}}}}},
         {"<w:numId w:val=\"1\"/>", "__PSHD:", ">i<"}},
        {"link, revision, link: three groups with their own numbers",
         Document{.blocks = {para({MRun{.text = "1", .href = "https://a/"},
                                   MRun{.text = "2", .href = "https://a/",
                                       .revision = Revision{RevisionType::Insertion, "B", "2024-01-01T00:00:00Z"}},
                                   MRun{.text = "3", .href = "https://a/"}, MRun{.text = "4", .href = "##alvo"}})}},
         {"r:id=\"rIdHyperlink1\"", ">1<", "<w:ins ", "w:date=\"2024-01-01T00:00:00Z\"", ">2<",
          "r:id=\"rIdHyperlink2\"", ">3<", "w:anchor=\"alvo\"", ">4<"}},
    };
    for (const auto& c : cases) expect_in_order(body_xml(c.document), c.expected, c.what);
}

TEST(DocxWriter, CustomNumberingDefinitions) {
    Document document;
    const List custom{.kind = ListKind::Numbered, .items = {ListItem{}}, .num_id = 1005};
    document.blocks = {Block{custom}, Block{custom}, table_of({Block{custom}}),
                       Block{List{.items = {ListItem{}}, .num_id = 1006}}, Block{List{.items = {ListItem{}}, .num_id = 999}}};
    document.numbering[1005] = {NumberingLevel{.level = 0, .format = "upperRoman", .text = "%1)", .start = 3,
                                               .indent = Indent{.left = 700, .first_line = 100, .hanging = 300},
                                               .suffix = "Space"}};
    document.numbering[1006] = {};
    const auto custom_ids = custom_list_numberings(document);
    ASSERT_EQ(custom_ids.size(), 1u);
    EXPECT_EQ(custom_ids[0].first, 1005u);
    const std::string numbering = part_of(document, "word/numbering.xml");
    EXPECT_EQ(count(numbering, "<w:abstractNum "), 3u);
    expect_in_order(numbering,
                    {"w:abstractNumId=\"1005\"", "<w:start w:val=\"3\"/>", "<w:numFmt w:val=\"upperRoman\"/>",
                     "<w:lvlText w:val=\"%1)\"/>", "w:hanging=\"300\""},
                    "custom definition");
    EXPECT_EQ(numbering.find("w:firstLine=\"100\""), std::string::npos);
    EXPECT_EQ(numbering.find("<w:suff w:val=\"space\"/>"), std::string::npos);  // "Space" is not "space"
}

struct ParagraphCase {
    std::string what;
    Paragraph paragraph;
    std::vector<std::string> expected;
    std::vector<std::string> absent;
};

TEST(DocxWriter, ParagraphProperties) {
    const std::vector<ParagraphCase> cases = {
        {"Normal in any case writes no style", Paragraph{.style_id = "NORMAL"}, {}, {"w:pStyle"}},
        {"alignment", Paragraph{.alignment = ParagraphAlignment::Justify}, {"<w:jc w:val=\"both\"/>"}, {}},
        {"caption, drop cap, properties, tab stops, then the runs",
         Paragraph{.runs = {text("corpo")},
                   .caption_label = "Figura",
                   .drop_cap = DropCapConfig{7},
                   .indent = Indent{.left = 10, .first_line = 5, .hanging = 20},
                   .tab_stops = {TabStop{.position_twips = 720}}},
         {">Figura <", "{{__FIELD:0__}}", "__DROPCAP:4__", "__PSHD:0__", "__TABSTOP:0__", ">corpo<"},
         {}},
        {"drop cap of one line is written with two", Paragraph{.drop_cap = DropCapConfig{1}}, {"__DROPCAP:2__"}, {}},
        {"spacing through the builder", Paragraph{.line_spacing_twips = 360, .space_before_twips = 0},
         {"<w:spacing w:before=\"0\" w:line=\"360\" w:lineRule=\"auto\"/>"}, {"__PSHD"}},
        {"spacing in the extras stays in the extras",
         Paragraph{.space_after_twips = 120, .ppr_extras_xml = "<w:spacing w:after=\"200\"/>"}, {"__PSHD:0__"},
         {"<w:spacing"}},
    };
    for (const auto& c : cases) {
        (void)take_marker_tables();
        const std::string xml = body_xml(Document{.blocks = {Block{c.paragraph}}});
        expect_in_order(xml, c.expected, c.what);
        for (const auto& a : c.absent) EXPECT_EQ(xml.find(a), std::string::npos) << c.what << ": " << a;
    }
    (void)take_marker_tables();
    (void)body_xml(Document{.blocks = {Block{Paragraph{.indent = Indent{.left = 10, .first_line = 5, .hanging = 20}}}}});
    const auto tables = take_marker_tables();
    ASSERT_EQ(tables.paragraph_properties.size(), 1u);
    EXPECT_EQ(tables.paragraph_properties[0].extras_xml, "<w:ind w:left=\"10\" w:hanging=\"20\"/>");
}

TEST(DocxWriter, SpacingMerge) {
    const std::string old = "<w:pPr/><w:spacing w:before=\"0\" w:after=\"200\" w:line=\"276\" w:lineRule=\"auto\"/><w:x/>";
    const std::vector<std::tuple<std::optional<std::uint32_t>, std::optional<std::uint32_t>, std::optional<std::uint32_t>,
                                 std::string>>
        cases = {
            {0, 120, std::nullopt,
             "<w:pPr/><w:spacing w:before=\"0\" w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/><w:x/>"},
            {0, 120, 360, "<w:pPr/><w:spacing w:before=\"0\" w:after=\"120\" w:line=\"360\" w:lineRule=\"auto\"/><w:x/>"},
            {0, 200, 276, old},
            {std::nullopt, std::nullopt, std::nullopt, old},
        };
    for (const auto& [before, after, line, want] : cases) EXPECT_EQ(merge_spacing(old, before, after, line), want);
    EXPECT_EQ(merge_spacing("<w:spacing w:line=\"+276\" w:after='1'/>", 5, 9, 276),
              "<w:spacing w:line=\"+276\" w:before=\"5\" w:after=\"9\"/>");
    EXPECT_EQ(merge_spacing("<w:spacing w:after=\"1\"", 5, 9, 276), "<w:spacing w:after=\"1\"");  // no ">"
    EXPECT_EQ(xml_attribute_u32("<w:spacing w:line=\"4294967296\"/>", "w:line"), std::nullopt);
}

TEST(DocxWriter, RunWriting) {
    MRun broken{.text = "x", .bold = true, .page_break = true};
    const wml::Run page = write_run(broken, false);
    ASSERT_EQ(page.children.size(), 2u);
    EXPECT_EQ(std::get<wml::Break>(page.children[0]).type, wml::BreakType::Page);
    EXPECT_EQ(std::get<wml::Text>(page.children[1]).text, "x");
    EXPECT_FALSE(page.properties.bold.has_value());

    const wml::Run column_only = write_run(MRun{.text = "y", .column_break = true}, false);
    ASSERT_EQ(column_only.children.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<wml::Text>(column_only.children[0]));

    const wml::Run tabs = write_run(text("\ta\t\tb"), true);
    const std::vector<wml::RunChild> want = {wml::Tab{}, wml::DeletedText{"a"}, wml::Tab{}, wml::Tab{},
                                             wml::DeletedText{"b"}};
    EXPECT_EQ(tabs.children, want);

    (void)take_marker_tables();
    const Image picture{.image_id = "docx_teste_figura_em_linha"};
    image_store_pin(picture.image_id, "bytes");
    const wml::Run inline_picture = write_run(MRun{.text = "\xEF\xBF\xBC", .inline_image = picture}, false);
    ASSERT_EQ(inline_picture.children.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<wml::Drawing>(inline_picture.children[0]));
    const wml::Run raw_drawing =
        write_run(MRun{.text = "\xEF\xBF\xBC", .inline_image = picture, .inline_drawing_xml = "<w:drawing/>"}, false);
    EXPECT_EQ(raw_drawing.children, (std::vector<wml::RunChild>{wml::Text{"__IDRW:0__"}}));
    EXPECT_EQ(take_marker_tables().inline_drawings, (std::vector<std::string>{"<w:drawing/>"}));
    (void)take_written_pictures();

    const wml::Run formatted = write_run(MRun{.text = "z", .italic = true, .underline = true, .size = 24,
                                             .font_family = "Arial", .vert_align = VertAlign::Superscript},
                                         false);
    EXPECT_EQ(formatted.properties.italic_cs, true);
    EXPECT_EQ(formatted.properties.underline, "single");
    EXPECT_EQ(formatted.properties.size_cs, 24);
    EXPECT_EQ(formatted.properties.font_h_ansi, "Arial");
    EXPECT_EQ(formatted.properties.vert_align, "superscript");
}

TEST(DocxWriter, TypedTextNeverFormsAMarker) {
    (void)take_marker_tables();
    const std::vector<std::string> typed = {"__TABSTOP:0__", "a{{__FIELD:0__}}b", "__PSHD:0__ e __RPRX:1__"};
    for (const auto& t : typed) {
        Paragraph p{.runs = {text(t)}, .tab_stops = {TabStop{.position_twips = 1}}};
        const std::string xml = body_xml(Document{.blocks = {Block{p}}});
        (void)take_marker_tables();
        for (const std::string_view opening : {"__TABSTOP:", "{{__FIELD:", "__PSHD:", "__RPRX:"}) {
            const std::size_t own = opening == "__TABSTOP:" ? 1 : 0;
            EXPECT_EQ(count(xml, opening), own) << t << " / " << opening;
        }
    }
    // The run's own shading marker followed by typed text that would extend it.
    const wml::Run run = write_run(MRun{.text = "RSHD:1__", .shading = Shading{.fill = "FF0000"}}, false);
    ASSERT_EQ(run.children.size(), 2u);
    EXPECT_EQ(std::get<wml::Text>(run.children[0]).text, "__RSHD:0__");
    (void)take_marker_tables();
}

TEST(DocxWriter, StateStartsAgainOnEverySave) {
    const Document document{.blocks = {Block{Paragraph{.runs = {MRun{.text = "l", .href = "https://x/"}},
                                                       .shading = Shading{.fill = "00FF00"}}}}};
    for (int save = 0; save < 2; ++save) {
        (void)take_marker_tables();
        expect_in_order(body_xml(document), {"__PSHD:0__", "rIdHyperlink1"}, "save");
    }
    Document with_footer{.blocks = {para({text("a")})}, .footers = {para({MRun{.text = "f", .href = ""}})}};
    EXPECT_EQ(count_external_hyperlinks(with_footer.blocks), 0u);
    EXPECT_EQ(count_external_hyperlinks(with_footer.footers), 1u);
    const std::vector<Block> revised = {table_of({para({MRun{.revision = Revision{}}, text("b")})})};
    EXPECT_EQ(count_revision_runs(revised), 1u);
}

TEST(DocxWriter, MarkerBlocksSkipSectionsInCells) {
    const std::vector<Block> blocks = {Block{RawXml{.content = "0"}}, table_of({Block{SectionBreak{}}, Block{RawXml{.content = "1"}}}),
                                       Block{TableOfContents{}}};
    std::vector<const Block*> out;
    collect_marker_blocks(blocks, false, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(std::get<RawXml>(out[1]->value).content, "1");
    EXPECT_TRUE(std::holds_alternative<TableOfContents>(out[2]->value));
}

TEST(DocxWriter, CellsHeadersAndFooters) {
    docs::TableCell cell;
    cell.grid_span = 1;
    cell.shading = "#FF0000";
    cell.borders = TableCellBorders{.bottom = BorderProperties{.style = BorderStyle::from_text("weird"), .width_eighths_pt = 200}};
    cell.blocks = {Block{PageBreak{}}, para({text("c")})};
    docs::TableCell plain;
    plain.shading = "##auto";
    plain.borders = TableCellBorders{.top = BorderProperties{.style = BorderStyleKind::Double}};
    Document document{.blocks = {Block{docs::Table{.rows = {docs::TableRow{.cells = {cell, plain}}}}}},
                      .headers = {Block{RawXml{}}, Block{PageBreak{}}, table_of({Block{RawXml{}}}),
                                  para({MRun{.text = "h", .href = "https://h.test/"}})},
                      .footers = {Block{List{.kind = ListKind::Numbered, .items = {ListItem{.runs = {text("f")}}}}},
                                  Block{SectionBreak{}}}};
    const std::string body = body_xml(document);
    expect_in_order(body, {"<w:tcBorders><w:bottom w:val=\"single\" w:sz=\"96\" w:space=\"0\" w:color=\"auto\"/></w:tcBorders>",
                           "w:fill=\"FF0000\"", ">c<", "<w:tc>", "<w:top w:val=\"double\" w:sz=\"2\""},
                    "cells");
    EXPECT_EQ(body.find("w:gridSpan"), std::string::npos);
    EXPECT_EQ(body.find("w:type=\"page\""), std::string::npos);
    EXPECT_EQ(count(body, "<w:shd "), 1u);
    const std::string header = part_of(document, "word/header1.xml");
    expect_in_order(header, {"RawXmlMarker0", "<w:br w:type=\"page\"/>", "<w:tbl>", "<w:p></w:p>", "</w:tbl>",
                             "<w:hyperlink r:id=\"rIdHyperlink1\""},
                    "header");
    EXPECT_NE(part_of(document, "word/_rels/header1.xml.rels").find("https://h.test/"), std::string::npos);
    const std::string footer = part_of(document, "word/footer1.xml");
    expect_in_order(footer, {"<w:numId w:val=\"2\"/>", ">f<", "<w:p></w:p>"}, "footer");
    EXPECT_EQ(footer.find("1. "), std::string::npos);
    EXPECT_EQ(body_xml(Document{.blocks = {para({text("x")})}}).find("headerReference"), std::string::npos);
}

std::string tiny_png(std::uint32_t width, std::uint32_t height) {
    // A valid PNG made by our own encoder path from a BMP of that size.
    return testing::png_picture(width, height);
}

TEST(Pictures, DecodeOrKeepTheBytes) {
    const std::string png = tiny_png(3, 2);
    ASSERT_EQ(sniff_image_extension(png), "png");
    const auto decoded = picture_from_image_bytes(png);
    EXPECT_TRUE(decoded.decoded);
    EXPECT_EQ(decoded.width_emu, 3 * kEmuPerPixel);
    EXPECT_EQ(decoded.height_emu, 2 * kEmuPerPixel);

    // A header that announces 70,000 pixels a side: kept as it is, one pixel, nothing allocated.
    std::string huge = png;
    huge[16] = 0;
    huge[17] = 1;
    huge[18] = 0x11;
    huge[19] = 0x70;
    const std::vector<std::string> kept = {"não é imagem", huge, "GIF89a", "BM"};
    for (const auto& bytes : kept) {
        const auto picture = picture_from_image_bytes(bytes);
        EXPECT_FALSE(picture.decoded);
        EXPECT_EQ(picture.bytes, bytes);
        EXPECT_EQ(picture.width_emu, kEmuPerPixel);
    }
    // The smallest GIF: one transparent pixel.
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00\x00\x00\x00"
                          "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                          43);
    const auto from_gif = picture_from_image_bytes(gif);
    EXPECT_TRUE(from_gif.decoded);
    EXPECT_EQ(sniff_image_extension(from_gif.bytes), "png");
}

TEST(Pictures, MediaKeys) {
    EXPECT_EQ(docx_media_key("é a.png", "x").substr(0, 13), "docx___a_png_");
    EXPECT_EQ(docx_media_key("insert", "x").size(), std::string("docx_insert_").size() + 8);
    EXPECT_EQ(sha256_hex_prefix(""), "e3b0c442");
}

TEST(Pictures, WrittenFromTheStoreOrAsPlaceholder) {
    image_cache_reset(1 << 20);
    const std::string photo = tiny_png(4, 4);
    image_store_pin("docx_insert_colado", photo);
    image_cache_insert("colado.docx", "docx_insert_colado", photo);
    for (int i = 0; i < 3; ++i) image_cache_insert("outro.docx", "grande" + std::to_string(i), std::string(600 << 10, 'x'));
    ASSERT_FALSE(image_cache_find_by_name("docx_insert_colado"));

    Image pasted{.image_id = "docx_insert_colado", .width_emu = 9525, .height_emu = 9525,
                 .wrap = ImageWrap::Square, .crop = ImageCrop{}, .ppr_extras_xml = "  "};
    Image missing{.source_path_in_zip = "word/media/perdida.png", .image_id = "sumiu"};
    Image front = pasted;
    front.wrap = ImageWrap::Front;
    front.alt = "Logotipo";
    const Document document{.blocks = {Block{pasted}, Block{missing}, Block{front}}};
    const auto parts = write_document(document).build();
    ASSERT_TRUE(parts.has_value()) << parts.error().message();
    const std::string xml = body_xml(document);
    expect_in_order(xml, {"<wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\"", "<wp:posOffset>0</wp:posOffset>",
                          "<wp:wrapSquare", "r:embed=\"rIdImage1\"", "<w:i/><w:iCs/>", "[imagem: word/media/perdida.png]",
                          "<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"", "r:embed=\"rIdImage2\""},
                    "pictures");
    EXPECT_EQ(xml.find("__PSHD"), std::string::npos);
    const auto records = take_image_records();
    EXPECT_TRUE(records.crops.empty());
    ASSERT_EQ(records.alt_texts.size(), 1u);
    EXPECT_EQ(records.alt_texts[0].alt, "Logotipo");
    image_cache_reset(100ull << 20);
}

}  // namespace
}  // namespace ondrel::docs::writer

#include "docs/writer/image_alt_texts.hpp"

namespace ondrel::docs::writer {
namespace {

TEST(DocxWriter, AltTextsGoIntoTheFirstDrawingOfTheirPicture) {
    const std::string xml = "<w:p><w:drawing><a:blip r:embed=\"rIdImage1\"/></w:drawing></w:p>"
                            "<w:p><w:drawing><a:blip r:embed=\"rIdImage1\"/></w:drawing></w:p>"
                            "<w:drawing>headerrIdImage2</w:drawing>";
    EXPECT_EQ(xml_embeds_image(xml, "rIdImage2"), xml.find("headerrIdImage2"));
    EXPECT_EQ(xml_embeds_image(xml, "rIdImage9"), std::nullopt);
    const auto rewrite = [](std::string_view, std::string_view alt, bool decorative) {
        return "<w:drawing>" + std::string(alt) + (decorative ? "+d" : "") + "</w:drawing>";
    };
    const std::vector<ImageAltTextEntry> records = {{"rIdImage1", "Gato", false}, {"rIdImage2", std::nullopt, true},
                                                    {"rIdImage7", "nada", false}};
    EXPECT_EQ(apply_image_alt_texts(xml, records, rewrite),
              "<w:p><w:drawing>Gato</w:drawing></w:p>"
              "<w:p><w:drawing><a:blip r:embed=\"rIdImage1\"/></w:drawing></w:p>"
              "<w:drawing>+d</w:drawing>");
}

}  // namespace
}  // namespace ondrel::docs::writer
