#pragma once
// Documents built in code for the save tests: one holding every kind of body block, with a
// section break between a portrait and a landscape section and a footnote.
#include <string>
#include <vector>

#include "docs/image/image_cache.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::testing {

inline Block text_paragraph(std::string text) { return Block{Paragraph{.runs = {Run{.text = std::move(text)}}}}; }

// The picture's bytes are pinned under `image_id` so the writer finds them.
inline Document every_block_kind_document(const std::string& image_id, const std::string& image_bytes) {
    image_store_pin(image_id, image_bytes);
    Document document;
    Paragraph cited{.runs = {Run{.text = "Parágrafo com nota"}, Run{.text = "", .footnote_ref = 1}}};
    TableCell cell{.blocks = {text_paragraph("Célula A"),
                              Block{RawXml{.content = R"(<w:p><w:r><w:t>Bloco na célula</w:t></w:r></w:p>)",
                                           .kind = RawXmlKind::Unknown}}}};
    TableCell nested_cell{.blocks = {text_paragraph("Célula aninhada")}};
    cell.blocks.push_back(Block{Table{.rows = {TableRow{.cells = {nested_cell}}}}});
    document.blocks = {
        Block{Heading{.level = 1, .runs = {Run{.text = "Título um"}}}},
        Block{TableOfContents{{{"Título um", 1, "_Toc1"}}}},
        Block{Image{.image_id = image_id, .mime_type = "image/png", .width_emu = 914400, .height_emu = 914400}},
        Block{Paragraph{std::move(cited)}},
        Block{List{.kind = ListKind::Numbered, .items = {ListItem{.runs = {Run{.text = "Item um"}}},
                                                         ListItem{.runs = {Run{.text = "Item dois"}}}}}},
        Block{Table{.rows = {TableRow{.cells = {cell, TableCell{.blocks = {text_paragraph("Célula B")}}}}}}},
        Block{Image{.image_id = image_id, .mime_type = "image/png", .width_emu = 914400, .height_emu = 914400,
                    .wrap = ImageWrap::Behind}},
        Block{RawXml{.content = R"(<w:sdt><w:sdtPr><w:alias w:val="c"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Controle de conteúdo</w:t></w:r></w:p></w:sdtContent></w:sdt>)",
                     .kind = RawXmlKind::ContentControl}},
        Block{RawXml{.content = "__ONDREL_CHART__{\"title\":\"g\"}", .kind = RawXmlKind::Chart}},
        Block{PageBreak{}},
        text_paragraph("Fim da seção retrato"),
        Block{SectionBreak{}},
        text_paragraph("Seção paisagem"),
        Block{TableOfFigures{"Figura", {{"Figura 1", "_Toc2"}}}},
    };
    Section portrait;
    portrait.properties = SectionProperties{};
    Section landscape;
    landscape.properties = SectionProperties{};
    landscape.properties.page_size = {16838, 11906};
    landscape.properties.orientation = PageOrientation::Landscape;
    document.sections = {portrait, landscape};
    document.footnotes = {{1, "Texto da nota"}};
    document.footnotes_dirty = true;
    return document;
}

}  // namespace ondrel::docs::testing
