// Paragraphs, headings, runs and pictures to render input. A few properties of a picture's
// paragraph exist only as raw WordprocessingML (w:jc, w:ind); they are read from the text with
// two small scanners instead of a parser, and a tracked former set of properties (w:pPrChange)
// is cut out first so that its old values never win over the current ones.
#include "src/commands/pdf_engine/document_render_input.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/float.hpp"
#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::app::pdf_engine {
namespace {

constexpr double emu_per_twip = 635.0;
constexpr double emu_per_point = 12700.0;

// Heading sizes of levels 1 to 4 in EMU; other levels take 12 pt.
constexpr double heading_size_emu(std::uint8_t level) {
    switch (level) {
        case 1: return 215900;
        case 2: return 190500;
        case 3: return 171450;
        case 4: return 158750;
        default: return 152400;
    }
}

// Whole EMU, halves away from zero, saturating: the model's sizes become exact EMU first.
double whole_emu(double emu) { return static_cast<double>(saturating_cast<std::int64_t>(std::round(emu))); }

render::ParagraphAlign to_align(std::optional<docs::ParagraphAlignment> align) {
    if (!align) return render::ParagraphAlign::Left;
    switch (*align) {
        case docs::ParagraphAlignment::Center: return render::ParagraphAlign::Center;
        case docs::ParagraphAlignment::Right: return render::ParagraphAlign::Right;
        case docs::ParagraphAlignment::Justify: return render::ParagraphAlign::Justify;
        case docs::ParagraphAlignment::Left: break;
    }
    return render::ParagraphAlign::Left;
}

bool blank(std::string_view text) { return text::trim(text).empty(); }

bool drawn_border(const std::optional<docs::BorderProperties>& border) {
    if (!border) return false;
    const auto kind = border->style.kind();
    return kind != docs::BorderStyleKind::Nil && kind != docs::BorderStyleKind::None;
}

render::ParagraphBorderSideInput border_side(const DocRenderContext& ctx, const docs::BorderProperties& border) {
    render::ParagraphBorderSideInput side;
    side.width_px = whole_emu(border.width_eighths_pt * 0.125 * emu_per_point) / ctx.emu_per_px();
    side.space_px = whole_emu(border.space_pt * emu_per_point) / ctx.emu_per_px();
    side.color = parse_hex_color(border.color);
    return side;
}

std::optional<render::ParagraphBordersInput> paragraph_borders(const DocRenderContext& ctx,
                                                               const docs::ParagraphBorders& borders) {
    render::ParagraphBordersInput out;
    bool any = false;
    const auto side = [&](const std::optional<docs::BorderProperties>& border,
                          std::optional<render::ParagraphBorderSideInput>& target) {
        if (!drawn_border(border)) return;
        target = border_side(ctx, *border);
        any = true;
    };
    side(borders.top, out.top);
    side(borders.bottom, out.bottom);
    side(borders.left, out.left);
    side(borders.right, out.right);
    if (!any) return std::nullopt;
    return out;
}

bool run_has_unmapped_properties(const docs::Run& run) {
    const bool patterned = run.shading && run.shading->pattern.kind() == docs::ShadingPatternKind::Other;
    return patterned || run.href || run.highlight || run.footnote_ref || run.endnote_ref || run.field_instr ||
           run.form_field || run.rpr_extras_xml;
}

std::optional<std::string> vert_align_text(std::optional<docs::VertAlign> align) {
    if (!align) return std::nullopt;
    switch (*align) {
        case docs::VertAlign::Subscript: return "subscript";
        case docs::VertAlign::Superscript: return "superscript";
        case docs::VertAlign::Baseline: break;
    }
    return "baseline";
}

// The paragraph properties of a picture without the tracked former ones.
std::string current_properties(std::string xml) {
    const std::size_t start = xml.find("<w:pPrChange");
    if (start == std::string::npos) return xml;
    constexpr std::string_view close = "</w:pPrChange>";
    const std::size_t end = xml.find(close, start);
    xml.erase(start, end == std::string::npos ? std::string::npos : end + close.size() - start);
    return xml;
}

std::uint8_t image_alignment(std::string_view properties) {
    const auto jc = first_element_attr(properties, "w:jc", "w:val");
    if (!jc) return 0;
    if (*jc == "center") return 1;
    if (*jc == "right" || *jc == "end") return 2;
    if (*jc == "both" || *jc == "distribute") return 3;
    return 0;
}

render::block::Image convert_image(DocRenderContext& ctx, const docs::Image& image) {
    if (is_floating(image)) ctx.record(DocDivergence::ImageWrapIgnored);
    render::block::Image out;
    out.key = image.image_id;
    out.width = image.width_emu / ctx.emu_per_px();
    out.height = image.height_emu / ctx.emu_per_px();
    if (image.crop && *image.crop != docs::ImageCrop{}) {
        const docs::ImageCrop& c = *image.crop;
        out.crop = render::Crop{c.l / 100000.0, c.t / 100000.0, c.r / 100000.0, c.b / 100000.0};
    }
    const std::string properties = current_properties(image.ppr_extras_xml.value_or(""));
    out.alignment = image_alignment(properties);
    const double first = read_indent_attr(properties, {"w:firstLine"});
    const double hanging = read_indent_attr(properties, {"w:hanging"});
    const double left = read_indent_attr(properties, {"w:left", "w:start"});
    const double right = read_indent_attr(properties, {"w:right", "w:end"});
    out.indent_left = twips_to_px(ctx, left);
    out.indent_right = twips_to_px(ctx, right);
    out.indent_first_line = twips_to_px(ctx, first - hanging);
    return out;
}

render::ParagraphInput convert_paragraph(DocRenderContext& ctx, const docs::Paragraph& p) {
    render::ParagraphInput out = runs_to_paragraph(ctx, p.runs, p.alignment, ctx.default_size_px, false);
    out.rtl = p.rtl;
    if (p.indent) {
        const docs::Indent& in = *p.indent;
        out.indent_left_px = twips_to_px(ctx, in.left.value_or(0));
        out.indent_right_px = twips_to_px(ctx, in.right.value_or(0));
        out.indent_first_line_px =
            twips_to_px(ctx, static_cast<double>(in.first_line.value_or(0)) - in.hanging.value_or(0));
    }
    apply_spacing(ctx, out, p.space_before_twips, p.space_after_twips, p.line_spacing_twips);
    if (p.borders) out.borders = paragraph_borders(ctx, *p.borders);
    if (p.shading && p.shading->pattern.kind() != docs::ShadingPatternKind::Nil) {
        out.shading = parse_hex_color(p.shading->fill);
    }
    const bool between = p.borders && p.borders->between;
    if (p.drop_cap || p.caption_label || !p.tab_stops.empty() || between) {
        ctx.record(DocDivergence::ParagraphPropertiesUnmapped);
    }
    return out;
}

}  // namespace

std::string_view doc_divergence_name(DocDivergence code) {
    static constexpr std::string_view names[] = {
        "texto-sai-como-contorno-nao-selecionavel",
        "fluxo-de-conteudo-sem-compressao",
        "bloco-do-documento-nao-mapeado-por-tipo",
        "fonte-pedida-substituida-por-outra",
        "fonte-nao-resolvida-texto-sem-face",
        "geometria-de-pagina-assumida-por-default",
        "cabecalho-e-rodape-nao-mapeados",
        "propriedades-de-paragrafo-nao-mapeadas",
        "propriedades-de-run-nao-mapeadas",
        "revisao-de-run-pintada-como-texto-comum",
        "estrutura-e-estilo-de-tabela-nao-mapeados",
        "esquema-de-numeracao-da-lista-nao-honrado",
        "quebra-de-texto-da-imagem-nao-honrada",
        "recurso-de-nivel-de-documento-nao-pintado",
    };
    const auto i = static_cast<std::size_t>(code);
    return i < std::size(names) ? names[i] : std::string_view{};
}

void DocRenderContext::record(DocDivergence code) {
    if (!has(code)) divergences.push_back(code);
}

bool DocRenderContext::has(DocDivergence code) const {
    return std::find(divergences.begin(), divergences.end(), code) != divergences.end();
}

bool is_floating(const docs::Image& image) { return image.wrap && *image.wrap != docs::ImageWrap::Inline; }

double twips_to_px(const DocRenderContext& ctx, double twips) { return twips * emu_per_twip / ctx.emu_per_px(); }

void apply_spacing(const DocRenderContext& ctx, render::ParagraphInput& paragraph,
                   std::optional<std::uint32_t> before_twips, std::optional<std::uint32_t> after_twips,
                   std::optional<std::uint32_t> line_twips) {
    if (!after_twips) after_twips = ctx.default_after_twips;
    if (!line_twips) line_twips = ctx.default_line_twips;
    if (before_twips) paragraph.space_before_px = twips_to_px(ctx, *before_twips);
    if (after_twips) paragraph.space_after_px = twips_to_px(ctx, *after_twips);
    if (line_twips && *line_twips != 0) paragraph.line_height_mult = *line_twips / 240.0;
}

void request_font(DocRenderContext& ctx, const std::string& family, bool bold, bool italic) {
    const bool known = std::any_of(ctx.font_requests.begin(), ctx.font_requests.end(), [&](const FontRequest& r) {
        return r.bold == bold && r.italic == italic && text::equals_ignoring_ascii_case(r.family, family);
    });
    if (!known) ctx.font_requests.push_back({family, bold, italic});
}

std::optional<render::Rgba> parse_hex_color(std::string_view text) {
    std::string_view rest = text::trim(text);
    while (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
    if (rest.size() != 6) return std::nullopt;
    std::uint8_t channels[3];
    for (int i = 0; i < 3; ++i) {
        const char* from = rest.data() + 2 * i;
        const auto [end, error] = std::from_chars(from, from + 2, channels[i], 16);
        if (error != std::errc{} || end != from + 2) return std::nullopt;
    }
    return render::Rgba{channels[0], channels[1], channels[2], 255};
}

std::optional<std::string> first_element_attr(std::string_view xml, std::string_view element,
                                              std::string_view attribute) {
    const auto ends_name = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; };
    std::size_t at = 0;
    while (true) {
        at = xml.find('<', at);
        if (at == std::string_view::npos) return std::nullopt;
        const std::size_t after = at + 1 + element.size();
        if (xml.substr(at + 1, element.size()) == element && after < xml.size() && ends_name(xml[after])) break;
        ++at;
    }
    const std::size_t tag_end = std::min(xml.find('>', at), xml.size());
    const std::string_view tag = xml.substr(at, tag_end - at);
    const std::string needle = " " + std::string(attribute) + "=\"";
    const std::size_t found = tag.find(needle);
    if (found == std::string_view::npos) return std::nullopt;
    const std::size_t value = found + needle.size();
    const std::size_t close = tag.find('"', value);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(tag.substr(value, close - value));
}

std::int32_t read_indent_attr(std::string_view xml, std::initializer_list<std::string_view> candidates) {
    for (const std::string_view name : candidates) {
        const auto value = first_element_attr(xml, "w:ind", name);
        if (!value) continue;
        std::string_view digits = *value;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        std::int32_t n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return 0;
        return n;
    }
    return 0;
}

render::ParagraphInput runs_to_paragraph(DocRenderContext& ctx, const std::vector<docs::Run>& runs,
                                         std::optional<docs::ParagraphAlignment> align, double size_px,
                                         bool heading) {
    render::ParagraphInput out;
    out.align = to_align(align);
    out.runs.reserve(runs.size());
    for (const docs::Run& run : runs) {
        render::RunInput r;
        r.font_family = run.font_family && !blank(*run.font_family) ? *run.font_family : ctx.default_family;
        r.bold = heading || run.bold;
        r.italic = run.italic;
        request_font(ctx, r.font_family, r.bold, r.italic);
        r.size_px = run.size && *run.size != 0 ? whole_emu(*run.size * 0.5 * emu_per_point) / ctx.emu_per_px() : size_px;
        if (run_has_unmapped_properties(run)) ctx.record(DocDivergence::RunPropertiesUnmapped);
        if (run.revision) ctx.record(DocDivergence::RevisionAsPlainText);
        r.text = run.text;
        r.underline = run.underline;
        r.strike = run.strike;
        r.line_break = run.line_break;
        // A page break inside a paragraph ends the line and starts a new page, which is what the
        // layout does for a column break in a one-column section.
        r.column_break = run.column_break || run.page_break;
        r.rtl = run.rtl;
        r.color = run.color ? parse_hex_color(*run.color).value_or(render::opaque_black) : render::opaque_black;
        if (run.shading) r.background = parse_hex_color(run.shading->fill);
        r.vert_align = vert_align_text(run.vert_align);
        if (run.inline_image) {
            const docs::Image& image = *run.inline_image;
            if (is_floating(image)) ctx.record(DocDivergence::ImageWrapIgnored);
            r.inline_image = render::CellImageInput{image.image_id, image.mime_type,
                                                    image.width_emu / ctx.emu_per_px(),
                                                    image.height_emu / ctx.emu_per_px()};
        }
        out.runs.push_back(std::move(r));
    }
    return out;
}

std::optional<render::ParagraphInput> convert_paragraph_block(DocRenderContext& ctx, const docs::Block& block) {
    if (const auto* p = std::get_if<docs::Paragraph>(&block.value)) return convert_paragraph(ctx, *p);
    if (const auto* h = std::get_if<docs::Heading>(&block.value)) {
        render::ParagraphInput out =
            runs_to_paragraph(ctx, h->runs, h->alignment, heading_size_emu(h->level) / ctx.emu_per_px(), true);
        out.rtl = h->rtl;
        return out;
    }
    return std::nullopt;
}

void convert_block(DocRenderContext& ctx, const docs::Block& block, std::vector<render::LayoutBlock>& out) {
    if (ctx.depth > max_raw_xml_depth) {
        ctx.record(DocDivergence::UnmappedBlock);
        return;
    }
    if (auto paragraph = convert_paragraph_block(ctx, block)) {
        out.emplace_back(render::block::Paragraph{std::move(*paragraph)});
        return;
    }
    if (const auto* list = std::get_if<docs::List>(&block.value)) {
        for (render::ParagraphInput& item : convert_list(ctx, *list)) {
            out.emplace_back(render::block::Paragraph{std::move(item)});
        }
    } else if (const auto* table = std::get_if<docs::Table>(&block.value)) {
        render::LayoutTable converted;
        converted.margins = table_cell_margins(ctx, *table);
        converted.rows = convert_table(ctx, *table);
        out.emplace_back(render::block::Table{std::move(converted), 0});
    } else if (const auto* image = std::get_if<docs::Image>(&block.value)) {
        out.emplace_back(convert_image(ctx, *image));
    } else if (const auto* raw = std::get_if<docs::RawXml>(&block.value)) {
        if (!raw->content_blocks || raw->content_blocks->empty()) {
            ctx.record(DocDivergence::UnmappedBlock);
            return;
        }
        ++ctx.depth;
        for (const docs::Block& inner : *raw->content_blocks) convert_block(ctx, inner, out);
        --ctx.depth;
    } else if (std::holds_alternative<docs::PageBreak>(block.value)) {
        out.emplace_back(render::block::PageBreak{});
    } else if (std::holds_alternative<docs::SectionBreak>(block.value)) {
        if (ctx.multi_section) return;
        ctx.record(DocDivergence::UnmappedBlock);
        out.emplace_back(render::block::PageBreak{});
    } else {
        ctx.record(DocDivergence::UnmappedBlock);
    }
}

}  // namespace ondrel::app::pdf_engine
