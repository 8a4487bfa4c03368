#include "docs/markdown/markdown_export.hpp"

#include <algorithm>
#include <span>
#include <variant>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "docs/markdown/markdown_import.hpp"

namespace ondrel::docs::markdown {
namespace {

constexpr std::string_view kUncheckedBox = "\xE2\x98\x90";
constexpr std::string_view kCheckedBox = "\xE2\x98\x92";

bool style_is(const std::optional<std::string>& style, std::initializer_list<std::string_view> names) {
    if (!style) return false;
    return std::ranges::any_of(names, [&](std::string_view name) { return text::equals_ignoring_ascii_case(*style, name); });
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

template <class F>
std::string map_lines(std::string_view text, F&& each) {
    std::string out;
    bool first = true;
    for (const std::string_view line : split_lines(text)) {
        if (!first) out += '\n';
        first = false;
        out += each(line);
    }
    return out;
}

// One pass into a new string: replacing in place would move the rest of the text once per match.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (; at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start).append(to);
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

bool has_content(const std::vector<Run>& runs) {
    return std::ranges::any_of(runs, [](const Run& run) { return !run.text.empty() || run.inline_image; });
}

class Exporter {
public:
    Exporter(const MarkdownImageMode& mode, const ImageBytes& image_bytes) : writer_(mode, image_bytes) {}

    std::string blocks(const std::vector<Block>& blocks) {
        std::vector<std::string> parts;
        for (std::size_t i = 0; i < blocks.size();) {
            const Block& block = blocks[i];
            if (std::holds_alternative<List>(block.value)) {
                std::size_t end = i;
                while (end < blocks.size() && std::holds_alternative<List>(blocks[end].value)) ++end;
                parts.push_back(lists(std::span(blocks).subspan(i, end - i)));
                i = end;
                continue;
            }
            std::optional<std::string> part;
            if (const auto* paragraph = std::get_if<Paragraph>(&block.value)) {
                part = this->paragraph(*paragraph);
            } else if (const auto* heading = std::get_if<Heading>(&block.value)) {
                part = this->heading(*heading);
            } else if (const auto* table = std::get_if<Table>(&block.value)) {
                if (!table->rows.empty()) part = this->table(*table);
            } else if (auto image = block_as_image(block)) {
                part = writer_.image(*image);
            }
            if (part) parts.push_back(std::move(*part));
            ++i;
        }
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) out += "\n\n";
            out += parts[i];
        }
        out += '\n';
        return out;
    }

    std::vector<MarkdownImageFile> take_images() { return writer_.take_images(); }

private:
    std::optional<std::string> paragraph(const Paragraph& paragraph) {
        if (style_is(paragraph.style_id, {"code", "codigo", kCodeBlockStyle})) return code(paragraph);
        if (!has_content(paragraph.runs)) {
            if (paragraph.borders && paragraph.borders->bottom && !paragraph.borders->top) return "---";
            return std::nullopt;
        }
        const std::string escaped =
            map_lines(writer_.runs(paragraph.runs, false), [](std::string_view line) { return escape_markdown_line_start(line); });
        if (style_is(paragraph.style_id, {"quote", "intensequote"})) {
            return map_lines(escaped, [](std::string_view line) { return "> " + std::string(line); });
        }
        if (text::trim(escaped).empty()) return std::nullopt;
        return escaped;
    }

    static std::string code(const Paragraph& paragraph) {
        std::string language;
        for (const BookmarkMarker& marker : paragraph.bookmarks) {
            const auto* start = std::get_if<BookmarkStart>(&marker.boundary);
            if (start != nullptr && start->name.starts_with(kCodeBookmarkPrefix)) {
                language = start->name.substr(kCodeBookmarkPrefix.size());
                break;
            }
        }
        std::string code;
        for (const Run& run : paragraph.runs) code += run.line_break ? std::string("\n") : run.text;
        if (language == kFrontMatterLanguage) return "---\n" + code + "\n---";
        const std::string_view fence = code.find("```") != std::string::npos ? "~~~~" : "```";
        return std::string(fence) + language + "\n" + code + "\n" + std::string(fence);
    }

    std::string heading(const Heading& heading) {
        const std::size_t level = std::clamp<std::size_t>(heading.level, 1, 6);
        std::string text = writer_.runs(heading.runs, false);
        replace_all(text, "\\\n", " ");
        return std::string(level, '#') + " " + std::string(text::trim(text));
    }

    std::string lists(std::span<const Block> blocks) {
        std::vector<std::size_t> indents;
        std::string out;
        for (const Block& block : blocks) {
            const List& list = std::get<List>(block.value);
            std::vector<std::size_t> counters;
            for (const ListItem& item : list.items) {
                const std::size_t level = item.level;
                if (indents.size() > level) indents.resize(level);
                const std::size_t parent = indents.empty() ? 0 : indents.back();
                if (counters.size() > level) {
                    counters.resize(level + 1);
                } else {
                    counters.resize(level + 1, 0);
                }
                ++counters[level];
                const std::string marker = list.kind == ListKind::Numbered ? std::to_string(counters[level]) + "." : "-";
                auto [task, body] = task_and_body(item.runs);
                const std::size_t content_indent = parent + marker.size() + 1;
                indents.push_back(content_indent);
                replace_all(body, "\n", "\n" + std::string(content_indent, ' '));
                if (!out.empty()) out += '\n';
                out += std::string(parent, ' ') + marker + " " + std::string(task) + body;
            }
        }
        return out;
    }

    std::pair<std::string_view, std::string> task_and_body(const std::vector<Run>& runs) {
        if (!runs.empty()) {
            const std::string& first = runs.front().text;
            const auto marker_of = [&](std::string_view box) { return first == box || first == std::string(box) + " "; };
            const std::string_view task = marker_of(kUncheckedBox) ? "[ ] " : marker_of(kCheckedBox) ? "[x] " : "";
            if (!task.empty()) {
                const std::vector<Run> rest(runs.begin() + 1, runs.end());
                return {task, writer_.runs(rest, false)};
            }
        }
        std::string body = writer_.runs(runs, false);
        const std::string unchecked = std::string(kUncheckedBox) + " ";
        const std::string checked = std::string(kCheckedBox) + " ";
        if (body.starts_with(unchecked)) return {"[ ] ", body.substr(unchecked.size())};
        if (body.starts_with(checked)) return {"[x] ", body.substr(checked.size())};
        return {"", std::move(body)};
    }

    std::vector<std::string> cell_texts(const std::vector<Block>& blocks) {
        std::vector<std::string> texts;
        for (const Block& block : blocks) {
            if (const auto* paragraph = std::get_if<Paragraph>(&block.value)) {
                texts.push_back(writer_.runs(paragraph->runs, true));
            } else if (const auto* heading = std::get_if<Heading>(&block.value)) {
                texts.push_back(writer_.runs(heading->runs, true));
            } else if (const auto* list = std::get_if<List>(&block.value)) {
                std::string items;
                for (std::size_t i = 0; i < list->items.size(); ++i) {
                    if (i > 0) items += "<br>";
                    items += writer_.runs(list->items[i].runs, true);
                }
                texts.push_back(std::move(items));
            } else if (auto image = block_as_image(block)) {
                texts.push_back(writer_.image(*image));
            }
        }
        return texts;
    }

    std::string cell_text(const TableCell& cell) {
        std::string text;
        const std::vector<std::string> texts = cell_texts(cell.blocks);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) text += "<br>";
            text += texts[i];
        }
        replace_all(text, "|", "\\|");
        replace_all(text, "\\\\|", "\\|");
        return text;
    }

    static std::string_view alignment_marker(const TableRow* header, std::size_t column) {
        if (header == nullptr || column >= header->cells.size()) return "---";
        for (const Block& block : header->cells[column].blocks) {
            std::optional<ParagraphAlignment> alignment;
            if (const auto* paragraph = std::get_if<Paragraph>(&block.value)) alignment = paragraph->alignment;
            if (const auto* heading = std::get_if<Heading>(&block.value)) alignment = heading->alignment;
            if (!alignment) continue;
            switch (*alignment) {
                case ParagraphAlignment::Left: return ":---";
                case ParagraphAlignment::Center: return ":---:";
                case ParagraphAlignment::Right: return "---:";
                case ParagraphAlignment::Justify: return "---";
            }
        }
        return "---";
    }

    std::string table(const Table& table) {
        std::size_t columns = 1;
        for (const TableRow& row : table.rows) columns = std::max(columns, row.cells.size());
        const auto row_line = [&](const std::vector<std::string>& cells) {
            std::string line = "| ";
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i > 0) line += " | ";
                line += cells[i];
            }
            return line + " |";
        };
        std::vector<std::string> lines;
        for (const TableRow& row : table.rows) {
            std::vector<std::string> cells;
            for (std::size_t i = 0; i < columns; ++i) cells.push_back(i < row.cells.size() ? cell_text(row.cells[i]) : "");
            lines.push_back(row_line(cells));
            if (lines.size() == 1) {
                std::vector<std::string> markers;
                for (std::size_t i = 0; i < columns; ++i) markers.emplace_back(alignment_marker(&table.rows.front(), i));
                lines.push_back(row_line(markers));
            }
        }
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) out += '\n';
            out += lines[i];
        }
        return out;
    }

    MarkdownInlineWriter writer_;
};

}  // namespace

std::string escape_markdown_line_start(std::string_view line) {
    const std::string_view rest = text::trim_start(line);
    const std::string_view white = line.substr(0, line.size() - rest.size());
    if (rest == "+" || rest == "-" || rest.starts_with("- ") || rest.starts_with("+ ") || rest.starts_with("---") ||
        rest.starts_with("===")) {
        return std::string(white) + "\\" + std::string(rest);
    }
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    const std::string_view after = rest.substr(digits);
    if (digits > 0 && (after.starts_with(". ") || after.starts_with(") ") || after == ".")) {
        return std::string(white) + std::string(rest.substr(0, digits)) + "\\" + std::string(after);
    }
    return std::string(line);
}

MarkdownExport document_to_markdown(const Document& document, const MarkdownImageMode& mode,
                                    const ImageBytes& image_bytes) {
    Exporter exporter(mode, image_bytes);
    MarkdownExport result;
    result.markdown = exporter.blocks(document.blocks);
    result.images = exporter.take_images();
    result.losses = convert::collect_markdown_losses(document);
    return result;
}

}  // namespace ondrel::docs::markdown
