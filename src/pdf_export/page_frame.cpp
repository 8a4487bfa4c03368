// Every page carries the same header and footer: one grey 9-point line each (the first line of
// text of the document's header or footer blocks) and at most one logo each. Page fields become
// markers: "{PAGE}" is filled per page, "{NUMPAGES}" once the last page is known.
#include <algorithm>
#include <cctype>

#include "docs/image/image_cache.hpp"
#include "docs/page_field_kind.hpp"
#include "src/pdf_export/docs_renderer.hpp"
#include "src/pdf_export/pdf_images.hpp"
#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {

namespace {

constexpr PdfColor kHeaderGrey{0.35, 0.35, 0.35};

std::string_view trim_white(std::string_view text) {
    const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

PdfPage& DocsRenderer::current_page() {
    if (pages.empty()) pages.emplace_back();  // the walk starts a page first; never reached
    return pages.back();
}

double DocsRenderer::content_width() const {
    return std::max(geometry.width - geometry.margin_left - geometry.margin_right, 40.0);
}

std::string runs_text(const std::vector<docs::Run>& runs, bool literal) {
    std::string out;
    for (const auto& run : runs) {
        if (literal) {
            out += run.text;
            continue;
        }
        const auto instruction =
            run.field_instr ? std::optional<std::string_view>(*run.field_instr) : std::optional<std::string_view>();
        switch (docs::page_field_kind(instruction)) {
        case docs::PageFieldKind::Page: out += "{PAGE}"; break;
        case docs::PageFieldKind::NumPages:
        case docs::PageFieldKind::SectionPages: out += "{NUMPAGES}"; break;
        case docs::PageFieldKind::Other: out += run.text; break;
        }
    }
    return out;
}

void block_text_lines(const std::vector<docs::Block>& blocks, bool literal, std::vector<std::string>& lines) {
    for (const auto& block : blocks) {
        std::visit(
            [&](const auto& b) {
                using T = std::decay_t<decltype(b)>;
                if constexpr (std::is_same_v<T, docs::Paragraph> || std::is_same_v<T, docs::Heading>) {
                    lines.push_back(runs_text(b.runs, literal));
                } else if constexpr (std::is_same_v<T, docs::List>) {
                    for (const auto& item : b.items) {
                        lines.push_back(std::string(2u * item.level, ' ') + "- " + runs_text(item.runs, literal));
                    }
                } else if constexpr (std::is_same_v<T, docs::Table>) {
                    for (const auto& row : b.rows) {
                        std::string line;
                        for (std::size_t c = 0; c < row.cells.size(); ++c) {
                            std::vector<std::string> cell_lines;
                            block_text_lines(row.cells[c].blocks, literal, cell_lines);
                            std::string cell;
                            for (std::size_t k = 0; k < cell_lines.size(); ++k) cell += (k ? " " : "") + cell_lines[k];
                            line += (c ? "  " : "") + cell;
                        }
                        lines.push_back(std::move(line));
                    }
                } else if constexpr (std::is_same_v<T, docs::Image>) {
                    lines.emplace_back("[imagem]");
                } else if constexpr (std::is_same_v<T, docs::PageBreak> || std::is_same_v<T, docs::SectionBreak>) {
                    lines.emplace_back();
                } else if constexpr (std::is_same_v<T, docs::TableOfContents> ||
                                     std::is_same_v<T, docs::TableOfFigures>) {
                    for (const auto& entry : b.entries) lines.push_back(entry.text);
                }
            },
            block.value);
    }
}

std::optional<std::string> first_text_line(const std::vector<docs::Block>& blocks) {
    std::vector<std::string> lines;
    block_text_lines(blocks, false, lines);
    for (auto& line : lines) {
        const auto trimmed = trim_white(line);
        if (!trimmed.empty() && trimmed != "[imagem]") return std::move(line);
    }
    return std::nullopt;
}

const docs::Image* find_first_image(const std::vector<docs::Block>& blocks) {
    for (const auto& block : blocks) {
        if (const auto* image = std::get_if<docs::Image>(&block.value)) return image;
        if (const auto* table = std::get_if<docs::Table>(&block.value)) {
            for (const auto& row : table->rows) {
                for (const auto& cell : row.cells) {
                    if (const auto* found = find_first_image(cell.blocks)) return found;
                }
            }
        }
    }
    return nullptr;
}

std::pair<double, double> fit_picture(const docs::Image& image, const PdfImage& prepared, double max_width,
                                      double max_height) {
    double w = image.width_emu / 12700.0;
    double h = image.height_emu / 12700.0;
    if (w < 2 || h < 2) {
        w = prepared.width * 0.75;
        h = prepared.height * 0.75;
    }
    if (w > max_width) {
        h *= max_width / w;
        w = max_width;
    }
    if (h > max_height) {
        w *= max_height / h;
        h = max_height;
    }
    return {w, h};
}

std::optional<PageLogo> prepare_page_logo(DocsRenderer& renderer, const docs::Image* image, bool for_header) {
    if (image == nullptr) return std::nullopt;
    const auto bytes = docs::image_cache_find_by_name(image->image_id);
    auto prepared = bytes ? prepare_docs_pdf_image(*bytes) : std::nullopt;
    if (!prepared) {
        add_warning_once(renderer.warnings, warning_text::kImageFormatCode, warning_text::kLogoFormatMessage);
        return std::nullopt;
    }
    const auto& g = renderer.geometry;
    const double limit = for_header ? std::min(std::max(g.height - g.header_y, 18.0), std::max(g.margin_top, 36.0))
                                    : std::min(std::max(g.footer_y + g.margin_bottom, 18.0), std::max(g.margin_bottom, 36.0));
    const auto [w, h] = fit_picture(*image, *prepared, renderer.content_width(), limit);
    renderer.images.push_back(std::move(*prepared));
    return PageLogo{renderer.images.size() - 1, w, h};
}

std::string substitute_page_fields(std::string_view text, std::size_t page_number) {
    std::string out(text);
    if (out.find("{PAGE}") == std::string::npos && out.find("{NUMPAGES}") == std::string::npos) return out;
    replace_all(out, "{PAGE}", std::to_string(page_number));
    replace_all(out, "{NUMPAGES}", kPageCountMarker);
    return out;
}

void start_new_page(DocsRenderer& renderer) {
    const auto& g = renderer.geometry;
    const std::size_t number = renderer.pages.size() + 1;
    std::optional<std::string> header;
    std::optional<std::string> footer;
    if (renderer.header_text) header = substitute_page_fields(*renderer.header_text, number);
    if (renderer.footer_text) footer = substitute_page_fields(*renderer.footer_text, number);
    const double content = renderer.content_width();
    for (const auto* line : {&header, &footer}) {
        if (*line && utf8_code_points(**line).size() * 9 * 0.5 > content) {
            add_warning_once(renderer.warnings, warning_text::kHeaderUnmeasuredCode,
                             warning_text::kHeaderUnmeasuredMessage);
        }
    }
    PdfPage page;
    page.width = g.width;
    page.height = g.height;
    const auto centred_x = [&](const PageLogo& logo) {
        return g.margin_left + std::max((content - logo.width) * 0.5, 0.0);
    };
    if (renderer.header_logo) {
        const auto& logo = *renderer.header_logo;
        page.ops.emplace_back(ImageOp{logo.image_index, centred_x(logo),
                                      std::min(g.height - logo.height - 2, g.header_y + 2), logo.width, logo.height});
    }
    if (header) page.ops.emplace_back(TextOp{*header, g.margin_left, g.header_y, 9, kHeaderGrey, StandardFont::Helvetica});
    if (renderer.footer_logo) {
        const auto& logo = *renderer.footer_logo;
        page.ops.emplace_back(ImageOp{logo.image_index, centred_x(logo), 4, logo.width, logo.height});
    }
    if (footer) page.ops.emplace_back(TextOp{*footer, g.margin_left, g.footer_y, 9, kHeaderGrey, StandardFont::Helvetica});
    renderer.pages.push_back(std::move(page));
    renderer.cursor = g.height - g.margin_top;
}

}  // namespace ondrel::app::pdf_export
