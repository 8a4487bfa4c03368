#include "slides/writer/comment_parts.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "core/log/log.hpp"
#include "slides/writer/ink_parts.hpp"
#include "slides/writer/package_texts.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view comments_log_target = "ondrel_slides::comments";
constexpr std::string_view p188_namespaces =
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:p188="http://schemas.microsoft.com/office/powerpoint/2018/8/main")";

bool has_modern_comment(const Slide& slide) {
    return std::any_of(slide.comments.begin(), slide.comments.end(), [](const SlideComment& c) { return !c.legacy; });
}

void append_comment_body(std::string& out, std::string_view text) {
    out += R"(<p188:txBody xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:bodyPr/><a:lstStyle/>)";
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
    out += "</p188:txBody>";
}

void append_head(std::string& out, std::string_view element, std::string_view id, std::string_view author_id,
                 std::string_view created) {
    fmt::format_to(std::back_inserter(out), R"(<p188:{} id="{}" authorId="{}" created="{}")", element, xml_escape(id),
                   xml_escape(author_id), xml_escape(created));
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

// The ids of the author elements of an authors part.
std::set<std::string, std::less<>> known_author_ids(std::string_view xml) {
    std::set<std::string, std::less<>> ids;
    std::size_t offset = 0;
    while (const auto tag = find_element_tag(xml.substr(offset), "author")) {
        const std::string_view text = xml.substr(offset + tag->first, tag->second - tag->first);
        if (auto id = decoded_attr_value(text, "id")) ids.insert(std::move(*id));
        offset += tag->second;
    }
    return ids;
}

}  // namespace

std::optional<std::string> write_modern_comments_part(const Slide& slide, std::size_t position) {
    if (slide.comments_part_xml) return slide.comments_part_xml;
    if (!has_modern_comment(slide)) return std::nullopt;
    std::string out = fmt::format("{}\n<p188:cmLst {}>", xml_declaration, p188_namespaces);
    const std::string marker =
        fmt::format(R"(<pc:sldMkLst xmlns:pc="http://schemas.microsoft.com/office/powerpoint/2013/main/command"><pc:docMk/><pc:sldMk cId="{}" sldId="{}"/></pc:sldMkLst>)",
                    creation_id(slide), 256 + position);
    for (const SlideComment& comment : slide.comments) {
        if (comment.legacy) continue;
        append_head(out, "cm", comment.id, comment.author_id, comment.created);
        out += comment.resolved ? R"( status="resolved">)" : ">";
        out += marker;
        if (comment.pos) fmt::format_to(std::back_inserter(out), R"(<p188:pos x="{}" y="{}"/>)", comment.pos->x, comment.pos->y);
        if (!comment.replies.empty()) {
            out += "<p188:replyLst>";
            for (const SlideCommentReply& reply : comment.replies) {
                append_head(out, "reply", reply.id, reply.author_id, reply.created);
                out += '>';
                append_comment_body(out, reply.text);
                out += "</p188:reply>";
            }
            out += "</p188:replyLst>";
        }
        append_comment_body(out, comment.text);
        out += "</p188:cm>";
    }
    out += "</p188:cmLst>";
    return out;
}

std::optional<std::string> write_authors_part(const std::optional<std::string>& authors_xml,
                                              const std::vector<Slide>& slides) {
    const bool needed = std::any_of(slides.begin(), slides.end(), [](const Slide& s) {
        return s.comments_part_xml || has_modern_comment(s);
    });
    if (!needed) return authors_xml;
    std::string text = authors_xml.value_or(fmt::format("{}\n<p188:authorLst {}></p188:authorLst>", xml_declaration, p188_namespaces));
    std::set<std::string, std::less<>> known = known_author_ids(text);
    std::string added;
    const auto consider = [&](const std::string& id, const std::string& name, const std::string& initials) {
        if (id.empty() || !known.insert(id).second) return;
        fmt::format_to(std::back_inserter(added), R"(<p188:author id="{}" name="{}" initials="{}" userId="{}" providerId="None"/>)",
                       xml_escape(id), xml_escape(name), xml_escape(initials), xml_escape(name));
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
    // A kept part names the p188 namespace under its own prefix; declaring it on each new entry
    // keeps them valid whatever prefix the root uses.
    std::string declared;
    for (std::size_t at = 0; at < added.size();) {
        const std::size_t end = added.find("/>", at) + 2;
        std::string element = added.substr(at, end - at);
        element.insert(element.find(' '), R"( xmlns:p188="http://schemas.microsoft.com/office/powerpoint/2018/8/main")");
        declared += element;
        at = end;
    }
    text.insert(close, authors_xml ? declared : added);
    return text;
}

}  // namespace ondrel::slides
