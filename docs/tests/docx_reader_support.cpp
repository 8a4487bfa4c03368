#include "docx_reader_support.hpp"

#include <type_traits>

#include "docs/model/enum_text.hpp"

namespace ondrel::docs::reader::testing {
namespace {

std::string describe_run(const Run& run) {
    if (run.line_break) return "<br>";
    if (run.column_break) return "<col>";
    if (run.page_break) return "<page>";
    std::string flags;
    auto flag = [&](const std::string& f) { flags += (flags.empty() ? "" : ",") + f; };
    if (run.bold) flag("b");
    if (run.italic) flag("i");
    if (run.underline) flag("u");
    if (run.strike) flag("s");
    if (run.size) flag("sz=" + std::to_string(*run.size));
    if (run.color) flag("color=" + *run.color);
    if (run.font_family) flag("font=" + *run.font_family);
    if (run.highlight) flag("hl=" + *run.highlight);
    if (run.vert_align) flag(*run.vert_align == VertAlign::Superscript ? "sup" : *run.vert_align == VertAlign::Subscript ? "sub" : "base");
    if (run.hyperlink_style) flag("linkstyle");
    if (run.href) flag("href=" + *run.href);
    if (run.revision) {
        flag(std::string(run.revision->type == RevisionType::Insertion ? "ins:" : "del:") + run.revision->author +
             (run.revision->timestamp_utc ? "@" + *run.revision->timestamp_utc : ""));
    }
    if (run.inline_image) flag("img=" + run.inline_image->source_path_in_zip);
    std::string text = run.text == "\xEF\xBF\xBC" ? "#" : run.text;
    return flags.empty() ? text : text + "{" + flags + "}";
}

std::string describe_runs(const std::vector<Run>& runs) {
    std::string out;
    for (std::size_t i = 0; i < runs.size(); ++i) out += (i ? "|" : "") + describe_run(runs[i]);
    return out;
}

std::string describe_bookmarks(const std::vector<BookmarkMarker>& marks) {
    std::string out;
    for (const auto& m : marks) {
        if (const auto* s = std::get_if<BookmarkStart>(&m.boundary)) out += " bm<" + s->name + "@" + std::to_string(m.run_index);
        else out += " bm>" + std::to_string(std::get<BookmarkEnd>(m.boundary).id) + "@" + std::to_string(m.run_index);
    }
    return out;
}

std::string describe_block(const Block& block) {
    return std::visit(
        [](const auto& b) -> std::string {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, Paragraph>) {
                std::string head = "P";
                if (b.style_id) head += "(" + *b.style_id + ")";
                if (b.alignment) head += "^" + std::to_string(static_cast<int>(*b.alignment));
                if (b.indent) {
                    head += "<" + (b.indent->left ? std::to_string(*b.indent->left) : "-") + "," +
                            (b.indent->hanging ? "h" + std::to_string(*b.indent->hanging)
                                               : b.indent->first_line ? "f" + std::to_string(*b.indent->first_line) : "-") +
                            ">";
                }
                if (b.space_before_twips || b.space_after_twips || b.line_spacing_twips) {
                    auto v = [](const auto& o) { return o ? std::to_string(*o) : std::string("-"); };
                    head += "~" + v(b.space_before_twips) + "/" + v(b.space_after_twips) + "/" + v(b.line_spacing_twips);
                }
                return head + "[" + describe_runs(b.runs) + "]" + describe_bookmarks(b.bookmarks);
            } else if constexpr (std::is_same_v<T, Heading>) {
                return "H" + std::to_string(b.level) + (b.style_id ? "(" + *b.style_id + ")" : "") + "[" +
                       describe_runs(b.runs) + "]";
            } else if constexpr (std::is_same_v<T, List>) {
                std::string out = std::string("L(") + (b.kind == ListKind::Bullet ? "bullet" : "numbered") + " #" +
                                  (b.num_id ? std::to_string(*b.num_id) : "-") + ")[";
                for (std::size_t i = 0; i < b.items.size(); ++i) {
                    out += (i ? ";" : "") + std::to_string(b.items[i].level) + ":" + describe_runs(b.items[i].runs);
                }
                return out + "]";
            } else if constexpr (std::is_same_v<T, Table>) {
                std::string out = "T[";
                for (std::size_t r = 0; r < b.rows.size(); ++r) {
                    out += (r ? "/" : "") + std::string("[");
                    for (std::size_t c = 0; c < b.rows[r].cells.size(); ++c) {
                        const TableCell& cell = b.rows[r].cells[c];
                        out += (c ? ";" : "");
                        if (cell.grid_span) out += "span" + std::to_string(*cell.grid_span) + ":";
                        if (cell.v_merge) out += *cell.v_merge == VMerge::Restart ? "vr:" : "vc:";
                        if (cell.width_twips) out += "w" + std::to_string(*cell.width_twips) + ":";
                        if (cell.shading) out += "fill" + *cell.shading + ":";
                        out += describe(cell.blocks);
                    }
                    out += "]";
                }
                return out + "]";
            } else if constexpr (std::is_same_v<T, Image>) {
                return "I(" + b.source_path_in_zip + " " + std::to_string(b.width_emu) + "x" +
                       std::to_string(b.height_emu) + (b.alt ? " alt=" + *b.alt : "") + ")";
            } else if constexpr (std::is_same_v<T, SectionBreak>) {
                return b.sect_pr_xml ? "S*" : "S";
            } else if constexpr (std::is_same_v<T, RawXml>) {
                // The kind, then for a content control the blocks read from it.
                std::string out = "X(" + std::string(EnumTexts<RawXmlKind>::texts[static_cast<std::size_t>(b.kind)]) + ")";
                if (b.content_blocks && !b.content_blocks->empty()) out += "{" + describe(*b.content_blocks) + "}";
                return out;
            } else {
                return "?";
            }
        },
        block.value);
}

}  // namespace

std::string describe(const std::vector<Block>& blocks) {
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) out += (i ? " " : "") + describe_block(blocks[i]);
    return out;
}

}  // namespace ondrel::docs::reader::testing
