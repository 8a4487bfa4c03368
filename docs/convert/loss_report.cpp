#include "docs/convert/loss_report.hpp"

#include <algorithm>
#include <array>
#include <bitset>

#include "core/text/utf8.hpp"
#include "serde/dsl.hpp"

namespace ondrel::docs::convert {

namespace {

constexpr std::array<std::string_view, 15> kLossNames = {
    "cor_fonte_tamanho_realce", "sublinhado", "sobrescrito_subscrito", "alinhamento", "recuo_espacamento",
    "cabecalho_rodape", "notas", "comentarios", "revisoes", "secoes_pagina", "sumario", "celula_mesclada",
    "imagem_flutuante", "quebra_de_pagina", "formas_equacoes_xml",
};

bool is_floating(const std::optional<ImageWrap>& wrap) { return wrap && *wrap != ImageWrap::Inline; }

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A picture drawn other than as a plain rectangle: cropped, outlined or in a preset shape.
bool picture_crop_outline_or_shape(std::string_view xml) {
    for (std::size_t at = xml.find("<a:srcRect"); at != std::string_view::npos; at = xml.find("<a:srcRect", at + 1)) {
        const std::string_view tag = xml.substr(at, xml.find('>', at) - at);
        for (std::string_view side : {" l=\"", " t=\"", " r=\"", " b=\""}) {
            const std::size_t v = tag.find(side);
            if (v != std::string_view::npos && tag.substr(v + side.size(), 2) != "0\"") return true;
        }
    }
    const std::size_t line = xml.find("<a:ln");
    if (line != std::string_view::npos) {
        const std::size_t end = xml.find("</a:ln>", line);
        const std::string_view outline = xml.substr(line, end == std::string_view::npos ? std::string_view::npos : end - line);
        if (outline.find("Fill") != std::string_view::npos && outline.find("<a:noFill") == std::string_view::npos) {
            return true;
        }
    }
    const std::size_t geom = xml.find("<a:prstGeom prst=\"");
    if (geom != std::string_view::npos && xml.substr(geom + 18, 5) != "rect\"") return true;
    return xml.find("<a:custGeom") != std::string_view::npos;
}

class LossWalk {
public:
    std::bitset<15> found;

    void add(MarkdownLoss loss) { found.set(static_cast<std::size_t>(loss)); }

    void document(const Document& d) {
        const auto& h = d.header_variants;
        const auto& f = d.footer_variants;
        if (!d.headers.empty() || !d.footers.empty() || !h.default_.empty() || !h.first.empty() || !h.even.empty() ||
            !f.default_.empty() || !f.first.empty() || !f.even.empty()) {
            add(MarkdownLoss::CabecalhoRodape);
        }
        if (!d.footnotes.empty() || !d.endnotes.empty()) add(MarkdownLoss::Notas);
        if (!d.comments.empty()) add(MarkdownLoss::Comentarios);
        if (!d.format_changes.empty()) add(MarkdownLoss::Revisoes);
        if (d.sections.size() > 1 || d.columns > 1 || d.watermark || d.page_background) add(MarkdownLoss::SecoesPagina);
        blocks(d.blocks, true);
    }

    void blocks(const std::vector<Block>& list, bool top_level) {
        for (const Block& block : list) this->block(block, top_level);
    }

private:
    void alignment(const std::optional<ParagraphAlignment>& a, bool top_level) {
        if (top_level && a && *a != ParagraphAlignment::Left) add(MarkdownLoss::Alinhamento);
    }

    void block(const Block& block, bool top_level) {
        if (const auto* p = std::get_if<Paragraph>(&block.value)) {
            runs(p->runs);
            alignment(p->alignment, top_level);
            if (p->indent || p->line_spacing_twips || p->drop_cap || !p->tab_stops.empty()) {
                add(MarkdownLoss::RecuoEspacamento);
            }
            if (p->shading) add(MarkdownLoss::CorFonteTamanhoRealce);
            if (p->borders) {
                const bool empty = std::all_of(p->runs.begin(), p->runs.end(),
                                               [](const Run& r) { return r.text.empty() && !r.inline_image; });
                const bool rule = empty && p->borders->bottom && !p->borders->top;
                if (!rule) add(MarkdownLoss::CorFonteTamanhoRealce);
            }
        } else if (const auto* h = std::get_if<Heading>(&block.value)) {
            runs(h->runs);
            alignment(h->alignment, top_level);
        } else if (const auto* list = std::get_if<List>(&block.value)) {
            for (const ListItem& item : list->items) runs(item.runs);
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (const TableCell& cell : row.cells) {
                    if ((cell.grid_span && *cell.grid_span > 1) || cell.v_merge) add(MarkdownLoss::CelulaMesclada);
                    blocks(cell.blocks, false);
                }
            }
        } else if (const auto* image = std::get_if<Image>(&block.value)) {
            if (is_floating(image->wrap)) add(MarkdownLoss::ImagemFlutuante);
        } else if (const auto* raw = std::get_if<RawXml>(&block.value)) {
            raw_xml(*raw);
        } else if (std::holds_alternative<PageBreak>(block.value)) {
            add(MarkdownLoss::QuebraDePagina);
        } else if (std::holds_alternative<SectionBreak>(block.value)) {
            add(MarkdownLoss::SecoesPagina);
        } else {
            add(MarkdownLoss::Sumario);
        }
    }

    void raw_xml(const RawXml& raw) {
        if (raw.kind == RawXmlKind::AnchoredImage) {
            if (!raw.image_ref) {
                add(MarkdownLoss::FormasEquacoesXml);
            } else if (raw.content.find("<wp:anchor") != std::string::npos) {
                add(MarkdownLoss::ImagemFlutuante);
            } else if (picture_crop_outline_or_shape(raw.content)) {
                add(MarkdownLoss::FormasEquacoesXml);
            }
        } else if (raw.kind == RawXmlKind::ContentControl) {
            const bool toc = raw.content.find("Table of Contents") != std::string::npos ||
                             raw.content.find("TOC") != std::string::npos;
            add(toc ? MarkdownLoss::Sumario : MarkdownLoss::FormasEquacoesXml);
        } else {
            add(MarkdownLoss::FormasEquacoesXml);
        }
    }

    void runs(const std::vector<Run>& list) {
        for (const Run& run : list) this->run(run);
    }

    void run(const Run& r) {
        const bool styled = r.color || r.size || r.highlight || r.shading;
        if (styled || (r.font_family && !is_monospace_font(*r.font_family))) add(MarkdownLoss::CorFonteTamanhoRealce);
        if (r.underline && !r.href && !r.hyperlink_style) add(MarkdownLoss::Sublinhado);
        if (r.vert_align && *r.vert_align != VertAlign::Baseline) add(MarkdownLoss::SobrescritoSubscrito);
        if (r.revision) add(MarkdownLoss::Revisoes);
        if (r.footnote_ref || r.endnote_ref) add(MarkdownLoss::Notas);
        if (r.page_break || r.column_break) add(MarkdownLoss::QuebraDePagina);
        if (r.field_instr) {
            const std::string_view instr = text::trim_start(*r.field_instr);
            add(instr.size() >= 3 && instr.starts_with("TOC") ? MarkdownLoss::Sumario : MarkdownLoss::FormasEquacoesXml);
        } else if (r.form_field || r.inline_drawing_xml) {
            add(MarkdownLoss::FormasEquacoesXml);
        }
        if (r.inline_image && is_floating(r.inline_image->wrap)) add(MarkdownLoss::ImagemFlutuante);
    }
};

bool carries_markdown_formatting(const Block& block) {
    if (std::holds_alternative<Heading>(block.value) || std::holds_alternative<List>(block.value) ||
        std::holds_alternative<Table>(block.value) || std::holds_alternative<Image>(block.value)) {
        return true;
    }
    const auto* p = std::get_if<Paragraph>(&block.value);
    if (p == nullptr) return false;
    if (p->style_id || p->borders) return true;
    return std::any_of(p->runs.begin(), p->runs.end(), [](const Run& r) {
        return r.bold || r.italic || r.strike || r.href || r.inline_image || r.font_family;
    });
}

}  // namespace

const serde::Codec& serde_codec(const MarkdownLoss*) {
    static const auto codec = serde::dsl::unit_enum<MarkdownLoss>("MarkdownLoss", kLossNames);
    return codec;
}

std::string_view markdown_loss_name(MarkdownLoss loss) { return kLossNames[static_cast<std::size_t>(loss)]; }

bool is_monospace_font(std::string_view family) {
    const std::string name = ascii_lower(family);
    return name == "courier" || name == "courier new" || name == "consolas" || name == "monospace" ||
           name == "cascadia mono" || name == "cascadia code" || name == "lucida console";
}

std::vector<MarkdownLoss> collect_markdown_losses(const Document& document) {
    LossWalk walk;
    walk.document(document);
    std::vector<MarkdownLoss> out;
    for (std::size_t i = 0; i < kLossNames.size(); ++i) {
        if (walk.found.test(i)) out.push_back(static_cast<MarkdownLoss>(i));
    }
    return out;
}

PlainTextLosses collect_plaintext_losses(const Document& document) {
    return PlainTextLosses{
        .markdown_formatting = std::any_of(document.blocks.begin(), document.blocks.end(), carries_markdown_formatting),
        .losses = collect_markdown_losses(document)};
}

std::vector<std::string> markdown_loss_names(const std::vector<MarkdownLoss>& losses) {
    std::vector<std::string> names;
    for (MarkdownLoss loss : losses) names.emplace_back(markdown_loss_name(loss));
    return names;
}

std::vector<std::string> plain_text_loss_names(const PlainTextLosses& losses) {
    std::vector<std::string> names;
    if (losses.markdown_formatting) names.emplace_back(kMarkdownFormattingLoss);
    for (std::string& name : markdown_loss_names(losses.losses)) names.push_back(std::move(name));
    return names;
}

std::vector<std::string> loss_names_for(const Document& document, std::string_view alvo) {
    if (alvo == "plaintext") return plain_text_loss_names(collect_plaintext_losses(document));
    return markdown_loss_names(collect_markdown_losses(document));
}

}  // namespace ondrel::docs::convert
