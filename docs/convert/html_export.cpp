#include "docs/convert/html_export.hpp"


namespace ondrel::docs::convert {

namespace {

template <typename... Ts>
struct Overload : Ts... {
    using Ts::operator()...;
};

void write_html_list(std::string& out, const List& list) {
    const std::string_view tag = list.kind == ListKind::Numbered ? "ol" : "ul";
    const std::string open = "<" + std::string(tag) + ">\n";
    const std::string close = "</" + std::string(tag) + ">\n";
    out += open;
    unsigned depth = 0;
    for (const ListItem& item : list.items) {
        for (; depth < item.level; ++depth) out += open;
        for (; depth > item.level; --depth) out += close;
        out += "<li>";
        write_html_runs(out, item.runs);
        out += "</li>\n";
    }
    for (; depth > 0; --depth) out += close;
    out += close;
}

}  // namespace

bool is_unsafe_link(std::string_view href) {
    // Browsers ignore leading spaces and controls and any tab or line feed inside the scheme, and
    // compare it without case; do the same before looking at it.
    std::string scheme;
    for (char c : href) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20) {
            if (scheme.empty() || c == '\t' || c == '\n' || c == '\r') continue;
            break;
        }
        if (c == ':') break;
        if (scheme.size() > 16) return false;
        scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::size_t colon = href.find(':');
    if (colon == std::string_view::npos) return false;
    return scheme == "javascript" || scheme == "vbscript" || scheme == "data";
}

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
                out += c;
        }
    }
    return out;
}

void write_html_alignment(std::string& out, const std::optional<ParagraphAlignment>& alignment) {
    if (!alignment) return;
    switch (*alignment) {
        case ParagraphAlignment::Center: out += " style=\"text-align: center;\""; break;
        case ParagraphAlignment::Right: out += " style=\"text-align: right;\""; break;
        case ParagraphAlignment::Justify: out += " style=\"text-align: justify;\""; break;
        case ParagraphAlignment::Left: break;
    }
}

void write_html_runs(std::string& out, const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        std::string s = escape_html(run.text);
        if (run.bold) s = "<strong>" + s + "</strong>";
        if (run.italic) s = "<em>" + s + "</em>";
        if (run.underline) s = "<u>" + s + "</u>";
        if (run.href && !is_unsafe_link(*run.href)) {
            s = "<a href=\"" + escape_html(*run.href) + "\">" + s + "</a>";
        }
        out += s;
    }
}

void write_html_block(std::string& out, const Block& block) {
    std::visit(
        Overload{
            [&](const Paragraph& p) {
                out += "<p";
                write_html_alignment(out, p.alignment);
                out += ">";
                write_html_runs(out, p.runs);
                out += "</p>\n";
            },
            [&](const Heading& h) {
                const unsigned level = h.level == 0 ? 1u : (h.level > 6 ? 6u : h.level);
                const std::string n = std::to_string(level);
                out += "<h" + n;
                write_html_alignment(out, h.alignment);
                out += ">";
                write_html_runs(out, h.runs);
                out += "</h" + n + ">\n";
            },
            [&](const List& list) { write_html_list(out, list); },
            [&](const Table& table) {
                out += "<table>\n";
                for (const TableRow& row : table.rows) {
                    out += "<tr>\n";
                    for (const TableCell& cell : row.cells) {
                        out += "<td>";
                        for (const Block& inner : cell.blocks) write_html_block(out, inner);
                        out += "</td>\n";
                    }
                    out += "</tr>\n";
                }
                out += "</table>\n";
            },
            [&](const Image&) { out += "<p><!-- imagem omitida no export HTML --></p>\n"; },
            [&](const PageBreak&) { out += "<hr style=\"page-break-after: always;\">\n"; },
            [&](const SectionBreak&) { out += "<hr>\n"; },
            [](const auto&) {},
        },
        block.value);
}

std::string document_to_html(const Document& document) {
    std::string out =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n";
    for (const Block& block : document.blocks) write_html_block(out, block);
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace ondrel::docs::convert
