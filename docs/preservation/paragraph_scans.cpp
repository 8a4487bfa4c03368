// Raw scans of paragraph markup; see paragraph_scans.hpp.
#include "docs/preservation/paragraph_scans.hpp"

#include <array>

#include "core/text/utf8.hpp"
#include "docs/preservation/table_raw_preserve.hpp"

namespace ondrel::docs::preservation {
namespace {

constexpr std::string_view kParagraphClose = "</w:p>";

bool starts_at(std::string_view xml, std::size_t at, std::string_view token) {
    return at <= xml.size() && xml.substr(at).starts_with(token);
}

bool contains(std::string_view xml, std::string_view token) { return xml.find(token) != std::string_view::npos; }

// The part's text when it is valid UTF-8 and holds the scan's needle.
std::optional<std::string_view> scannable(std::string_view bytes, std::initializer_list<std::string_view> needles) {
    if (!text::is_valid_utf8(bytes)) return std::nullopt;
    if (needles.size() == 0) return bytes;
    for (const std::string_view needle : needles) {
        if (contains(bytes, needle)) return bytes;
    }
    return std::nullopt;
}

std::vector<RawParagraph> scan_paragraphs(std::string_view bytes, std::initializer_list<std::string_view> needles,
                                          const std::function<std::optional<RawXmlKind>(std::string_view)>& kind_of) {
    std::vector<RawParagraph> out;
    const auto text = scannable(bytes, needles);
    if (!text) return out;
    for_each_story_paragraph(*text, [&](std::uint64_t index, std::string_view paragraph) {
        if (const auto kind = kind_of(paragraph)) out.push_back({std::string(paragraph), index, *kind});
    });
    return out;
}

// The texts of the paragraph's w:instrText elements, raw, in order.
std::vector<std::string_view> instruction_texts(std::string_view paragraph) {
    std::vector<std::string_view> out;
    constexpr std::string_view kOpen = "<w:instrText";
    constexpr std::string_view kClose = "</w:instrText>";
    std::size_t at = 0;
    while ((at = paragraph.find(kOpen, at)) != std::string_view::npos) {
        const auto gt = paragraph.find('>', at);
        if (gt == std::string_view::npos) break;
        if (paragraph[gt - 1] == '/') {
            at = gt + 1;
            continue;
        }
        const auto close = paragraph.find(kClose, gt + 1);
        if (close == std::string_view::npos) break;
        out.push_back(paragraph.substr(gt + 1, close - gt - 1));
        at = close + kClose.size();
    }
    return out;
}

bool ascii_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_legacy_form_field(std::string_view paragraph) {
    if (contains(paragraph, "<w:ffData")) return true;
    for (const std::string_view instruction : instruction_texts(paragraph)) {
        const std::string_view rest = text::trim_start(instruction);
        for (const std::string_view word : {"FORMTEXT", "FORMCHECKBOX", "FORMDROPDOWN"}) {
            if (rest.starts_with(word) && (rest.size() == word.size() || !ascii_word_char(rest[word.size()]))) {
                return true;
            }
        }
    }
    return false;
}

// The field spans of a paragraph: from the run holding a begin field character through the run
// holding the first end after it.
std::vector<std::string_view> field_spans(std::string_view paragraph) {
    constexpr std::string_view kFldChar = "<w:fldChar";
    std::vector<std::string_view> spans;
    std::size_t cursor = 0;
    while (true) {
        const auto tag = paragraph.find(kFldChar, cursor);
        if (tag == std::string_view::npos) break;
        const auto gt = paragraph.find('>', tag);
        if (gt == std::string_view::npos) break;
        cursor = gt + 1;
        if (fld_char_type(paragraph.substr(tag, gt + 1 - tag)) != "begin") continue;
        std::size_t start = tag;
        for (std::size_t r = paragraph.substr(0, tag).rfind("<w:r"); r != std::string_view::npos;
             r = r == 0 ? std::string_view::npos : paragraph.substr(0, r).rfind("<w:r")) {
            if (r + 4 < paragraph.size() && (paragraph[r + 4] == ' ' || paragraph[r + 4] == '>')) {
                start = r;
                break;
            }
        }
        bool ended = false;
        for (std::size_t inner = paragraph.find(kFldChar, tag + kFldChar.size()); inner != std::string_view::npos;
             inner = paragraph.find(kFldChar, inner + kFldChar.size())) {
            const auto inner_gt = paragraph.find('>', inner);
            if (inner_gt == std::string_view::npos) break;
            if (fld_char_type(paragraph.substr(inner, inner_gt + 1 - inner)) != "end") continue;
            const auto run_end = paragraph.find("</w:r>", inner_gt + 1);
            if (run_end != std::string_view::npos) {
                spans.push_back(paragraph.substr(start, run_end + 6 - start));
                cursor = run_end + 6;
            } else {
                cursor = inner_gt + 1;
            }
            ended = true;
            break;
        }
        if (!ended) cursor = tag + kFldChar.size();
    }
    return spans;
}

std::size_t count_of(std::string_view text, std::string_view token) {
    std::size_t n = 0;
    for (auto at = text.find(token); at != std::string_view::npos; at = text.find(token, at + token.size())) ++n;
    return n;
}

bool span_is_preserved(std::string_view span) {
    if (contains(span, "w:fldCharType=\"separate\"")) return true;
    if (count_of(span, "w:fldCharType=\"begin\"") > 1) return true;
    std::string instruction;
    constexpr std::string_view kOpen = "<w:instrText";
    constexpr std::string_view kClose = "</w:instrText>";
    for (auto at = span.find(kOpen); at != std::string_view::npos; at = span.find(kOpen, at + kOpen.size())) {
        const auto gt = span.find('>', at);
        if (gt == std::string_view::npos) return true;
        const auto close = span.find(kClose, gt + 1);
        if (close == std::string_view::npos) return true;
        instruction.append(span.substr(gt + 1, close - gt - 1));
    }
    std::string unquoted;
    unquoted.reserve(instruction.size());
    for (std::size_t i = 0; i < instruction.size();) {
        if (std::string_view(instruction).substr(i).starts_with("&quot;")) {
            unquoted += '"';
            i += 6;
        } else {
            unquoted += instruction[i++];
        }
    }
    return !is_xe_instruction(unquoted);
}

// Every stretch from an mc:AlternateContent through its first close removed; none when one is
// not closed.
std::optional<std::string> without_alternate_content(std::string_view paragraph) {
    constexpr std::string_view kOpen = "<mc:AlternateContent";
    constexpr std::string_view kClose = "</mc:AlternateContent>";
    std::string out;
    std::size_t at = 0;
    while (true) {
        const auto open = paragraph.find(kOpen, at);
        if (open == std::string_view::npos) break;
        const auto close = paragraph.find(kClose, open);
        if (close == std::string_view::npos) return std::nullopt;
        out.append(paragraph.substr(at, open - at));
        at = close + kClose.size();
    }
    out.append(paragraph.substr(at));
    return out;
}

// The paragraph, a block content control or a table starting at `lt`, skipped whole: the end
// position, or none when nothing of the three starts there.
std::optional<std::size_t> block_end_at(std::string_view content, std::size_t lt) {
    if (const auto open = paragraph_open_tag_at(content, lt)) {
        return open->self_closing ? open->after : find_paragraph_close(content, open->after).second;
    }
    if (const auto end = block_sdt_end_at(content, lt)) return end;
    if (tag_at(content, lt, "<w:tbl")) return table_or_sdt_end_at(content, lt).value_or(content.size());
    return std::nullopt;
}

}  // namespace

bool name_boundary_at(std::string_view xml, std::size_t at) {
    if (at >= xml.size()) return false;
    const char c = xml[at];
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>';
}

bool tag_at(std::string_view xml, std::size_t at, std::string_view prefix) {
    return starts_at(xml, at, prefix) && name_boundary_at(xml, at + prefix.size());
}

std::optional<ParagraphOpen> paragraph_open_tag_at(std::string_view xml, std::size_t pos) {
    if (!tag_at(xml, pos, "<w:p")) return std::nullopt;
    const auto gt = xml.find('>', pos);
    if (gt == std::string_view::npos) return std::nullopt;
    return ParagraphOpen{gt + 1, xml[gt - 1] == '/'};
}

std::pair<std::size_t, std::size_t> find_paragraph_close(std::string_view xml, std::size_t from) {
    std::size_t depth = 1;
    std::size_t cursor = from;
    while (cursor < xml.size()) {
        const auto lt = xml.find('<', cursor);
        if (lt == std::string_view::npos) break;
        if (starts_at(xml, lt, kParagraphClose)) {
            if (depth == 1) return {lt, lt + kParagraphClose.size()};
            --depth;
            cursor = lt + kParagraphClose.size();
        } else if (const auto open = paragraph_open_tag_at(xml, lt)) {
            if (!open->self_closing) ++depth;
            cursor = open->after;
        } else {
            cursor = lt + 1;
        }
    }
    return {xml.size(), xml.size()};
}

std::optional<std::size_t> table_or_sdt_end_at(std::string_view xml, std::size_t pos) {
    std::string_view open;
    std::string_view close;
    if (tag_at(xml, pos, "<w:tbl")) {
        open = "<w:tbl";
        close = "</w:tbl>";
    } else if (tag_at(xml, pos, "<w:sdt")) {
        open = "<w:sdt";
        close = "</w:sdt>";
    } else {
        return std::nullopt;
    }
    const auto gt = xml.find('>', pos);
    if (gt == std::string_view::npos) return std::nullopt;
    if (xml[gt - 1] == '/') return gt + 1;
    std::size_t depth = 1;
    std::size_t cursor = gt + 1;
    while (true) {
        const auto lt = xml.find('<', cursor);
        if (lt == std::string_view::npos) return xml.size();
        if (starts_at(xml, lt, close)) {
            if (depth == 1) return lt + close.size();
            --depth;
            cursor = lt + close.size();
        } else if (tag_at(xml, lt, open)) {
            const auto inner_gt = xml.find('>', lt);
            if (inner_gt == std::string_view::npos) return xml.size();
            if (xml[inner_gt - 1] != '/') ++depth;
            cursor = inner_gt + 1;
        } else {
            cursor = lt + 1;
        }
    }
}

std::optional<std::size_t> block_sdt_end_at(std::string_view xml, std::size_t pos) {
    if (!tag_at(xml, pos, "<w:sdt")) return std::nullopt;
    const auto gt = xml.find('>', pos);
    if (gt == std::string_view::npos || xml[gt - 1] == '/') return std::nullopt;
    return table_or_sdt_end_at(xml, pos);
}

std::optional<std::string_view> first_sdt_content(std::string_view xml) {
    constexpr std::string_view kOpen = "<w:sdtContent";
    constexpr std::string_view kClose = "</w:sdtContent>";
    const auto start = xml.find(kOpen);
    if (start == std::string_view::npos) return std::nullopt;
    const auto gt = xml.find('>', start);
    if (gt == std::string_view::npos) return std::nullopt;
    if (xml[gt - 1] == '/') return xml.substr(gt, 0);
    std::size_t depth = 1;
    std::size_t cursor = gt + 1;
    while (true) {
        const auto lt = xml.find('<', cursor);
        if (lt == std::string_view::npos) return xml.substr(gt + 1);
        if (starts_at(xml, lt, kClose)) {
            if (depth == 1) return xml.substr(gt + 1, lt - gt - 1);
            --depth;
            cursor = lt + kClose.size();
        } else if (starts_at(xml, lt, kOpen)) {
            const auto inner_gt = xml.find('>', lt);
            if (inner_gt == std::string_view::npos || xml[inner_gt - 1] != '/') ++depth;
            cursor = lt + kOpen.size();
        } else {
            cursor = lt + 1;
        }
    }
}

std::optional<std::pair<std::size_t, std::size_t>> first_top_level_paragraph(std::string_view content) {
    std::size_t cursor = 0;
    while (true) {
        const auto lt = content.find('<', cursor);
        if (lt == std::string_view::npos) return std::nullopt;
        if (const auto open = paragraph_open_tag_at(content, lt)) {
            const std::size_t end =
                open->self_closing ? open->after : find_paragraph_close(content, open->after).second;
            return std::pair{lt, end};
        }
        if (const auto end = table_or_sdt_end_at(content, lt)) {
            cursor = *end;
        } else {
            cursor = lt + 1;
        }
    }
}

bool contains_tag(std::string_view xml, std::string_view prefix) {
    for (auto at = xml.find(prefix); at != std::string_view::npos; at = xml.find(prefix, at + 1)) {
        if (name_boundary_at(xml, at + prefix.size())) return true;
    }
    return false;
}

std::optional<std::string_view> fld_char_type(std::string_view tag) {
    constexpr std::string_view kAttr = "w:fldCharType=\"";
    const auto at = tag.find(kAttr);
    if (at == std::string_view::npos) return std::nullopt;
    const auto quote = tag.find('"', at + kAttr.size());
    if (quote == std::string_view::npos) return std::nullopt;
    return tag.substr(at + kAttr.size(), quote - at - kAttr.size());
}

bool is_xe_instruction(std::string_view instruction) {
    const std::string_view rest = text::trim_start(instruction);
    if (rest.size() < 3) return false;
    if ((rest[0] != 'X' && rest[0] != 'x') || (rest[1] != 'E' && rest[1] != 'e')) return false;
    if (rest[2] == '"') return true;
    std::size_t at = 2;
    return text::is_white_space(text::next_code_point(rest, at));
}

bool has_object_element(std::string_view paragraph) {
    constexpr std::string_view kOpen = "<w:object";
    for (auto at = paragraph.find(kOpen); at != std::string_view::npos; at = paragraph.find(kOpen, at + 1)) {
        const auto gt = paragraph.find('>', at);
        if (gt == std::string_view::npos) return false;
        if (paragraph[gt - 1] == '/') continue;
        return paragraph.find("</w:object>", gt) != std::string_view::npos;
    }
    return false;
}

bool has_preserved_complex_field(std::string_view paragraph) {
    for (const std::string_view span : field_spans(paragraph)) {
        if (span_is_preserved(span)) return true;
    }
    return false;
}

bool is_alternate_content_shape_paragraph(std::string_view paragraph) {
    if (!contains(paragraph, "<mc:AlternateContent") || !contains(paragraph, "<wps:wsp")) return false;
    const auto rest = without_alternate_content(paragraph);
    if (!rest) return false;
    for (const std::string_view tag : {"<w:t", "<w:drawing", "<w:pict"}) {
        if (contains_tag(*rest, tag)) return false;
    }
    for (const std::string_view tag : {"<w:object", "<w:fldChar", "<w:tab"}) {
        if (contains_tag(*rest, tag)) return false;
    }
    return true;
}

bool paragraph_has_preserved_markup(std::string_view paragraph) {
    if (contains(paragraph, "<w:txbxContent")) return true;
    if (is_alternate_content_shape_paragraph(paragraph)) return true;
    if (contains(paragraph, "<w:smartTag")) return true;
    if (contains(paragraph, "<m:oMath")) return true;
    if (contains(paragraph, "<w:object") && has_object_element(paragraph)) return true;
    if (contains(paragraph, "<w:fldChar")) return has_preserved_complex_field(paragraph);
    return false;
}

bool sdt_wraps_row_or_cell(std::string_view sdt) {
    bool inside = false;
    std::size_t cursor = 0;
    while (true) {
        const auto lt = sdt.find('<', cursor);
        if (lt == std::string_view::npos) return false;
        if (!inside) {
            if (tag_at(sdt, lt, "<w:sdtContent")) {
                const auto gt = sdt.find('>', lt);
                if (gt == std::string_view::npos || sdt[gt - 1] == '/') return false;
                inside = true;
                cursor = gt + 1;
                continue;
            }
            if (starts_at(sdt, lt, "</w:sdt>")) return false;
            cursor = lt + 1;
            continue;
        }
        if (tag_at(sdt, lt, "<w:tr") || tag_at(sdt, lt, "<w:tc")) return true;
        if (tag_at(sdt, lt, "<w:sdt")) {
            inside = false;
            cursor = lt + 1;
            continue;
        }
        if (paragraph_open_tag_at(sdt, lt) || tag_at(sdt, lt, "<w:tbl") || starts_at(sdt, lt, "</w:sdtContent>") ||
            starts_at(sdt, lt, "</w:sdt>")) {
            return false;
        }
        cursor = lt + 1;
    }
}

std::uint64_t sdt_trailing_block_count(std::string_view sdt) {
    const auto content = first_sdt_content(sdt);
    if (!content || content->empty()) return 0;
    std::uint64_t count = 0;
    bool started = false;
    std::size_t cursor = 0;
    while (true) {
        const auto lt = content->find('<', cursor);
        if (lt == std::string_view::npos) return count;
        const auto end = block_end_at(*content, lt);
        if (!end) {
            cursor = lt + 1;
            continue;
        }
        if (started) ++count;
        if (block_sdt_end_at(*content, lt)) started = true;
        cursor = *end;
    }
}

std::optional<std::string_view> story_content(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kRoots = {{
        {"<w:body", "</w:body>"},
        {"<w:hdr", "</w:hdr>"},
        {"<w:ftr", "</w:ftr>"},
    }};
    for (const auto& [open, close] : kRoots) {
        const auto at = text.find(open);
        if (at == std::string_view::npos) continue;
        const auto gt = text.find('>', at);
        if (gt == std::string_view::npos) return std::nullopt;
        const auto end = text.find(close, gt + 1);
        return text.substr(gt + 1, end == std::string_view::npos ? std::string_view::npos : end - gt - 1);
    }
    return std::nullopt;
}

bool for_each_story_paragraph(std::string_view text,
                              const std::function<void(std::uint64_t, std::string_view)>& visit) {
    const auto content = story_content(text);
    if (!content) return false;
    std::size_t offset = 0;
    std::uint64_t index = 0;
    while (offset < content->size()) {
        const auto found = first_top_level_paragraph(content->substr(offset));
        if (!found) break;
        visit(index++, content->substr(offset + found->first, found->second - found->first));
        offset += found->second;
    }
    return true;
}

std::vector<RawParagraph> scan_smart_tags(std::string_view bytes) {
    return scan_paragraphs(bytes, {"<w:smartTag"}, [](std::string_view p) -> std::optional<RawXmlKind> {
        if (contains(p, "<w:smartTag")) return RawXmlKind::SmartTag;
        return std::nullopt;
    });
}

std::vector<RawParagraph> scan_text_boxes(std::string_view bytes) {
    return scan_paragraphs(bytes, {"<w:txbxContent", "<mc:AlternateContent"},
                           [](std::string_view p) -> std::optional<RawXmlKind> {
                               if (contains(p, "<w:txbxContent")) return RawXmlKind::TextBox;
                               if (is_alternate_content_shape_paragraph(p)) return RawXmlKind::Shape;
                               return std::nullopt;
                           });
}

std::vector<RawParagraph> scan_math(std::string_view bytes) {
    return scan_paragraphs(bytes, {"<m:oMath"}, [](std::string_view p) -> std::optional<RawXmlKind> {
        if (contains(p, "<m:oMath")) return RawXmlKind::Math;
        return std::nullopt;
    });
}

std::vector<RawParagraph> scan_complex_fields(std::string_view bytes) {
    if (!scannable(bytes, {"<w:fldChar", "<w:object"})) return {};
    const auto multi = paragraphs_in_multi_paragraph_fields(bytes);
    std::vector<RawParagraph> out;
    for_each_story_paragraph(bytes, [&](std::uint64_t index, std::string_view p) {
        if (has_object_element(p)) {
            out.push_back({std::string(p), index, RawXmlKind::OleObject});
        } else if (has_preserved_complex_field(p) || multi.contains(index)) {
            out.push_back({std::string(p), index,
                           is_legacy_form_field(p) ? RawXmlKind::LegacyFormField : RawXmlKind::ComplexField});
        }
    });
    return out;
}

std::vector<std::pair<std::uint64_t, std::string>> scan_sect_prs(std::string_view bytes) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    const auto text = scannable(bytes, {"<w:sectPr"});
    if (!text) return out;
    for_each_story_paragraph(*text, [&](std::uint64_t index, std::string_view p) {
        const auto at = p.find("<w:sectPr");
        if (at == std::string_view::npos) return;
        const auto gt = p.find('>', at);
        if (gt == std::string_view::npos) return;
        if (p[gt - 1] == '/') {
            out.emplace_back(index, std::string(p.substr(at, gt + 1 - at)));
            return;
        }
        // The matching close, nesting counted: a tracked change of the section holds a w:sectPr
        // of its own, and cutting at its close would keep a broken element.
        const std::size_t end = element_end(p, at, "w:sectPr");
        const std::string_view element = p.substr(at, end - at);
        if (!element.ends_with("</w:sectPr>")) return;
        out.emplace_back(index, std::string(element));
    });
    return out;
}

std::unordered_set<std::uint64_t> paragraphs_in_multi_paragraph_fields(std::string_view bytes) {
    std::unordered_set<std::uint64_t> out;
    const auto text = scannable(bytes, {"<w:fldChar"});
    if (!text) return out;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> counts;
    for_each_story_paragraph(*text, [&](std::uint64_t, std::string_view p) {
        std::uint64_t begins = 0;
        std::uint64_t ends = 0;
        constexpr std::string_view kFldChar = "<w:fldChar";
        for (auto at = p.find(kFldChar); at != std::string_view::npos; at = p.find(kFldChar, at + 1)) {
            const auto gt = p.find('>', at);
            if (gt == std::string_view::npos) break;
            const auto type = fld_char_type(p.substr(at, gt + 1 - at));
            if (type == "begin") ++begins;
            if (type == "end") ++ends;
        }
        counts.emplace_back(begins, ends);
    });
    std::uint64_t depth = 0;
    bool open = false;
    std::uint64_t start = 0;
    for (std::uint64_t i = 0; i < counts.size(); ++i) {
        const auto [begins, ends] = counts[i];
        const std::uint64_t g = depth + begins;
        const std::uint64_t next = g > ends ? g - ends : 0;
        if (depth == 0 && g > ends) {
            start = i;
            open = true;
        } else if (open && depth > 0 && g <= ends) {
            for (std::uint64_t k = start; k <= i; ++k) out.insert(k);
            open = false;
        }
        depth = next;
    }
    return out;
}

std::vector<BlockSdt> scan_block_sdts(std::string_view bytes) {
    std::vector<BlockSdt> out;
    const auto text = scannable(bytes, {"<w:sdt"});
    if (!text) return out;
    const auto story = story_content(*text);
    if (!story) return out;
    const std::string_view content = *story;
    std::uint64_t blocks = 0;
    std::size_t cursor = 0;
    while (cursor < content.size()) {
        const auto lt = content.find('<', cursor);
        if (lt == std::string_view::npos) break;
        if (const auto open = paragraph_open_tag_at(content, lt)) {
            cursor = open->self_closing ? open->after : find_paragraph_close(content, open->after).second;
            ++blocks;
        } else if (const auto end = block_sdt_end_at(content, lt)) {
            out.push_back({std::string(content.substr(lt, *end - lt)), blocks, false});
            ++blocks;
            cursor = *end;
        } else if (tag_at(content, lt, "<w:tbl")) {
            const std::size_t end = table_or_sdt_end_at(content, lt).value_or(content.size());
            const std::string_view table = content.substr(lt, end - lt);
            std::size_t inner = 0;
            while (inner < table.size()) {
                const auto t = table.find('<', inner);
                if (t == std::string_view::npos) break;
                if (const auto p = paragraph_open_tag_at(table, t)) {
                    inner = p->self_closing ? p->after : find_paragraph_close(table, p->after).second;
                } else if (const auto sdt_end = block_sdt_end_at(table, t)) {
                    out.push_back({std::string(table.substr(t, *sdt_end - t)), blocks + 1, true});
                    inner = *sdt_end;
                } else {
                    inner = t + 1;
                }
            }
            ++blocks;
            cursor = end;
        } else {
            cursor = lt + 1;
        }
    }
    return out;
}

}  // namespace ondrel::docs::preservation
