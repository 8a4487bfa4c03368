#include "docs/convert/rtf.hpp"

#include <cstdint>

#include "core/text/utf8.hpp"

namespace ondrel::docs::convert {

namespace {

void append_unicode_escape(std::string& out, std::uint16_t unit) {
    out += "\\u" + std::to_string(static_cast<std::int16_t>(unit)) + "?";
}

std::string cell_text(const TableCell& cell) {
    std::string text;
    for (const Block& block : cell.blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block.value)) {
            std::string joined;
            for (const Run& run : p->runs) joined += run.text;
            text += escape_rtf(joined);
        }
    }
    return text;
}

}  // namespace

std::string escape_rtf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            ++at;
            switch (byte) {
                case '\\': out += "\\\\"; break;
                case '{': out += "\\{"; break;
                case '}': out += "\\}"; break;
                case '\n': out += "\\line "; break;
                default: out += static_cast<char>(byte);
            }
            continue;
        }
        const char32_t c = text::next_code_point(text, at);
        if (c > 0xFFFF) {
            const char32_t v = c - 0x10000;
            append_unicode_escape(out, static_cast<std::uint16_t>(0xD800 + (v >> 10)));
            append_unicode_escape(out, static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            append_unicode_escape(out, static_cast<std::uint16_t>(c));
        }
    }
    return out;
}

void write_rtf_runs(std::string& out, const std::vector<Run>& runs, bool force_bold) {
    for (const Run& run : runs) {
        const bool bold = force_bold || run.bold;
        if (bold) out += "\\b ";
        if (run.italic) out += "\\i ";
        out += escape_rtf(run.text);
        if (run.italic) out += "\\i0 ";
        if (bold) out += "\\b0 ";
    }
}

std::string document_to_rtf(const Document& document) {
    std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}\n";
    for (const Block& block : document.blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block.value)) {
            write_rtf_runs(out, p->runs, false);
            out += "\\par\n";
        } else if (const auto* h = std::get_if<Heading>(&block.value)) {
            write_rtf_runs(out, h->runs, true);
            out += "\\par\n";
        } else if (const auto* list = std::get_if<List>(&block.value)) {
            for (const ListItem& item : list->items) {
                out += "\\bullet ";
                write_rtf_runs(out, item.runs, false);
                out += "\\par\n";
            }
        } else if (const auto* table = std::get_if<Table>(&block.value)) {
            for (const TableRow& row : table->rows) {
                for (std::size_t i = 0; i < row.cells.size(); ++i) {
                    if (i > 0) out += "\\tab ";
                    out += cell_text(row.cells[i]);
                }
                out += "\\par\n";
            }
        } else if (std::holds_alternative<PageBreak>(block.value)) {
            out += "\\page\n";
        } else if (std::holds_alternative<SectionBreak>(block.value)) {
            out += "\\sect\n";
        }
    }
    out += "}";
    return out;
}

}  // namespace ondrel::docs::convert
