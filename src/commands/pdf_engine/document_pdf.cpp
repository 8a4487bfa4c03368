// A document is laid out section by section only when its sections and section breaks agree
// (one more section than breaks); otherwise the body is one flow in the first section's page
// setup, so that a file whose breaks were lost still exports every block.
#include "src/commands/pdf_engine/document_pdf.hpp"

#include <algorithm>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "docs/image/image_cache.hpp"
#include "render/layout/document_layout.hpp"
#include "render/pdf_export/document_pages.hpp"
#include "render/pdf_export/pdf_image.hpp"
#include "src/commands/fonts/font_database.hpp"
#include "src/commands/pdf_engine/export_fonts.hpp"
#include "src/commands/pdf_engine/presentation_pdf.hpp"
#include "src/commands/pdf_engine/section_page_geometry.hpp"

namespace ondrel::app::pdf_engine {
namespace {

constexpr double default_size_emu = 139700;  // 11 pt

std::uint8_t section_start(const docs::Section& section) {
    if (!section.properties.section_start) return render::next_page_break;
    switch (*section.properties.section_start) {
        case docs::SectionStart::Continuous: return render::continuous_break;
        case docs::SectionStart::EvenPage: return render::even_page_break;
        case docs::SectionStart::OddPage: return render::odd_page_break;
        case docs::SectionStart::NextPage:
        case docs::SectionStart::NextColumn: break;
    }
    return render::next_page_break;
}

bool has_headers_or_footers(const docs::Document& d) {
    const auto any = [](const docs::HeaderFooterVariants& v) {
        return !v.default_.empty() || !v.first.empty() || !v.even.empty();
    };
    return !d.headers.empty() || !d.footers.empty() || any(d.header_variants) || any(d.footer_variants);
}

void collect_texts(const render::ParagraphInput& p, std::vector<std::string_view>& out) {
    if (p.bullet) out.push_back(p.bullet->text);
    for (const render::RunInput& run : p.runs) out.push_back(run.text);
}

void collect_texts(const render::LayoutTable& table, std::vector<std::string_view>& out) {
    for (const render::LayoutTableRow& row : table.rows) {
        for (const render::LayoutTableCell& cell : row) {
            for (const render::CellBlock& block : cell.blocks) {
                if (const auto* p = std::get_if<render::ParagraphInput>(&block.content)) collect_texts(*p, out);
                if (const auto* t = std::get_if<render::LayoutTable>(&block.content)) collect_texts(*t, out);
            }
        }
    }
}

std::vector<std::string_view> block_texts(const std::vector<render::LayoutBlock>& blocks) {
    std::vector<std::string_view> out;
    for (const render::LayoutBlock& block : blocks) {
        if (const auto* p = std::get_if<render::block::Paragraph>(&block)) collect_texts(p->paragraph, out);
        if (const auto* t = std::get_if<render::block::Table>(&block)) collect_texts(t->table, out);
    }
    return out;
}

std::vector<std::string> requested_families(const std::vector<FontRequest>& requests) {
    std::vector<std::string> families;
    for (const FontRequest& r : requests) {
        const bool known = std::any_of(families.begin(), families.end(), [&](const std::string& f) {
            return text::equals_ignoring_ascii_case(f, r.family);
        });
        if (!known) families.push_back(r.family);
    }
    return families;
}

}  // namespace

DocumentLayoutConversion document_layout_input(const docs::Document& document) {
    DocumentLayoutConversion out;
    DocRenderContext& ctx = out.context;
    const std::optional<docs::DocDefaults>& defaults = document.doc_defaults;
    if (defaults && defaults->font_family && !text::trim(*defaults->font_family).empty()) {
        ctx.default_family = *defaults->font_family;
    }
    double size_emu = default_size_emu;
    if (defaults && defaults->size_half_points && *defaults->size_half_points != 0) {
        size_emu = *defaults->size_half_points * 0.5 * 12700.0;
    }
    ctx.default_size_px = size_emu / ctx.emu_per_px();
    if (defaults) {
        ctx.default_after_twips = defaults->after_twips;
        if (!defaults->line_rule || *defaults->line_rule == docs::LineRule::Auto) {
            ctx.default_line_twips = defaults->line_twips;
        }
    }

    render::DocumentLayoutInput& input = out.input;
    input.dpi = ctx.dpi;
    // The model keeps no per-run kerning; text is set unkerned, as word processors set runs
    // that do not ask for it, so that lines break where theirs do.
    input.kerning = false;
    if (document.sections.empty()) {
        ctx.record(DocDivergence::DefaultPageGeometry);
        input.document_setup = default_page_geometry();
    } else {
        input.document_setup = section_page_geometry(ctx, document.sections.front().properties);
    }
    const auto breaks = static_cast<std::size_t>(
        std::count_if(document.blocks.begin(), document.blocks.end(),
                      [](const docs::Block& b) { return std::holds_alternative<docs::SectionBreak>(b.value); }));
    ctx.multi_section = document.sections.size() >= 2 && document.sections.size() == breaks + 1;

    input.blocks.reserve(document.blocks.size());
    std::vector<std::uint64_t> starts{0};
    for (const docs::Block& block : document.blocks) {
        convert_block(ctx, block, input.blocks);
        if (std::holds_alternative<docs::SectionBreak>(block.value)) starts.push_back(input.blocks.size());
    }
    if (ctx.multi_section) {
        const std::size_t n = std::min(starts.size(), document.sections.size());
        for (std::size_t i = 0; i < n; ++i) {
            const docs::Section& section = document.sections[i];
            const std::uint8_t start = i == 0 ? std::uint8_t{render::next_page_break} : section_start(section);
            input.sections.push_back({section_page_geometry(ctx, section.properties), starts[i], start});
        }
    }
    if (has_headers_or_footers(document) || document.watermark) ctx.record(DocDivergence::HeadersFootersUnmapped);
    if (document.watermark || document.page_background || !document.comments.empty() ||
        !document.footnotes.empty() || !document.endnotes.empty()) {
        ctx.record(DocDivergence::DocumentFeatureUnpainted);
    }
    return out;
}

render::pdf::PdfImage DocumentImages::image(const std::string&, const std::string& key) {
    const std::optional<std::string> bytes = docs::find_image_bytes(key);
    if (!bytes) return render::pdf::image::Unsupported{};
    return render::pdf::pdf_image_from_bytes({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

std::expected<DocumentPdf, std::string> export_document_engine_pdf(const docs::Document& document) {
    DocumentLayoutConversion conversion = document_layout_input(document);
    DocRenderContext& ctx = conversion.context;

    ExportFonts loaded = load_export_fonts(requested_families(ctx.font_requests), fonts::FontDatabase::system());
    add_coverage_fonts(loaded.fonts, uncovered_characters(block_texts(conversion.input.blocks), loaded.fonts));
    for (const std::string& name : loaded.divergences) {
        ctx.record(name == font_unresolved_divergence ? DocDivergence::FontUnresolved : DocDivergence::FontSubstituted);
    }

    const render::LaidOutDocument laid = render::paginate_document(conversion.input, loaded.fonts);
    if (laid.cut) return std::unexpected(std::string(document_too_large_message));

    render::pdf::PdfWriteOptions options;
    options.dpi = ctx.dpi;
    options.page_per_list = false;
    DocumentImages images;
    render::pdf::PdfWriteResult written =
        render::pdf::write_pdf_file({render::pdf::document_display_list(laid, loaded.fonts)}, options, &images);

    std::vector<std::string> writer_names;
    for (const render::PdfNote note : written.notes) writer_names.emplace_back(render::pdf_note_code(note));
    std::vector<std::string> document_names;
    for (const DocDivergence code : ctx.divergences) document_names.emplace_back(doc_divergence_name(code));
    return DocumentPdf{std::move(written.pdf), merge_divergences(writer_names, document_names), written.page_count};
}

}  // namespace ondrel::app::pdf_engine
