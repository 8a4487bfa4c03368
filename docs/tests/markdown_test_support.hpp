#pragma once
// A compact text form of a document for Markdown tests: what a reader sees (block kinds, styles,
// text and its formatting), not how the runs are cut. Runs of equal formatting are joined, so
// tests compare text and formatting only.
#include <string>
#include <variant>

#include "docs/model/document.hpp"

namespace ondrel::docs::testing {

// "**" bold, "_" italic, "~~" struck, "`" code font, "[text](href)" link, "⏎" line break,
// "{img alt WxH}" picture.
inline std::string describe_runs(const std::vector<Run>& runs) {
    std::string out;
    std::string text;
    const Run* style = nullptr;
    const auto same = [](const Run& a, const Run& b) {
        return a.bold == b.bold && a.italic == b.italic && a.strike == b.strike && a.font_family == b.font_family &&
               a.href == b.href;
    };
    const auto close = [&] {
        if (style == nullptr) return;
        std::string open = std::string(style->bold ? "**" : "") + (style->italic ? "_" : "") + (style->strike ? "~~" : "") +
                           (style->font_family ? "`" : "");
        std::string shut(open.rbegin(), open.rend());
        std::string piece = open + text + shut;
        out += style->href ? "[" + piece + "](" + *style->href + ")" : piece;
        style = nullptr;
        text.clear();
    };
    for (const Run& run : runs) {
        if (run.line_break || run.inline_image) {
            close();
            if (run.line_break) out += "⏎";
            if (const auto& image = run.inline_image) {
                out += "{img " + image->alt.value_or("") + " " + std::to_string(image->width_emu) + "x" +
                       std::to_string(image->height_emu) + (run.href ? " link" : "") + "}";
            }
            continue;
        }
        if (style != nullptr && !same(*style, run)) close();
        style = &run;
        text += run.text;
    }
    close();
    return out;
}

inline std::string describe_block(const Block& block);

inline std::string describe_blocks(const std::vector<Block>& blocks, std::string_view separator = " | ") {
    std::string out;
    for (const Block& block : blocks) {
        if (!out.empty()) out += separator;
        out += describe_block(block);
    }
    return out;
}

inline std::string alignment_name(const std::optional<ParagraphAlignment>& alignment) {
    if (!alignment) return "";
    switch (*alignment) {
        case ParagraphAlignment::Left: return "@left";
        case ParagraphAlignment::Center: return "@center";
        case ParagraphAlignment::Right: return "@right";
        case ParagraphAlignment::Justify: return "@justify";
    }
    return "";
}

inline std::string describe_block(const Block& block) {
    if (const auto* p = std::get_if<Paragraph>(&block.value)) {
        if (p->borders && p->borders->bottom && p->runs.empty()) return "hr";
        std::string out = "p";
        if (p->style_id) out += "{" + *p->style_id + "}";
        out += alignment_name(p->alignment);
        for (const BookmarkMarker& marker : p->bookmarks) {
            if (const auto* start = std::get_if<BookmarkStart>(&marker.boundary)) {
                out += "#" + start->name + "=" + std::to_string(start->id);
            }
        }
        return out + ":" + describe_runs(p->runs);
    }
    if (const auto* h = std::get_if<Heading>(&block.value)) {
        return "h" + std::to_string(h->level) + alignment_name(h->alignment) + ":" + describe_runs(h->runs);
    }
    if (const auto* list = std::get_if<List>(&block.value)) {
        std::string out = list->kind == ListKind::Numbered ? "ol[" : "ul[";
        for (std::size_t i = 0; i < list->items.size(); ++i) {
            if (i > 0) out += ";";
            out += std::to_string(list->items[i].level) + ":" + describe_runs(list->items[i].runs);
        }
        return out + "]";
    }
    if (const auto* table = std::get_if<Table>(&block.value)) {
        std::string out = "table[";
        for (std::size_t r = 0; r < table->rows.size(); ++r) {
            if (r > 0) out += "/";
            for (std::size_t c = 0; c < table->rows[r].cells.size(); ++c) {
                if (c > 0) out += ",";
                out += describe_blocks(table->rows[r].cells[c].blocks, "+");
            }
        }
        return out + "]";
    }
    return "block" + std::to_string(block.value.index());
}

}  // namespace ondrel::docs::testing
