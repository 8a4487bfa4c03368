// The walk over a document's body: page geometry per section, each kind of block with its fixed
// sizes, body images placed or replaced by a placeholder, and the final pass that writes the page
// count into the page-field markers.
#include "src/pdf_export/docs_renderer.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "docs/image/image_cache.hpp"
#include "src/pdf_export/pdf_images.hpp"
#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {

namespace {

double twips_to_points(std::int32_t twips) { return twips * 635.0 / 12700.0; }

BlockAlignment alignment_of(const std::optional<docs::ParagraphAlignment>& alignment) {
    if (!alignment) return BlockAlignment::Left;
    switch (*alignment) {
    case docs::ParagraphAlignment::Center: return BlockAlignment::Center;
    case docs::ParagraphAlignment::Right: return BlockAlignment::Right;
    case docs::ParagraphAlignment::Justify: return BlockAlignment::Justify;
    case docs::ParagraphAlignment::Left: break;
    }
    return BlockAlignment::Left;
}

double heading_size(std::uint8_t level) {
    switch (level) {
    case 1: return 17;
    case 2: return 15;
    case 3: return 13.5;
    case 4: return 12.5;
    default: return 12;
    }
}

std::vector<docs::Run> plain_runs(std::string text) {
    docs::Run run;
    run.text = std::move(text);
    return {std::move(run)};
}

void plain_paragraph(DocsRenderer& renderer, std::string text, double indent = 0) {
    layout_text_block(renderer, plain_runs(std::move(text)), BlockAlignment::Left, 11, false, indent, std::nullopt);
}

bool blank(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

void place_image(DocsRenderer& renderer, const docs::Image& image) {
    const auto bytes = docs::image_cache_find_by_name(image.image_id);
    auto prepared = bytes ? prepare_docs_pdf_image(*bytes) : std::nullopt;
    if (!prepared) {
        const bool captioned = image.alt && !blank(*image.alt);
        if (!bytes) {
            add_warning_once(renderer.warnings, warning_text::kImageMissingCode, warning_text::kImageMissingMessage);
        } else {
            add_warning_once(renderer.warnings, warning_text::kImageFormatCode, warning_text::kImageFormatMessage);
        }
        plain_paragraph(renderer, captioned ? "[imagem: " + *image.alt + "]" : "[imagem]");
        return;
    }
    const auto& g = renderer.geometry;
    const double limit = std::max(g.height - g.margin_top - g.margin_bottom, 60.0) - 8;
    const auto [w, h] = fit_picture(image, *prepared, renderer.content_width(), limit);
    if (renderer.cursor - (h + 4) < g.margin_bottom) start_new_page(renderer);
    renderer.images.push_back(std::move(*prepared));
    renderer.current_page().ops.emplace_back(
        ImageOp{renderer.images.size() - 1, renderer.geometry.margin_left, renderer.cursor - h, w, h});
    renderer.cursor -= h + 6;
}

struct BlockWalker {
    DocsRenderer& renderer;

    void operator()(const docs::Paragraph& p) const {
        layout_text_block(renderer, p.runs, alignment_of(p.alignment), 11, false, 0, std::nullopt);
    }
    void operator()(const docs::Heading& h) const {
        renderer.cursor -= 4;
        layout_text_block(renderer, h.runs, alignment_of(h.alignment), heading_size(h.level), true, 0, std::nullopt);
        renderer.cursor -= 2;
    }
    void operator()(const docs::List& list) const {
        std::size_t counter = 0;
        for (const auto& item : list.items) {
            std::string prefix = "\u2022";
            if (list.kind == docs::ListKind::Numbered) prefix = std::to_string(++counter) + ".";
            layout_text_block(renderer, item.runs, BlockAlignment::Left, 11, false, item.level * 14.0 + 6, prefix);
        }
    }
    void operator()(const docs::Table& table) const { layout_table(renderer, table); }
    void operator()(const docs::Image& image) const { place_image(renderer, image); }
    void operator()(const docs::RawXml&) const {
        add_warning_once(renderer.warnings, warning_text::kElementCode, warning_text::kElementMessage);
    }
    void operator()(const docs::PageBreak&) const { start_new_page(renderer); }
    void operator()(const docs::SectionBreak&) const {
        ++renderer.section_index;
        if (renderer.section_index < renderer.section_geometries.size()) {
            renderer.geometry = renderer.section_geometries[renderer.section_index];
        }
        start_new_page(renderer);
    }
    void operator()(const docs::TableOfContents& toc) const {
        for (const auto& entry : toc.entries) {
            plain_paragraph(renderer, entry.text, entry.level == 0 ? 0.0 : (entry.level - 1) * 12.0);
        }
    }
    void operator()(const docs::TableOfFigures& tof) const {
        for (const auto& entry : tof.entries) plain_paragraph(renderer, entry.text);
    }
};

void replace_page_count(std::vector<PdfPage>& pages) {
    const std::string count = std::to_string(pages.size());
    for (auto& page : pages) {
        for (auto& op : page.ops) {
            auto* text = std::get_if<TextOp>(&op);
            if (text == nullptr) continue;
            for (auto at = text->text.find(kPageCountMarker); at != std::string::npos;
                 at = text->text.find(kPageCountMarker, at + count.size())) {
                text->text.replace(at, kPageCountMarker.size(), count);
            }
        }
    }
}

// Characters the standard fonts cannot show are drawn as "?": say so once rather than lose text
// silently.
void note_characters_outside_win_ansi(DocsRenderer& renderer) {
    for (const auto& page : renderer.pages) {
        for (const auto& op : page.ops) {
            const auto* text = std::get_if<TextOp>(&op);
            if (text != nullptr && !fits_win_ansi(text->text)) {
                add_warning_once(renderer.warnings, warning_text::kOutsideWinAnsiCode,
                                 warning_text::kOutsideWinAnsiMessage);
                return;
            }
        }
    }
}

}  // namespace

PageGeometry page_geometry_for_section(const docs::SectionProperties* properties) {
    if (properties == nullptr) return {};
    double w = twips_to_points(properties->page_size.width_twips);
    double h = twips_to_points(properties->page_size.height_twips);
    const auto out_of_range = [](double v) { return !std::isfinite(v) || v < 144 || v > 14400; };
    if (out_of_range(w) || out_of_range(h)) {
        w = 595;
        h = 842;
    }
    if (properties->orientation == docs::PageOrientation::Landscape && h > w) std::swap(w, h);
    const auto& m = properties->margins;
    PageGeometry g;
    g.width = w;
    g.height = h;
    g.margin_left = std::max(12.0, std::min(twips_to_points(m.left_twips), w / 3));
    g.margin_right = std::max(12.0, std::min(twips_to_points(m.right_twips), w / 3));
    g.margin_top = std::max(20.0, std::min(twips_to_points(m.top_twips), h / 3));
    g.margin_bottom = std::max(20.0, std::min(twips_to_points(m.bottom_twips), h / 3));
    const double header = m.header_twips > 0 ? twips_to_points(m.header_twips) : 36;
    const double footer = m.footer_twips > 0 ? twips_to_points(m.footer_twips) : 36;
    g.header_y = h - std::clamp(header, 14.0, std::max(14.0, g.margin_top));
    g.footer_y = std::clamp(footer, 14.0, std::max(14.0, g.margin_bottom)) - 8;
    return g;
}

DocsRenderer render_docs_pages(const docs::Document& document) {
    DocsRenderer renderer;
    const auto* first_properties = document.sections.empty() ? nullptr : &document.sections.front().properties;
    const std::size_t breaks = static_cast<std::size_t>(std::ranges::count_if(
        document.blocks, [](const docs::Block& b) { return std::holds_alternative<docs::SectionBreak>(b.value); }));
    if (document.sections.size() > 1 && document.sections.size() == breaks + 1) {
        for (const auto& section : document.sections) {
            renderer.section_geometries.push_back(page_geometry_for_section(&section.properties));
        }
    }
    renderer.header_text = first_text_line(document.headers);
    renderer.footer_text = first_text_line(document.footers);
    const auto needs_count = [](const std::optional<std::string>& text) {
        return text && (text->find("{PAGE}") != std::string::npos || text->find("{NUMPAGES}") != std::string::npos);
    };
    renderer.page_count_needed = needs_count(renderer.header_text) || needs_count(renderer.footer_text);
    renderer.geometry = page_geometry_for_section(first_properties);
    renderer.header_logo = prepare_page_logo(renderer, find_first_image(document.headers), true);
    renderer.footer_logo = prepare_page_logo(renderer, find_first_image(document.footers), false);
    start_new_page(renderer);
    for (const auto& block : document.blocks) std::visit(BlockWalker{renderer}, block.value);
    if (renderer.page_count_needed) replace_page_count(renderer.pages);
    note_characters_outside_win_ansi(renderer);
    return renderer;
}

DocsPdf export_docs_pdf(const docs::Document& document) {
    auto renderer = render_docs_pages(document);
    return {write_pdf_document(renderer.pages, renderer.images), std::move(renderer.warnings)};
}

}  // namespace ondrel::app::pdf_export
