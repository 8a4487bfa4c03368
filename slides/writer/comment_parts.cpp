#include "slides/writer/comment_parts.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "core/xml/reader.hpp"
#include "slides/comments/comment_scan.hpp"
#include "slides/writer/package_texts.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view comments_log_target = "ondrel_slides::comments";
constexpr std::string_view p188_namespace = "http://schemas.microsoft.com/office/powerpoint/2018/8/main";
constexpr std::string_view p188_namespaces =
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:p188="http://schemas.microsoft.com/office/powerpoint/2018/8/main")";

bool has_modern_comment(const Slide& slide) {
    return std::any_of(slide.comments.begin(), slide.comments.end(), [](const SlideComment& c) { return !c.legacy; });
}

// How new elements are named: the root's prefix, else p188 declared on each new element, so the
// elements stay in the comments namespace whatever the kept part declares.
struct Names {
    std::string prefix;
    std::string declaration;  // with its leading blank, or empty

    explicit Names(std::string_view root_prefix)
        : prefix(root_prefix.empty() ? "p188" : root_prefix),
          declaration(root_prefix.empty() ? fmt::format(R"( xmlns:p188="{}")", p188_namespace) : "") {}
};

std::string comment_body_xml(const Names& names, std::string_view text) {
    std::string out = fmt::format(R"(<{}:txBody xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:bodyPr/><a:lstStyle/>)",
                                  names.prefix);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (line.empty()) {
            out += "<a:p/>";
        } else {
            out += "<a:p><a:r><a:t>";
            append_text_escaped(out, line);
            out += "</a:t></a:r></a:p>";
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    fmt::format_to(std::back_inserter(out), "</{}:txBody>", names.prefix);
    return out;
}

std::string reply_element_xml(const Names& names, const SlideCommentReply& reply, bool declare) {
    return fmt::format(R"(<{0}:reply{1} id="{2}" authorId="{3}" created="{4}">{5}</{0}:reply>)", names.prefix,
                       declare ? names.declaration : "", xml_escape(reply.id), xml_escape(reply.author_id),
                       xml_escape(reply.created), comment_body_xml(names, reply.text));
}

// The tag with the attribute's value replaced, or the attribute added before its end.
std::string set_tag_attribute(std::string_view tag, std::string_view name, std::string_view value) {
    std::string out(tag);
    const std::string key = fmt::format(" {}=\"", name);
    if (const std::size_t at = out.find(key); at != std::string::npos) {
        const std::size_t value_start = at + key.size();
        const std::size_t value_end = out.find('"', value_start);
        if (value_end != std::string::npos) {
            out.replace(value_start, value_end - value_start, xml_escape(value));
            return out;
        }
    }
    const std::size_t end = out.ends_with("/>") ? out.size() - 2 : out.size() - 1;
    out.insert(end, fmt::format(" {}=\"{}\"", name, xml_escape(value)));
    return out;
}

// The slide's creation id from its kept extension list: digits only, else 0.
std::string creation_id(const Slide& slide) {
    if (!slide.ext_lst_xml) return "0";
    const std::string& xml = *slide.ext_lst_xml;
    const std::size_t key = xml.find("creationId");
    if (key == std::string::npos) return "0";
    const std::size_t val = xml.find("val=\"", key);
    if (val == std::string::npos) return "0";
    const std::size_t close = xml.find('"', val + 5);
    if (close == std::string::npos) return "0";
    const std::string value = xml.substr(val + 5, close - val - 5);
    return std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }) ? value : "0";
}

std::string new_comment_xml(const Names& names, const SlideComment& comment, std::string_view marker) {
    std::string out = fmt::format(R"(<{}:cm{} id="{}" authorId="{}" created="{}"{}>)", names.prefix, names.declaration,
                                  xml_escape(comment.id), xml_escape(comment.author_id), xml_escape(comment.created),
                                  comment.resolved ? R"( status="resolved")" : "");
    out += marker;
    if (comment.pos) fmt::format_to(std::back_inserter(out), R"(<{}:pos x="{}" y="{}"/>)", names.prefix, comment.pos->x, comment.pos->y);
    if (!comment.replies.empty()) {
        fmt::format_to(std::back_inserter(out), "<{}:replyLst>", names.prefix);
        for (const SlideCommentReply& reply : comment.replies) out += reply_element_xml(names, reply, false);
        fmt::format_to(std::back_inserter(out), "</{}:replyLst>", names.prefix);
    }
    out += comment_body_xml(names, comment.text);
    fmt::format_to(std::back_inserter(out), "</{}:cm>", names.prefix);
    return out;
}

struct Edit {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string replacement;
};

// The edits that bring one kept comment in line with the model's: its resolved state, its text
// and its replies (those deleted in the editor removed, new ones added). Its author, date and
// position stay as the file has them.
void edit_kept_comment(std::string_view text, const ScannedComment& kept, const SlideComment& model, const Names& names,
                       std::vector<Edit>& edits) {
    const bool was_resolved = kept.status == "resolved";
    if (was_resolved != model.resolved) {
        const std::string_view tag = text.substr(kept.start_tag.first, kept.start_tag.second - kept.start_tag.first);
        edits.push_back({kept.start_tag.first, kept.start_tag.second,
                         set_tag_attribute(tag, "status", model.resolved ? "resolved" : "active")});
    }
    if (kept.body && kept.text != model.text) {
        edits.push_back({kept.body->first, kept.body->second, comment_body_xml(names, model.text)});
    }
    for (const ScannedReply& reply : kept.replies) {
        const bool still = std::any_of(model.replies.begin(), model.replies.end(),
                                       [&](const SlideCommentReply& r) { return r.id == reply.reply.id; });
        if (!still) edits.push_back({reply.element.first, reply.element.second, {}});
    }
    std::string added;
    for (const SlideCommentReply& reply : model.replies) {
        const bool known = std::any_of(kept.replies.begin(), kept.replies.end(),
                                       [&](const ScannedReply& r) { return r.reply.id == reply.id; });
        if (!known) added += reply_element_xml(names, reply, !kept.reply_list_end);
    }
    if (added.empty()) return;
    const auto list = [&] {
        return fmt::format("<{0}:replyLst{1}>{2}</{0}:replyLst>", names.prefix, names.declaration, added);
    };
    if (kept.reply_list_end) {
        edits.push_back({*kept.reply_list_end, *kept.reply_list_end, added});
    } else if (kept.body) {
        edits.push_back({kept.body->first, kept.body->first, list()});
    } else if (kept.end_tag) {
        edits.push_back({*kept.end_tag, *kept.end_tag, list()});
    } else {
        log::warn(comments_log_target, "GAP-641: comentário de origem auto-fechado — resposta não gravada", {{"id", kept.id}});
    }
}

// Every slide marker pointed at the slide's current id; the text unchanged when it cannot be read.
std::string point_slide_markers(std::string text, std::string_view slide_id) {
    xml::Reader reader(text);
    std::vector<ByteRange> stale;
    while (true) {
        auto event = reader.next();
        if (!event) return text;
        if (event->kind == xml::EventKind::EndOfInput) break;
        if (!event->is_tag("sldMk")) continue;
        const auto id = event->attribute("sldId");
        if (id && id->raw_value == slide_id) continue;
        stale.emplace_back(event->begin, event->end);
    }
    for (auto it = stale.rbegin(); it != stale.rend(); ++it) {
        const std::string tag = set_tag_attribute(std::string_view(text).substr(it->first, it->second - it->first), "sldId", slide_id);
        text.replace(it->first, it->second - it->first, tag);
    }
    return text;
}

bool is_well_formed(std::string_view text) {
    xml::Reader reader(text);
    while (true) {
        auto event = reader.next();
        if (!event) return false;
        if (event->kind == xml::EventKind::EndOfInput) return reader.depth() == 0;
    }
}

}  // namespace

std::optional<std::string> write_modern_comments_part(const Slide& slide, std::size_t position) {
    if (!slide.comments_part_xml && !has_modern_comment(slide)) return std::nullopt;
    std::string text = slide.comments_part_xml.value_or(
        fmt::format("{}\n<p188:cmLst {}></p188:cmLst>", xml_declaration, p188_namespaces));
    const auto scan = scan_comment_list(text);
    if (!scan) {
        log::warn(comments_log_target, "GAP-641: part de comentários de origem ilegível — gravada como veio, sem as edições");
        return text;
    }
    const Names names(scan->prefix);
    const std::string slide_id = std::to_string(256 + position);
    const std::string marker = fmt::format(
        R"(<pc:sldMkLst xmlns:pc="http://schemas.microsoft.com/office/powerpoint/2013/main/command"><pc:docMk/><pc:sldMk cId="{}" sldId="{}"/></pc:sldMkLst>)",
        creation_id(slide), slide_id);

    std::vector<Edit> edits;
    std::set<std::string, std::less<>> modern_ids;
    std::string added;
    for (const SlideComment& comment : slide.comments) {
        if (comment.legacy) continue;
        modern_ids.insert(comment.id);
        const auto kept = std::find_if(scan->comments.begin(), scan->comments.end(),
                                       [&](const ScannedComment& c) { return c.id == comment.id; });
        if (kept != scan->comments.end()) {
            edit_kept_comment(text, *kept, comment, names, edits);
        } else {
            added += new_comment_xml(names, comment, marker);
        }
    }
    // A comment deleted in the editor leaves the part, as it left the slide: the model was read
    // from this part (a part the scan cannot read is written back whole above), so a kept
    // comment it does not hold was deleted.
    for (const ScannedComment& kept : scan->comments) {
        if (!modern_ids.contains(kept.id)) edits.push_back({kept.element.first, kept.element.second, {}});
    }
    if (!added.empty()) {
        if (scan->root_end) {
            edits.push_back({*scan->root_end, *scan->root_end, added});
        } else {
            log::warn(comments_log_target, "GAP-641: raiz da part de comentários sem fechamento — comentários novos não gravados");
        }
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin > b.begin; });
    for (const Edit& edit : edits) text.replace(edit.begin, edit.end - edit.begin, edit.replacement);
    return point_slide_markers(std::move(text), slide_id);
}

std::optional<std::string> write_authors_part(const std::optional<std::string>& authors_xml,
                                              const std::vector<Slide>& slides) {
    const bool needed = std::any_of(slides.begin(), slides.end(), [](const Slide& s) {
        return s.comments_part_xml || has_modern_comment(s);
    });
    if (!needed) return authors_xml;
    std::string text = authors_xml.value_or(fmt::format("{}\n<p188:authorLst {}></p188:authorLst>", xml_declaration, p188_namespaces));
    if (!is_well_formed(text)) {
        log::warn(comments_log_target, "GAP-641: authors.xml ilegível — gravada como veio, sem autores novos");
        return text;
    }
    const auto known = read_comment_authors(text);
    std::set<std::string, std::less<>> added_ids;
    std::vector<std::tuple<std::string, std::string, std::string>> added;
    const auto consider = [&](const std::string& id, const std::string& name, const std::string& initials) {
        if (id.empty() || known.contains(id) || !added_ids.insert(id).second) return;
        added.emplace_back(id, name, initials);
    };
    for (const Slide& slide : slides) {
        for (const SlideComment& comment : slide.comments) {
            if (comment.legacy) continue;
            consider(comment.author_id, comment.author, comment.initials);
            for (const SlideCommentReply& reply : comment.replies) consider(reply.author_id, reply.author, reply.initials);
        }
    }
    if (added.empty()) return text;
    const std::size_t close = text.rfind("</");
    if (close == std::string::npos) {
        log::warn(comments_log_target, "GAP-641: authors.xml sem fechamento da raiz — autores novos não gravados");
        return text;
    }
    std::string root_prefix;
    xml::Reader reader(text);
    while (auto event = reader.next()) {
        if (event->kind == xml::EventKind::EndOfInput) break;
        if (event->kind == xml::EventKind::StartTag || event->kind == xml::EventKind::EmptyTag) {
            root_prefix = std::string(event->prefix());
            break;
        }
    }
    const Names names(root_prefix);
    std::string elements;
    for (const auto& [id, name, initials] : added) {
        fmt::format_to(std::back_inserter(elements), R"(<{}:author{} id="{}" name="{}" initials="{}" userId="{}" providerId="None"/>)",
                       names.prefix, names.declaration, xml_escape(id), xml_escape(name), xml_escape(initials), xml_escape(name));
    }
    text.insert(close, elements);
    return text;
}

}  // namespace ondrel::slides
