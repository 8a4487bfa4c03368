// One paragraph onto the pages: runs become words with a font, size and colour; words are packed
// into lines that fit the text area less the indent; each line is one TextOp per stretch of
// like-formatted text. Only space characters separate words.
#include <algorithm>
#include <cmath>

#include "src/pdf_export/docs_renderer.hpp"
#include "src/pdf_export/text_metrics.hpp"

namespace ondrel::app::pdf_export {

namespace {

struct TextChunk {
    std::string text;
    double size = 11;
    PdfColor color;
    StandardFont font = StandardFont::Helvetica;
};

using TextLine = std::vector<TextChunk>;

struct LineBuilder {
    std::vector<TextLine> lines;
    TextLine current;
    double current_width = 0;
};

double chunk_width(const TextChunk& chunk) { return text_width(chunk.text, chunk.size, is_bold(chunk.font)); }

double line_width(const TextLine& line) {
    double width = 0;
    for (const auto& chunk : line) width += chunk_width(chunk);
    return width;
}

bool same_format(const TextChunk& chunk, StandardFont font, double size, const PdfColor& color) {
    return chunk.font == font && std::abs(chunk.size - size) <= 0.01 && chunk.color == color;
}

std::size_t next_boundary(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
}

// Bytes of the longest start of the text that fits the width, at least one character.
std::size_t longest_fitting_start(std::string_view text, double available, double size, bool bold) {
    std::size_t cut = next_boundary(text, 0);
    while (cut < text.size()) {
        const std::size_t next = next_boundary(text, cut);
        if (text_width(text.substr(0, next), size, bold) > available) break;
        cut = next;
    }
    return cut;
}

void wrap_text_lines(double available, std::string_view word, StandardFont font, double size, const PdfColor& color,
                     LineBuilder& builder) {
    const bool bold = is_bold(font);
    std::string rest(word);
    double word_width = text_width(rest, size, bold);
    if (utf8_code_points(rest).size() >= 2 && word_width > available) {
        if (!builder.current.empty()) {
            builder.lines.push_back(std::exchange(builder.current, {}));
            builder.current_width = 0;
        }
        while (text_width(rest, size, bold) > available) {
            const std::size_t cut = longest_fitting_start(rest, available, size, bold);
            if (cut >= rest.size()) break;  // a single character wider than the line
            builder.lines.push_back({TextChunk{rest.substr(0, cut), size, color, font}});
            rest.erase(0, cut);
        }
        word_width = text_width(rest, size, bold);
    }
    if (builder.current.empty()) {
        builder.current.push_back({rest, size, color, font});
        builder.current_width = word_width;
        return;
    }
    const double space = text_width(" ", size, bold);
    if (builder.current_width + space + word_width <= available) {
        auto& last = builder.current.back();
        if (same_format(last, font, size, color)) {
            last.text += " " + rest;
        } else {
            builder.current.push_back({" " + rest, size, color, font});
        }
        builder.current_width += space + word_width;
        return;
    }
    builder.lines.push_back(std::exchange(builder.current, {TextChunk{rest, size, color, font}}));
    builder.current_width = word_width;
}

}  // namespace

void layout_text_block(DocsRenderer& renderer, const std::vector<docs::Run>& runs, BlockAlignment alignment,
                       double default_size, bool bold, double indent, const std::optional<std::string>& prefix) {
    const double content = renderer.content_width();
    const double available = std::max(content - indent, 20.0);
    LineBuilder builder;
    const PdfColor black;
    if (prefix) wrap_text_lines(available, *prefix, StandardFont::Helvetica, default_size, black, builder);
    for (const auto& run : runs) {
        const double size = std::clamp(run.size ? *run.size / 2.0 : default_size, 4.0, 144.0);
        const auto font = static_cast<StandardFont>((run.italic ? 2 : 0) + (run.bold || bold ? 1 : 0));
        const auto parsed = run.color ? parse_pdf_color(*run.color) : std::nullopt;
        const PdfColor color = parsed.value_or(black);
        std::string_view text = run.text;
        while (true) {
            const std::size_t space = text.find(' ');
            const auto piece = text.substr(0, space);
            if (!piece.empty()) wrap_text_lines(available, piece, font, size, color, builder);
            if (space == std::string_view::npos) break;
            text.remove_prefix(space + 1);
        }
    }
    if (!builder.current.empty()) builder.lines.push_back(std::move(builder.current));
    if (builder.lines.empty()) builder.lines.emplace_back();
    for (const auto& line : builder.lines) {
        if (line_width(line) > available) {
            add_warning_once(renderer.warnings, warning_text::kTextOverflowCode, warning_text::kTextOverflowMessage);
        }
    }
    for (const auto& line : builder.lines) {
        double line_size = default_size;
        for (const auto& chunk : line) line_size = std::max(line_size, chunk.size);
        if (renderer.cursor - line_size * 1.3 < renderer.geometry.margin_bottom) start_new_page(renderer);
        const double baseline = renderer.cursor - line_size;
        const double free = content - indent - line_width(line);
        const double offset = alignment == BlockAlignment::Right    ? std::max(free, 0.0)
                              : alignment == BlockAlignment::Center ? std::max(free * 0.5, 0.0)
                                                                    : 0.0;
        double x = renderer.geometry.margin_left + indent + offset;
        auto& page = renderer.current_page();
        for (const auto& chunk : line) {
            page.ops.emplace_back(TextOp{chunk.text, x, baseline, chunk.size, chunk.color, chunk.font});
            x += chunk_width(chunk);
        }
        renderer.cursor -= line_size * 1.3;
    }
    renderer.cursor -= 3;
}

}  // namespace ondrel::app::pdf_export
