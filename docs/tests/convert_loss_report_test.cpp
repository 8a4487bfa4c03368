#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docs/convert/loss_report.hpp"

namespace ondrel::docs::convert {
namespace {

using Names = std::vector<std::string>;

Block loss_para(std::vector<docs::Run> runs) { return Block{Paragraph{.runs = std::move(runs)}}; }
Block loss_text(docs::Run run) {
    if (run.text.empty()) run.text = "t";
    return loss_para({std::move(run)});
}
Block in_cell(Block inner, std::optional<std::uint32_t> span = std::nullopt) {
    return Block{Table{.rows = {TableRow{.cells = {TableCell{.blocks = {std::move(inner)}, .grid_span = span}}}}}};
}

struct LossCase {
    const char* name;
    Document document;
    Names markdown;
    Names plaintext;
};

TEST(LossReport, NamesForBothTargets) {
    Document centred_heading_comment_note{.blocks = {Block{Heading{.level = 1, .alignment = ParagraphAlignment::Center}}}};
    centred_heading_comment_note.comments.push_back(Comment{.id = "1"});
    centred_heading_comment_note.footnotes.push_back(Footnote{.id = 1});
    Document comments_then_headers{.headers = {loss_para({})}};
    comments_then_headers.comments.push_back(Comment{.id = "1"});
    Document hundred_underlines;
    for (int i = 0; i < 100; ++i) hundred_underlines.blocks.push_back(loss_text(docs::Run{.underline = true}));
    Document page_setup{.columns = 2};
    page_setup.watermark = "RASCUNHO";
    Paragraph rule{.borders = ParagraphBorders{.bottom = BorderProperties{}}};
    Paragraph boxed{.borders = ParagraphBorders{.top = BorderProperties{}, .bottom = BorderProperties{}}};
    Paragraph rule_with_text = rule;
    rule_with_text.runs.push_back(docs::Run{.text = "x"});

    const std::vector<LossCase> cases = {
        {"empty document", Document{}, {}, {}},
        {"heading, comment and note", centred_heading_comment_note, {"alinhamento", "notas", "comentarios"},
         {"formatacao_markdown", "alinhamento", "notas", "comentarios"}},
        {"found order does not matter", comments_then_headers, {"cabecalho_rodape", "comentarios"},
         {"cabecalho_rodape", "comentarios"}},
        {"each kind once", hundred_underlines, {"sublinhado"}, {"sublinhado"}},
        {"centred paragraph in a cell",
         Document{.blocks = {in_cell(Block{Paragraph{.alignment = ParagraphAlignment::Center}})}}, {},
         {"formatacao_markdown"}},
        {"merged cell in a nested table", Document{.blocks = {in_cell(in_cell(loss_para({}), 2))}}, {"celula_mesclada"},
         {"formatacao_markdown", "celula_mesclada"}},
        {"horizontal rule", Document{.blocks = {Block{rule}}}, {}, {"formatacao_markdown"}},
        {"boxed paragraph", Document{.blocks = {Block{boxed}}}, {"cor_fonte_tamanho_realce"},
         {"formatacao_markdown", "cor_fonte_tamanho_realce"}},
        {"bottom border with text", Document{.blocks = {Block{rule_with_text}}}, {"cor_fonte_tamanho_realce"},
         {"formatacao_markdown", "cor_fonte_tamanho_realce"}},
        {"monospace font alone", Document{.blocks = {loss_text(docs::Run{.font_family = "Consolas"})}}, {},
         {"formatacao_markdown"}},
        {"monospace font in red", Document{.blocks = {loss_text(docs::Run{.color = "FF0000", .font_family = "CONSOLAS"})}},
         {"cor_fonte_tamanho_realce"}, {"formatacao_markdown", "cor_fonte_tamanho_realce"}},
        {"underlined link", Document{.blocks = {loss_text(docs::Run{.underline = true, .href = "https://e.org"})}}, {},
         {"formatacao_markdown"}},
        {"toc field after a blank", Document{.blocks = {loss_text(docs::Run{.field_instr = " TOC \\o"})}}, {"sumario"},
         {"sumario"}},
        {"page field", Document{.blocks = {loss_text(docs::Run{.field_instr = "PAGE"})}}, {"formas_equacoes_xml"},
         {"formas_equacoes_xml"}},
        {"bold paragraphs and a page break", Document{.blocks = {loss_text(docs::Run{.bold = true}), Block{PageBreak{}}}},
         {"quebra_de_pagina"}, {"formatacao_markdown", "quebra_de_pagina"}},
        {"superscript, revision and column break",
         Document{.blocks = {loss_text(docs::Run{.revision = Revision{}, .vert_align = VertAlign::Superscript,
                                                 .column_break = true})}},
         {"sobrescrito_subscrito", "revisoes", "quebra_de_pagina"}, {"sobrescrito_subscrito", "revisoes", "quebra_de_pagina"}},
        {"columns and watermark", page_setup, {"secoes_pagina"}, {"secoes_pagina"}},
        {"spacing before and after is kept",
         Document{.blocks = {Block{Paragraph{.space_before_twips = 120, .space_after_twips = 240}}}}, {}, {}},
        {"indent", Document{.blocks = {Block{Paragraph{.indent = Indent{}}}}}, {"recuo_espacamento"},
         {"recuo_espacamento"}},
        {"floating and inline images",
         Document{.blocks = {Block{Image{.wrap = ImageWrap::Square}}, Block{Image{.wrap = ImageWrap::Inline}}}},
         {"imagem_flutuante"}, {"formatacao_markdown", "imagem_flutuante"}},
        {"raw xml kinds",
         Document{.blocks = {Block{RawXml{.content = "<w:sdt>TOC</w:sdt>", .kind = RawXmlKind::ContentControl}},
                             Block{RawXml{.content = "<m:oMath/>", .kind = RawXmlKind::Math}},
                             Block{RawXml{.kind = RawXmlKind::AnchoredImage, .image_ref = RawXmlImageRef{}}}}},
         {"sumario", "formas_equacoes_xml"}, {"sumario", "formas_equacoes_xml"}},
        {"anchored picture", Document{.blocks = {Block{RawXml{.content = "<wp:anchor>", .kind = RawXmlKind::AnchoredImage,
                                                              .image_ref = RawXmlImageRef{}}}}},
         {"imagem_flutuante"}, {"imagem_flutuante"}},
        {"cropped picture",
         Document{.blocks = {Block{RawXml{.content = "<wp:inline><a:srcRect l=\"1000\"/></wp:inline>",
                                          .kind = RawXmlKind::AnchoredImage, .image_ref = RawXmlImageRef{}}}}},
         {"formas_equacoes_xml"}, {"formas_equacoes_xml"}},
    };
    for (const LossCase& c : cases) {
        EXPECT_EQ(loss_names_for(c.document, "markdown"), c.markdown) << c.name;
        EXPECT_EQ(loss_names_for(c.document, ""), c.markdown) << c.name;
        EXPECT_EQ(loss_names_for(c.document, "PlainText"), c.markdown) << c.name;
        EXPECT_EQ(loss_names_for(c.document, "plaintext"), c.plaintext) << c.name;
    }
}

}  // namespace
}  // namespace ondrel::docs::convert
