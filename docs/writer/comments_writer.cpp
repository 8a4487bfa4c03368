#include "docs/writer/comments_writer.hpp"

#include <algorithm>
#include <cstdio>

#include "core/fidelity.hpp"
#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "core/time/civil.hpp"
#include "core/time/clock.hpp"
#include "core/zip/archive.hpp"
#include "core/zip/writer.hpp"
#include "docs/notes/footnotes_writer.hpp"
#include "docs/package/relationship_ids.hpp"
#include "docs/package/rels_text.hpp"
#include "docs/package/zip_patch.hpp"
#include "docs/writer/comment_text.hpp"

namespace ondrel::docs::writer {
namespace {

constexpr std::string_view kCommentsLogTarget = "ondrel_docs::comments_writer";
constexpr std::string_view kProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kCommentsPart = "word/comments.xml";
constexpr std::string_view kExtendedPart = "word/commentsExtended.xml";
constexpr std::string_view kMainPart = "word/document.xml";
constexpr std::string_view kContentTypes = "[Content_Types].xml";
constexpr std::string_view kMainRels = "word/_rels/document.xml.rels";

bool is_comment_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "<name" followed by white space, "/" or ">" (or, with `slash` false, white space or ">").
bool starts_element(std::string_view tag, std::string_view open, bool slash = true) {
    if (!tag.starts_with(open) || tag.size() <= open.size()) return false;
    const char c = tag[open.size()];
    return is_comment_space(c) || c == '>' || (slash && c == '/');
}

bool needs_extended(const std::vector<Comment>& comments) {
    return std::any_of(comments.begin(), comments.end(),
                       [](const Comment& c) { return c.parent_id.has_value() || c.resolved; });
}

std::string date_text(const Comment& comment) {
    // Years up to 9999 only; a later or unrepresentable instant falls back on the stored text.
    constexpr std::uint64_t kLastSecond = 253402300799ULL;  // 9999-12-31T23:59:59Z
    if (comment.created_at == 0 || comment.created_at > kLastSecond) return comment.date;
    const time::CivilDateTime civil = time::to_civil({static_cast<std::int64_t>(comment.created_at), 0});
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02uZ", static_cast<unsigned>(civil.date.year),
                  civil.date.month, civil.date.day, civil.hour, civil.minute, civil.second);
    return buffer;
}

void append_attr(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += escape_xml_entities(value);
    out += '"';
}

std::string mark_xml(std::string_view element, std::string_view id) {
    return "<w:" + std::string(element) + " w:id=\"" + escape_xml_entities(id) + "\"/>";
}

std::string reference_run(std::string_view id) {
    return "<w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr><w:commentReference w:id=\"" +
           escape_xml_entities(id) + "\"/></w:r>";
}

// The text with writer and inline-drawing markers taken out, wherever they stand.
std::string without_markers(std::string_view text) {
    if (text.find("__") == std::string_view::npos) return std::string(text);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view rest = text.substr(at);
        auto len = writer_marker_len(rest);
        if (!len) len = inline_drawing_marker_len(rest);
        if (len) {
            at += *len;
        } else {
            out += text[at++];
        }
    }
    return out;
}

struct Mark {
    std::string xml;
    std::uint64_t offset = 0;
    int kind = 0;  // 0 start, 1 end: starts go first at one offset
    bool written = false;
};

class ParagraphRewriter {
public:
    ParagraphRewriter(std::string& out, std::vector<Mark> marks) : out_(out), marks_(std::move(marks)) {}

    void rewrite(std::string_view rest) {
        std::size_t at = 0;
        while (at < rest.size()) {
            const auto lt = rest.find('<', at);
            out_.append(rest.substr(at, lt == std::string_view::npos ? std::string_view::npos : lt - at));
            if (lt == std::string_view::npos) return;
            const auto gt = comment_tag_end(rest, lt);
            if (!gt) {
                out_.append(rest.substr(lt));
                return;
            }
            const std::string_view tag = rest.substr(lt, *gt - lt + 1);
            if (!starts_element(tag, "<w:r") || tag_self_closing(tag)) {
                write_pending();
                out_ += tag;
                at = *gt + 1;
                continue;
            }
            const auto close = rest.find("</w:r>", *gt + 1);
            if (close == std::string_view::npos) {
                write_pending();
                out_.append(rest.substr(lt));
                return;
            }
            run(tag, rest.substr(*gt + 1, close - *gt - 1));
            at = close + 6;
        }
    }

    // Every mark not written yet, whatever its offset.
    void finish() {
        for (Mark& mark : marks_) {
            if (!mark.written) out_ += mark.xml;
            mark.written = true;
        }
    }

private:
    void write_pending() {
        for (; cursor_ < marks_.size() && marks_[cursor_].offset <= c_; ++cursor_) {
            if (!marks_[cursor_].written) out_ += marks_[cursor_].xml;
            marks_[cursor_].written = true;
        }
    }

    void run(std::string_view tag, std::string_view content) {
        const std::uint64_t m = visible_char_count(content);
        write_pending();
        const std::size_t first = cursor_;
        while (cursor_ < marks_.size() && marks_[cursor_].offset < c_ + m) ++cursor_;
        if (first == cursor_) {
            out_ += tag;
            out_ += content;
            out_ += "</w:r>";
        } else {
            split_run(tag, content, first, cursor_);
        }
        c_ += m;
    }

    void split_run(std::string_view run_tag, std::string_view content, std::size_t first, std::size_t last) {
        std::string_view props;
        if (const auto rpr = content.find("<w:rPr"); rpr != std::string_view::npos) {
            const auto gt = content.find('>', rpr);
            if (gt != std::string_view::npos) {
                const std::string_view tag = content.substr(rpr, gt - rpr + 1);
                if (tag_self_closing(tag)) {
                    props = tag;
                } else if (const auto end = content.find("</w:rPr>", gt); end != std::string_view::npos) {
                    props = content.substr(rpr, end + 8 - rpr);
                }
            }
        }
        out_ += run_tag;
        std::uint64_t u = 0;
        std::size_t at = 0;
        while (at < content.size()) {
            const auto lt = content.find('<', at);
            out_.append(content.substr(at, lt == std::string_view::npos ? std::string_view::npos : lt - at));
            if (lt == std::string_view::npos) break;
            const auto gt = comment_tag_end(content, lt);
            if (!gt) {
                out_.append(content.substr(lt));
                break;
            }
            const std::string_view tag = content.substr(lt, *gt - lt + 1);
            if (!is_text_start_tag(tag) || tag_self_closing(tag)) {
                out_ += tag;
                at = *gt + 1;
                continue;
            }
            const auto close = content.find("</w:t>", *gt + 1);
            if (close == std::string_view::npos) {
                out_.append(content.substr(lt));
                break;
            }
            const std::string_view text = content.substr(*gt + 1, close - *gt - 1);
            u += text_element(run_tag, props, tag, text, c_ + u, first, last);
            at = close + 6;
        }
        out_ += "</w:r>";
        // A mark no text element of the run reaches (a drawing counts a character but holds no
        // text) still goes into the part once, right after the run.
        for (std::size_t i = first; i < last; ++i) {
            if (!marks_[i].written) out_ += marks_[i].xml;
            marks_[i].written = true;
        }
    }

    std::uint64_t text_element(std::string_view run_tag, std::string_view props, std::string_view tag,
                               std::string_view text, std::uint64_t s, std::size_t first, std::size_t last) {
        const std::uint64_t t = text_element_chars(text);
        std::vector<std::size_t> here;
        for (std::size_t i = first; i < last; ++i) {
            if (!marks_[i].written && marks_[i].offset >= s && marks_[i].offset <= s + t) here.push_back(i);
        }
        for (std::size_t i : here) {
            if (marks_[i].offset == s) write_mark(i);
        }
        out_ += tag;
        std::size_t at = 0;
        std::uint64_t chars = 0;
        for (std::size_t i : here) {
            const std::uint64_t rel = marks_[i].offset - s;
            if (marks_[i].written || rel == 0 || rel >= t) continue;
            while (at < text.size()) {
                const TextUnit unit = measure_text_unit(text.substr(at));
                if (chars == rel && unit.chars != 0) break;
                out_.append(text.substr(at, unit.bytes));
                at += unit.bytes;
                chars += unit.chars;
            }
            out_ += "</w:t></w:r>";
            write_mark(i);
            out_ += run_tag;
            out_ += props;
            out_ += tag;
        }
        out_.append(text.substr(at));
        // A range mark is no child of a run: one at the element's end closes the run and opens it
        // again, as a cut inside the text does.
        for (std::size_t i : here) {
            if (marks_[i].written || marks_[i].offset != s + t) continue;
            out_ += "</w:t></w:r>";
            write_mark(i);
            out_ += run_tag;
            out_ += props;
            out_ += tag;
        }
        out_ += "</w:t>";
        return t;
    }

    void write_mark(std::size_t i) {
        out_ += marks_[i].xml;
        marks_[i].written = true;
    }

    std::string& out_;
    std::vector<Mark> marks_;
    std::size_t cursor_ = 0;
    std::uint64_t c_ = 0;
};

template <class T>
const std::vector<T>* find_list(const std::map<std::uint64_t, std::vector<T>>& lists, std::uint64_t index) {
    const auto found = lists.find(index);
    return found == lists.end() ? nullptr : &found->second;
}

void append_paragraph(std::string& out, std::string_view content, const CommentAnchors& anchors, std::uint64_t index) {
    // The paragraph properties stay in front of every mark.
    std::size_t prefix = 0;
    const std::size_t lead = content.find_first_not_of(" \t\r\n");
    if (lead != std::string_view::npos && starts_element(content.substr(lead), "<w:pPr")) {
        if (const auto gt = comment_tag_end(content, lead)) {
            const std::string_view tag = content.substr(lead, *gt - lead + 1);
            if (tag_self_closing(tag)) {
                prefix = *gt + 1;
            } else if (const auto end = content.find("</w:pPr>", *gt); end != std::string_view::npos) {
                prefix = end + 8;
            }
        }
    }
    const std::string_view rest = content.substr(prefix);
    const std::uint64_t n = visible_char_count(rest);
    std::vector<Mark> marks;
    if (const auto* starts = find_list(anchors.starts, index)) {
        for (const CommentMark& m : *starts) {
            marks.push_back({mark_xml("commentRangeStart", m.id), std::min(m.offset.value_or(0), n), 0});
        }
    }
    if (const auto* ends = find_list(anchors.ends, index)) {
        for (const CommentMark& m : *ends) {
            marks.push_back({mark_xml("commentRangeEnd", m.id), std::min(m.offset.value_or(n), n), 1});
        }
    }
    std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.kind < b.kind;
    });
    out.append(content.substr(0, prefix));
    ParagraphRewriter rewriter(out, std::move(marks));
    rewriter.rewrite(rest);
    rewriter.finish();
    if (const auto* refs = find_list(anchors.references, index)) {
        for (const std::string& id : *refs) out += reference_run(id);
    }
}

std::string comment_preview(std::string_view needle) {
    if (text::count_code_points(needle) <= 40) return std::string(needle);
    std::size_t at = 0;
    for (int i = 0; i < 40; ++i) (void)text::next_code_point(needle, at);
    return std::string(needle.substr(0, at)) + "\u2026";
}

std::string needle_of(std::string_view preview) {
    std::string needle = unescape_xml_entities(preview);
    std::string_view view = text::trim(needle);
    constexpr std::string_view kEllipsis = "\u2026";
    while (view.ends_with(kEllipsis)) view.remove_suffix(kEllipsis.size());
    return std::string(text::trim_end(view));
}

// A relationship Id the text does not hold yet: the usual one when free.
std::string free_rel_id(std::string_view rels, std::string_view preferred) {
    if (rels.find("Id=\"" + std::string(preferred) + "\"") == std::string_view::npos) return std::string(preferred);
    return mint_unique_rid(rels);
}

std::string with_relationship(std::string rels, std::string_view preferred, std::string_view type, std::string_view target) {
    if (rels.find("Target=\"" + std::string(target) + "\"") != std::string::npos) return rels;
    const auto close = rels.find("</Relationships>");
    if (close == std::string::npos) return rels;
    const std::string element = "<Relationship Id=\"" + free_rel_id(rels, preferred) + "\" Type=\"" + std::string(type) +
                                "\" Target=\"" + std::string(target) + "\"/>";
    rels.insert(close, element);
    return rels;
}

}  // namespace

std::string comment_para_id(std::string_view id) {
    std::uint32_t hash = 2166136261U;
    for (char c : id) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619U;
    }
    hash &= 0x7FFFFFFFU;
    if (hash == 0) hash = 1;
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08X", hash);
    return buffer;
}

std::string comments_part_xml(const std::vector<Comment>& comments) {
    std::string out;
    std::size_t capacity = 256;
    for (const Comment& c : comments) capacity += c.text.size() + 64;
    out.reserve(capacity);
    out += kProlog;
    out += "<w:comments xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">";
    for (const Comment& c : comments) {
        out += "<w:comment";
        append_attr(out, "w:id", c.id);
        append_attr(out, "w:author", c.author);
        append_attr(out, "w:date", date_text(c));
        append_attr(out, "w:initials", "");
        out += "><w:p";
        append_attr(out, "w14:paraId", comment_para_id(c.id));
        out += "><w:r><w:t xml:space=\"preserve\">";
        out += notes::escape_note_text(c.text);
        out += "</w:t></w:r></w:p></w:comment>";
    }
    out += "</w:comments>";
    return out;
}

std::optional<std::string> comments_extended_part_xml(const std::vector<Comment>& comments) {
    if (!needs_extended(comments)) return std::nullopt;
    std::string out;
    out.reserve(64 * comments.size() + 256);
    out += kProlog;
    out += "<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\">";
    for (const Comment& c : comments) {
        out += "<w15:commentEx";
        append_attr(out, "w15:paraId", comment_para_id(c.id));
        if (c.parent_id) append_attr(out, "w15:paraIdParent", comment_para_id(*c.parent_id));
        append_attr(out, "w15:done", c.resolved ? "1" : "0");
        out += "/>";
    }
    out += "</w15:commentsEx>";
    return out;
}

std::string unescape_xml_entities(std::string_view text) {
    std::string out(text);
    if (out.find('&') == std::string::npos) return out;
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : kEntities) {
        std::string next;
        std::size_t at = 0;
        for (std::size_t found; (found = out.find(entity, at)) != std::string::npos; at = found + entity.size()) {
            next.append(out, at, found - at);
            next += character;
        }
        next.append(out, at);
        out = std::move(next);
    }
    return out;
}

std::vector<std::string> paragraph_texts(std::string_view body) {
    std::vector<std::string> out;
    std::size_t depth = 0;
    std::size_t at = 0;
    while ((at = body.find('<', at)) != std::string_view::npos) {
        const auto gt = comment_tag_end(body, at);
        if (!gt) break;
        const std::string_view tag = body.substr(at, *gt - at + 1);
        at = *gt + 1;
        if (starts_element(tag, "<w:tbl")) {
            if (!tag_self_closing(tag)) ++depth;
        } else if (starts_element(tag, "</w:tbl", false)) {
            if (depth > 0) --depth;
        } else if (depth == 0 && starts_element(tag, "<w:p")) {
            out.emplace_back();
        } else if (depth == 0 && is_text_start_tag(tag) && !tag_self_closing(tag) && !out.empty()) {
            const auto close = body.find("</w:t>", at);
            if (close == std::string_view::npos) continue;
            out.back() += without_markers(unescape_xml_entities(body.substr(at, close - at)));
            at = close + 6;
        }
    }
    return out;
}

bool paragraphs_contain(const std::vector<std::string>& texts, std::size_t index, std::size_t span,
                        std::string_view needle) {
    if (index >= texts.size() || span >= texts.size() - index) return false;
    if (span == 0) return texts[index].find(needle) != std::string::npos;
    std::string joined;
    for (std::size_t i = index; i <= index + span; ++i) joined += texts[i];
    return joined.find(needle) != std::string::npos;
}

std::string inject_comment_anchors(std::string_view body, const CommentAnchors& anchors) {
    std::string out;
    out.reserve(body.size() + 128);
    std::size_t depth = 0;
    std::uint64_t paragraph = 0;
    bool counted = false;
    std::size_t at = 0;
    while (at < body.size()) {
        const auto lt = body.find('<', at);
        out.append(body.substr(at, lt == std::string_view::npos ? std::string_view::npos : lt - at));
        if (lt == std::string_view::npos) break;
        const auto gt = comment_tag_end(body, lt);
        if (!gt) {
            out.append(body.substr(lt));
            break;
        }
        const std::string_view tag = body.substr(lt, *gt - lt + 1);
        at = *gt + 1;
        if (starts_element(tag, "<w:tbl")) {
            if (!tag_self_closing(tag)) ++depth;
            out += tag;
            continue;
        }
        if (starts_element(tag, "</w:tbl", false)) {
            if (depth > 0) --depth;
            out += tag;
            continue;
        }
        if (depth > 0 || !starts_element(tag, "<w:p")) {
            out += tag;
            continue;
        }
        paragraph = counted ? paragraph + 1 : 0;
        counted = true;
        if (!anchors.starts.contains(paragraph) && !anchors.ends.contains(paragraph)) {
            out += tag;
            continue;
        }
        if (tag_self_closing(tag)) {
            std::string_view open = tag;
            while (!open.empty() && open.back() == '>') open.remove_suffix(1);
            open = text::trim_end(open);
            while (!open.empty() && open.back() == '/') open.remove_suffix(1);
            out += open;
            out += '>';
            if (const auto* starts = find_list(anchors.starts, paragraph)) {
                for (const CommentMark& m : *starts) out += mark_xml("commentRangeStart", m.id);
            }
            if (const auto* ends = find_list(anchors.ends, paragraph)) {
                for (const CommentMark& m : *ends) out += mark_xml("commentRangeEnd", m.id);
            }
            if (const auto* refs = find_list(anchors.references, paragraph)) {
                for (const std::string& id : *refs) out += reference_run(id);
            }
            out += "</w:p>";
            continue;
        }
        const auto close = body.find("</w:p>", at);
        if (close == std::string_view::npos) {
            out.append(body.substr(lt));
            break;
        }
        out += tag;
        append_paragraph(out, body.substr(at, close - at), anchors, paragraph);
        out += "</w:p>";
        at = close + 6;
    }
    return out;
}

std::string anchor_comments_in_body(std::string_view document, const std::vector<Comment>& comments) {
    const bool any = std::any_of(comments.begin(), comments.end(),
                                 [](const Comment& c) { return c.range_paragraph_index.has_value(); });
    if (!any || !text::is_valid_utf8(document)) return std::string(document);
    const auto body_at = document.find("<w:body");
    if (body_at == std::string_view::npos) return std::string(document);
    const auto body_end = document.find("</w:body>", body_at);
    if (body_end == std::string_view::npos) return std::string(document);
    const std::string_view body = document.substr(body_at, body_end - body_at);

    const std::vector<std::string> texts = paragraph_texts(body);
    CommentAnchors anchors;
    for (const Comment& comment : comments) {
        if (!comment.range_paragraph_index) continue;
        std::uint64_t p = *comment.range_paragraph_index;
        std::uint64_t e = comment.end_paragraph_index.value_or(p);
        const std::uint64_t span = e < p ? 0 : e - p;
        const std::string needle = needle_of(comment.range_text_preview);
        if (!needle.empty() && !paragraphs_contain(texts, p, span, needle)) {
            std::optional<std::uint64_t> best;
            for (std::uint64_t k = 0; k < texts.size(); ++k) {
                if (!paragraphs_contain(texts, k, span, needle)) continue;
                const std::uint64_t distance = k > p ? k - p : p - k;
                if (!best || distance < (*best > p ? *best - p : p - *best)) best = k;
            }
            if (best) {
                p = *best;
                e = *best + span;
            } else {
                log::warn(kCommentsLogTarget,
                          "comentario: texto comentado nao encontrado no document.xml salvo — ancora mantida no "
                          "indice declarado (BUG-157)",
                          {{"comment", comment.id}, {"paragrafo", p}});
                record_fidelity_warning(
                    "comentario_ancora_nao_confirmada",
                    "O trecho comentado (\"" + comment_preview(needle) + "\") não foi encontrado no documento salvo. "
                        "O comentário de " + (comment.author.empty() ? std::string("autor desconhecido") : comment.author) +
                        " foi mantido no parágrafo " + std::to_string(p + 1) + " e pode estar destacando outro texto.",
                    "parágrafo " + std::to_string(p + 1));
            }
        }
        anchors.starts[p].push_back({comment.id, comment.start_offset});
        anchors.ends[e].push_back({comment.id, comment.end_offset});
        anchors.references[e].push_back(comment.id);
    }
    std::string out;
    out.reserve(document.size() + 256 * comments.size());
    out.append(document.substr(0, body_at));
    out += inject_comment_anchors(body, anchors);
    out.append(document.substr(body_end));
    return out;
}

Result<std::string, std::string> write_comments_parts(std::string_view package, const std::vector<Comment>& comments) {
    if (comments.empty()) return std::string(package);
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::unexpected(archive.error().message());
    std::optional<std::string> document;
    std::optional<std::string> content_types;
    std::optional<std::string> rels;
    std::vector<std::pair<std::string, std::string>> others;
    for (const zip::Entry& entry : archive->entries()) {
        auto bytes = read_docx_entry(*archive, entry.name);
        if (!bytes) return std::unexpected(bytes.error().message());
        if (entry.name == kMainPart) {
            document = std::move(*bytes);
        } else if (entry.name == kContentTypes) {
            content_types = std::move(*bytes);
        } else if (entry.name == kMainRels) {
            rels = std::move(*bytes);
        } else if (entry.name != kCommentsPart && entry.name != kExtendedPart) {
            others.emplace_back(entry.name, std::move(*bytes));
        }
    }
    if (!document) return std::unexpected("o pacote não tem word/document.xml");
    if (!content_types) return std::unexpected("o pacote não tem [Content_Types].xml");

    const bool extended = needs_extended(comments);
    const std::string comments_xml = comments_part_xml(comments);
    const std::string new_document = anchor_comments_in_body(*document, comments);
    std::string types = *content_types;
    if (text::is_valid_utf8(types)) {
        types = ensure_content_type_override(
            types, "/word/comments.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml");
        if (extended) {
            types = ensure_content_type_override(
                types, "/word/commentsExtended.xml",
                "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml");
        }
    }
    std::string relationships;
    if (!rels) {
        relationships = std::string(kProlog) +
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>";
    } else {
        relationships = *rels;
    }
    if (text::is_valid_utf8(relationships)) {
        relationships = with_relationship(std::move(relationships), "rId900",
                                          "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments",
                                          "comments.xml");
        if (extended) {
            relationships = with_relationship(std::move(relationships), "rId901",
                                              "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
                                              "commentsExtended.xml");
        }
    }
    const std::optional<std::string> extended_xml = comments_extended_part_xml(comments);

    zip::Writer writer(time::system_clock());
    const auto add = [&](std::string_view name, std::string_view bytes) -> Result<void, std::string> {
        if (auto added = writer.add(name, bytes); !added) return std::unexpected(added.error().message());
        return {};
    };
    for (const auto& [name, bytes] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {kContentTypes, types}, {kMainRels, relationships}, {kMainPart, new_document}, {kCommentsPart, comments_xml}}) {
        if (auto added = add(name, bytes); !added) return std::unexpected(added.error());
    }
    if (extended_xml) {
        if (auto added = add(kExtendedPart, *extended_xml); !added) return std::unexpected(added.error());
    }
    for (const auto& [name, bytes] : others) {
        if (auto added = add(name, bytes); !added) return std::unexpected(added.error());
    }
    auto finished = writer.finish();
    if (!finished) return std::unexpected(finished.error().message());
    return std::move(*finished);
}

}  // namespace ondrel::docs::writer
