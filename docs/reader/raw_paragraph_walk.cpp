// The raw paragraph walks and classifiers; see raw_paragraph_walk.hpp.
#include "docs/reader/raw_paragraph_walk.hpp"

#include <unordered_set>

#include "docs/package/value_parsers.hpp"
#include "docs/package/xml_scan.hpp"
#include "docs/passes/marker_text.hpp"
#include "docs/preservation/drawing_scans.hpp"
#include "docs/preservation/paragraph_scans.hpp"
#include "docs/reader/reader_context.hpp"

namespace ondrel::docs::reader {
namespace {

using preservation::find_paragraph_close;
using preservation::paragraph_open_tag_at;

bool walk_starts_at(std::string_view xml, std::size_t at, std::string_view token) {
    return at <= xml.size() && xml.substr(at).starts_with(token);
}

bool walk_is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct ChildElement {
    std::string_view name;
    std::string_view xml;
};

// The top-level child elements of a fragment, white space and comments skipped; none when text
// stands between elements or an element cannot be delimited.
std::optional<std::vector<ChildElement>> child_elements(std::string_view fragment) {
    std::vector<ChildElement> out;
    std::size_t i = 0;
    while (i < fragment.size()) {
        if (walk_is_blank(fragment[i])) {
            ++i;
            continue;
        }
        if (fragment[i] != '<') return std::nullopt;
        if (walk_starts_at(fragment, i, "<!--")) {
            const auto end = fragment.find("-->", i + 4);
            if (end == std::string_view::npos) return std::nullopt;
            i = end + 3;
            continue;
        }
        if (walk_starts_at(fragment, i, "</")) return std::nullopt;
        const auto name_end = fragment.find_first_of("\t\n\r />", i + 1);
        if (name_end == std::string_view::npos) return std::nullopt;
        const std::string_view name = fragment.substr(i + 1, name_end - i - 1);
        const auto end = passes::nested_element_end(fragment, i, name);
        if (!end) return std::nullopt;
        out.push_back({name, fragment.substr(i, *end - i)});
        i = *end;
    }
    return out;
}

bool picture_drawing(std::string_view drawing) {
    return drawing.find("<wp:anchor") == std::string_view::npos && !preservation::drawing_has_picture_extras(drawing) &&
           drawing.find("<pic:pic") != std::string_view::npos;
}

// A paragraph's slice and where the walk resumes after it.
struct Slice {
    std::string_view xml;
    std::size_t resume = 0;
};

Slice paragraph_slice(std::string_view text, std::size_t start, const preservation::ParagraphOpen& open) {
    if (open.self_closing) return {text.substr(start, open.after - start), open.after};
    const auto [close, after] = find_paragraph_close(text, open.after);
    return {text.substr(start, close - start), after};
}

bool cell_table_tag(std::string_view text, std::size_t at, std::string_view prefix) {
    if (!walk_starts_at(text, at, prefix) || at + prefix.size() >= text.size()) return false;
    const char c = text[at + prefix.size()];
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '>';
}

std::size_t past_tag(std::string_view text, std::size_t at) {
    const auto gt = text.find('>', at);
    return gt == std::string_view::npos ? at + 1 : gt + 1;
}

// Visits every paragraph inside a table with its running number.
template <class Visit>
void cell_walk(std::string_view text, const Visit& visit) {
    std::size_t pos = 0;
    std::uint64_t depth = 0;
    while (pos < text.size()) {
        const auto lt = text.find('<', pos);
        if (lt == std::string_view::npos) return;
        if (cell_table_tag(text, lt, "<w:tbl")) {
            ++depth;
            pos = past_tag(text, lt);
        } else if (cell_table_tag(text, lt, "</w:tbl")) {
            if (depth > 0) --depth;
            pos = past_tag(text, lt);
        } else if (const auto open = paragraph_open_tag_at(text, lt)) {
            const Slice slice = paragraph_slice(text, lt, *open);
            if (depth >= 1) visit(slice.xml);
            pos = slice.resume;
        } else {
            pos = lt + 1;
        }
    }
}

// An empty paragraph that ends a section: the structured read makes it a section break, not a
// paragraph, so giving it an ordinal would shift every later paragraph's records onto its
// neighbour.
bool empty_section_end(std::string_view paragraph, const std::optional<std::string_view>& ppr) {
    if (!ppr || ppr->find("<w:sectPr") == std::string_view::npos) return false;
    if (paragraph.find("<w:drawing") != std::string_view::npos || paragraph.find("<w:pict") != std::string_view::npos) {
        return false;
    }
    for (const auto& [start, end] : run_spans(paragraph)) {
        for (const bool empty : preservation::run_break_segments(paragraph.substr(start, end - start))) {
            if (!empty) return false;
        }
    }
    return true;
}

}  // namespace

int tbl_sdt_tag_kind(std::string_view xml, std::size_t pos) {
    const auto boundary = [&](std::size_t at) {
        if (at >= xml.size()) return false;
        const char c = xml[at];
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>';
    };
    for (const std::string_view name : {"w:tbl", "w:sdt"}) {
        if (walk_starts_at(xml, pos, "<" + std::string(name)) && boundary(pos + 1 + name.size())) return 1;
        if (walk_starts_at(xml, pos, "</" + std::string(name)) && boundary(pos + 2 + name.size())) return 0;
    }
    return 2;
}

std::optional<std::size_t> ppr_start_in_paragraph(std::string_view xml, std::size_t pos) {
    while (true) {
        const auto lt = xml.find('<', pos);
        if (lt == std::string_view::npos || paragraph_open_tag_at(xml, lt)) return std::nullopt;
        if (walk_starts_at(xml, lt, "<w:pPr") && lt + 6 < xml.size()) {
            const char c = xml[lt + 6];
            if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '/' || c == '>') return lt;
        }
        pos = lt + 1;
    }
}

std::optional<std::string_view> paragraph_ppr_xml(std::string_view paragraph) {
    const auto tag_end = paragraph.find('>');
    if (tag_end == std::string_view::npos) return std::nullopt;
    const auto start = ppr_start_in_paragraph(paragraph, tag_end + 1);
    if (!start) return std::nullopt;
    const auto gt = paragraph.find('>', *start);
    if (gt == std::string_view::npos || paragraph[gt - 1] == '/') return std::nullopt;
    const std::size_t begin = gt + 1;
    const auto change = paragraph.find("<w:pPrChange", begin);
    const auto close = paragraph.find("</w:pPr>", begin);
    const std::size_t end = std::min({change, close, paragraph.size()});
    return paragraph.substr(begin, end - begin);
}

std::optional<std::string_view> element_content(std::string_view element, std::string_view name) {
    const auto gt = passes::tag_end_outside_quotes(element, 0);
    if (!gt || element[*gt - 1] == '/') return std::nullopt;
    const std::size_t begin = *gt + 1;
    const auto close = element.find("</" + std::string(name) + ">", begin);
    return element.substr(begin, (close == std::string_view::npos ? element.size() : close) - begin);
}

bool is_image_only_paragraph(std::string_view paragraph) {
    if (paragraph.find("<w:txbxContent") != std::string_view::npos) return false;
    if (const auto ppr = paragraph_ppr_xml(paragraph)) {
        if (ppr->find("<w:sectPr") != std::string_view::npos || is_list_paragraph(*ppr)) return false;
        if (const auto style = child_w_val(*ppr, "w:pStyle"); style && is_heading_style(*style)) return false;
    }
    const auto content = element_content(paragraph, "w:p");
    if (!content) return false;
    const auto children = child_elements(*content);
    if (!children) return false;
    std::uint64_t pictures = 0;
    for (const ChildElement& child : *children) {
        if (child.name == "w:pPr" || child.name == "w:proofErr") continue;
        if (child.name != "w:r") return false;
        const auto run_content = element_content(child.xml, "w:r");
        if (!run_content) continue;
        const auto run_children = child_elements(*run_content);
        if (!run_children) continue;
        for (const ChildElement& part : *run_children) {
            if (part.name == "w:rPr" || part.name == "w:lastRenderedPageBreak") continue;
            if (part.name != "w:drawing" || !picture_drawing(part.xml)) return false;
            ++pictures;
        }
    }
    return pictures > 0;
}

RawParagraphIndex index_raw_paragraphs(std::string_view text) {
    RawParagraphIndex index;
    std::unordered_set<std::uint64_t> field_set;
    if (text.find("<w:fldChar") != std::string_view::npos) {
        field_set = preservation::paragraphs_in_multi_paragraph_fields(text);
    }
    std::size_t pos = 0;
    std::uint64_t depth = 0;
    std::uint64_t top = 0;
    while (pos < text.size()) {
        const auto lt = text.find('<', pos);
        if (lt == std::string_view::npos) break;
        const int kind = tbl_sdt_tag_kind(text, lt);
        if (kind != 2) {
            if (kind == 1) {
                ++depth;
            } else if (depth > 0) {
                --depth;
            }
            pos = past_tag(text, lt);
            continue;
        }
        const auto open = paragraph_open_tag_at(text, lt);
        if (!open) {
            pos = lt + 1;
            continue;
        }
        const Slice slice = paragraph_slice(text, lt, *open);
        pos = slice.resume;
        if (depth != 0) continue;
        const bool in_field = field_set.contains(top++);
        if (in_field || preservation::paragraph_has_preserved_markup(slice.xml)) continue;
        const auto ppr = paragraph_ppr_xml(slice.xml);
        const bool list = ppr && is_list_paragraph(*ppr);
        if (is_image_only_paragraph(slice.xml) || empty_section_end(slice.xml, ppr)) continue;
        (list ? index.list : index.body).push_back(slice.xml);
    }
    cell_walk(text, [&](std::string_view paragraph) { index.cell.push_back(paragraph); });
    return index;
}

void for_each_raw_run(const std::vector<std::string_view>& paragraphs, std::string_view needle,
                      const std::function<void(std::uint64_t, std::uint64_t, std::string_view)>& visit) {
    for (std::size_t ordinal = 0; ordinal < paragraphs.size(); ++ordinal) {
        const std::string_view paragraph = paragraphs[ordinal];
        if (paragraph.find(needle) == std::string_view::npos) continue;
        const auto spans = run_spans(paragraph);
        const auto offsets = preservation::model_run_offsets(paragraph);
        for (std::size_t j = 0; j < spans.size(); ++j) {
            visit(ordinal, offsets[j], paragraph.substr(spans[j].first, spans[j].second - spans[j].first));
        }
    }
}

std::uint64_t count_cell_paragraphs(std::string_view text) {
    std::uint64_t count = 0;
    cell_walk(text, [&](std::string_view) { ++count; });
    return count;
}

std::vector<DropCapEntry> scan_drop_caps(const RawParagraphIndex& index) {
    std::vector<DropCapEntry> out;
    for (std::size_t ordinal = 0; ordinal < index.body.size(); ++ordinal) {
        const std::string_view paragraph = index.body[ordinal];
        const auto at = paragraph.find("<w:framePr");
        if (at == std::string_view::npos) continue;
        const auto gt = paragraph.find('>', at);
        if (gt == std::string_view::npos) continue;
        const std::string_view tag = paragraph.substr(at, gt - at);
        if (tag.find("w:dropCap=\"drop\"") == std::string_view::npos &&
            tag.find("w:dropCap='drop'") == std::string_view::npos) {
            continue;
        }
        auto lines_at = tag.find("w:lines=\"");
        if (lines_at == std::string_view::npos) lines_at = tag.find("w:lines='");
        if (lines_at == std::string_view::npos) continue;
        const std::size_t begin = lines_at + 9;
        const auto end = tag.find_first_of("\"'", begin);
        if (end == std::string_view::npos) continue;
        if (const auto lines = parse_plus_decimal(tag.substr(begin, end - begin), 255)) {
            out.push_back({ordinal, static_cast<std::uint8_t>(*lines)});
        }
    }
    return out;
}

}  // namespace ondrel::docs::reader
