// Field scans of the raw part text; see field_reader.hpp.
#include "docs/reader/field_reader.hpp"

#include "core/text/utf8.hpp"
#include "docs/reader/block_reader.hpp"
#include "docs/preservation/drawing_scans.hpp"
#include "docs/preservation/paragraph_scans.hpp"

namespace ondrel::docs::reader {
namespace {

using preservation::unescape_docx_xml;

bool ends_name(std::string_view text, std::size_t at, bool allow_slash) {
    if (at >= text.size()) return false;
    const char c = text[at];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || (allow_slash && c == '/');
}

std::optional<std::string_view> attr_in_tag(std::string_view tag, std::string_view opening) {
    const auto at = tag.find(opening);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t from = at + opening.size();
    const auto quote = tag.find('"', from);
    if (quote == std::string_view::npos) return std::nullopt;
    return tag.substr(from, quote - from);
}

std::string_view trim_white(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end) {
        std::size_t at = begin;
        if (!text::is_white_space(text::next_code_point(text, at))) break;
        begin = at;
    }
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t at = start;
        if (!text::is_white_space(text::next_code_point(text, at))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// The run text of the w:t elements of a field result, joined.
std::string result_text(std::string_view content) {
    std::string out;
    std::size_t at = 0;
    while ((at = content.find("<w:t", at)) != std::string_view::npos) {
        if (!ends_name(content, at + 4, false)) {
            at += 4;
            continue;
        }
        const auto gt = content.find('>', at);
        if (gt == std::string_view::npos) break;
        if (content[gt - 1] == '/') {
            at = gt + 1;
            continue;
        }
        const auto close = content.find("</w:t>", gt);
        if (close == std::string_view::npos) break;
        out.append(content.substr(gt + 1, close - gt - 1));
        at = close + 6;
    }
    return out;
}

std::vector<ScannedField> body_hits(const std::vector<std::string_view>& paragraphs, std::string_view marker,
                                    const auto& per_paragraph) {
    std::vector<ScannedField> out;
    for (std::size_t ordinal = 0; ordinal < paragraphs.size(); ++ordinal) {
        if (paragraphs[ordinal].find(marker) == std::string_view::npos) continue;
        per_paragraph(paragraphs[ordinal], ordinal, out);
    }
    return out;
}

std::string_view trim_ascii(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::string_view> element_inner_text(std::string_view text, std::string_view prefix,
                                                   std::string_view end_tag) {
    const auto at = text.find(prefix);
    if (at == std::string_view::npos) return std::nullopt;
    const auto gt = text.find('>', at);
    if (gt == std::string_view::npos) return std::nullopt;
    const auto end = text.find(end_tag, gt + 1);
    return text.substr(gt + 1, end == std::string_view::npos ? text.npos : end - gt - 1);
}

std::vector<std::pair<std::string, std::string>> extract_simple_fields(std::string_view xml) {
    constexpr std::string_view kEnd = "</w:fldSimple>";
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t at = 0;
    while ((at = xml.find("<w:fldSimple", at)) != std::string_view::npos) {
        const auto gt = xml.find('>', at);
        if (gt == std::string_view::npos) break;
        const std::string_view tag = xml.substr(at, gt + 1 - at);
        std::string instruction = unescape_docx_xml(attr_in_tag(tag, "w:instr=\"").value_or(""));
        std::string result;
        if (tag.ends_with("/>")) {
            at = gt + 1;
        } else {
            const auto close = xml.find(kEnd, gt + 1);
            if (close == std::string_view::npos) break;
            result = unescape_docx_xml(result_text(xml.substr(gt + 1, close - gt - 1)));
            at = close + kEnd.size();
        }
        if (!instruction.empty()) out.emplace_back(std::move(instruction), std::move(result));
    }
    return out;
}

std::vector<ScannedField> scan_simple_fields(const RawParagraphIndex& index) {
    return body_hits(index.body, "<w:fldSimple", [](std::string_view paragraph, std::size_t ordinal, auto& out) {
        for (auto& [instruction, result] : extract_simple_fields(paragraph)) {
            out.push_back({std::move(instruction), std::move(result), ordinal});
        }
    });
}

std::vector<ScannedField> scan_paragraph_fields(const RawParagraphIndex& index) {
    return body_hits(index.body, "<w:fldChar", [](std::string_view paragraph, std::size_t ordinal, auto& out) {
        if (paragraph.find("XE") == std::string_view::npos) return;
        // The slice starts at the paragraph's own tag; the closing tag is not part of it.
        for (ScannedField& hit : parse_complex_fields(paragraph, "<w:p", "</w:p>", true)) {
            if (!preservation::is_xe_instruction(hit.instruction)) continue;
            out.push_back({std::string(trim_white(hit.instruction)), std::move(hit.result), ordinal});
        }
    });
}

std::vector<ScannedField> parse_simple_fields(std::string_view story, std::string_view prefix,
                                              std::string_view end_tag) {
    std::vector<ScannedField> out;
    if (story.find("<w:fldSimple") == std::string_view::npos) return out;
    const auto inner = element_inner_text(story, prefix, end_tag);
    if (!inner) return out;
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; (at = inner->find("<w:p", at)) != std::string_view::npos; at += 4) {
        if (ends_name(*inner, at + 4, true)) starts.push_back(at);
    }
    const auto add = [&](std::string_view stretch, std::uint64_t paragraph) {
        for (auto& [instruction, result] : extract_simple_fields(stretch)) {
            out.push_back({std::move(instruction), std::move(result), paragraph});
        }
    };
    if (starts.empty()) {
        add(*inner, 0);
        return out;
    }
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : inner->size();
        add(inner->substr(starts[k], end - starts[k]), k);
    }
    return out;
}

std::vector<ScannedField> parse_complex_fields(std::string_view story, std::string_view prefix,
                                               std::string_view end_tag, bool keep_result_less_xe) {
    struct Frame {
        std::string instruction;
        std::string result;
        std::uint64_t paragraph = 0;
        bool in_result = false;
    };
    std::vector<ScannedField> out;
    if (story.find("<w:fldChar") == std::string_view::npos) return out;
    const auto inner = element_inner_text(story, prefix, end_tag);
    if (!inner) return out;
    const std::string_view xml = *inner;
    std::vector<Frame> stack;
    std::uint64_t paragraphs = 0;
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const auto gt = xml.find('>', at);
        if (gt == std::string_view::npos) break;
        const std::string_view tag = xml.substr(at, gt + 1 - at);
        const std::string_view name = xml.substr(at + 1);
        if (name.starts_with("w:p") && ends_name(xml, at + 4, true)) {
            ++paragraphs;
        } else if (name.starts_with("w:fldChar") && ends_name(xml, at + 10, true)) {
            const std::string_view type = attr_in_tag(tag, "w:fldCharType=\"").value_or("");
            if (type == "begin") {
                stack.push_back({{}, {}, paragraphs == 0 ? 0 : paragraphs - 1, false});
            } else if (type == "separate" && !stack.empty()) {
                stack.back().in_result = true;
            } else if (type == "end" && !stack.empty()) {
                Frame frame = std::move(stack.back());
                stack.pop_back();
                const bool has_instruction = !trim_white(frame.instruction).empty();
                const bool keep_xe =
                    keep_result_less_xe && !frame.in_result && preservation::is_xe_instruction(frame.instruction);
                if (has_instruction && (!frame.result.empty() || keep_xe)) {
                    out.push_back({std::move(frame.instruction), std::move(frame.result), frame.paragraph});
                }
            }
        } else if ((name.starts_with("w:instrText") && ends_name(xml, at + 12, false)) ||
                   (name.starts_with("w:t") && ends_name(xml, at + 4, false))) {
            const bool instr = name.starts_with("w:instrText");
            if (!tag.ends_with("/>")) {
                const std::string_view close_tag = instr ? "</w:instrText>" : "</w:t>";
                const auto close = xml.find(close_tag, gt + 1);
                if (close == std::string_view::npos) break;
                if (!stack.empty()) {
                    const std::string text = unescape_docx_xml(xml.substr(gt + 1, close - gt - 1));
                    if (instr) {
                        stack.back().instruction += text;
                    } else if (stack.back().in_result) {
                        stack.back().result += text;
                    }
                }
                at = close + close_tag.size();
                continue;
            }
        }
        at = gt + 1;
    }
    return out;
}

std::optional<PageFieldKind> page_field_kind(const std::optional<std::string>& instruction) {
    if (!instruction) return std::nullopt;
    std::string_view rest = trim_white(*instruction);
    std::size_t end = 0;
    while (end < rest.size()) {
        std::size_t next = end;
        if (text::is_white_space(text::next_code_point(rest, next))) break;
        end = next;
    }
    std::string word(rest.substr(0, end));
    for (char& c : word) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (word == "PAGE") return PageFieldKind::Page;
    if (word == "NUMPAGES") return PageFieldKind::NumPages;
    if (word == "SECTIONPAGES") return PageFieldKind::SectionPages;
    return std::nullopt;
}

std::vector<std::vector<Run>*> body_paragraph_runs(std::vector<Block>& blocks) {
    std::vector<std::vector<Run>*> out;
    for (const std::size_t i : paragraph_block_indices(blocks)) {
        if (auto* p = std::get_if<Paragraph>(&blocks[i].value)) out.push_back(&p->runs);
        if (auto* h = std::get_if<Heading>(&blocks[i].value)) out.push_back(&h->runs);
    }
    return out;
}

void attach_fields(const std::vector<std::vector<Run>*>& paragraphs, const std::vector<ScannedField>& fields) {
    for (const ScannedField& field : fields) {
        if (field.paragraph >= paragraphs.size()) continue;
        std::vector<Run>& runs = *paragraphs[field.paragraph];
        Run* target = nullptr;
        for (Run& run : runs) {
            if (run.field_instr || run.form_field) continue;
            // A field without a shown result (an index entry) takes the place of an empty run the
            // field's own markup left, never a break, picture or note reference.
            if (field.result.empty() && (run.line_break || run.page_break || run.inline_image ||
                                         run.inline_drawing_xml || run.footnote_ref || run.endnote_ref)) {
                continue;
            }
            if (run.text == field.result || trim_ascii(run.text) == trim_ascii(field.result)) {
                target = &run;
                break;
            }
        }
        if (target == nullptr) target = &runs.emplace_back(Run{.text = field.result});
        target->field_instr = field.instruction;
    }
}

}  // namespace ondrel::docs::reader
