#include "slides/comments/comment_scan.hpp"

#include "core/xml/escape.hpp"
#include "core/xml/reader.hpp"
#include "slides/reader/numbers.hpp"
#include "slides/theme/xml_attr.hpp"

namespace ondrel::slides {
namespace {

// The attribute by local name (not a namespace declaration), decoded; nothing when absent.
std::optional<std::string> attribute_by_local_name(const xml::Event& event, std::string_view local) {
    auto cursor = event.attributes();
    while (auto next = cursor.next()) {
        if (!*next) continue;
        const xml::Attribute& attribute = **next;
        if (attribute.name.starts_with("xmlns") || attribute.local_name() != local) continue;
        if (auto value = decode_xml_entities(attribute.raw_value)) return value;
    }
    return std::nullopt;
}

std::string attribute_or_empty(const xml::Event& event, std::string_view local) {
    return attribute_by_local_name(event, local).value_or("");
}

enum class Body : std::uint8_t { None, Comment, Reply };

}  // namespace

std::optional<CommentListScan> scan_comment_list(std::string_view text) {
    xml::Reader reader(text);
    CommentListScan scan;
    std::optional<ScannedComment> comment;
    std::optional<ScannedReply> reply;
    Body body = Body::None;
    bool in_text = false;
    std::size_t paragraphs = 0;
    std::size_t depth = 0;
    const auto body_text = [&]() -> std::string* {
        if (body == Body::Comment && comment) return &comment->text;
        if (body == Body::Reply && reply) return &reply->reply.text;
        return nullptr;
    };
    while (true) {
        auto event = reader.next();
        if (!event) return std::nullopt;
        const xml::Event& e = *event;
        if (e.kind == xml::EventKind::EndOfInput) break;
        const bool start = e.kind == xml::EventKind::StartTag;
        const bool empty = e.kind == xml::EventKind::EmptyTag;
        if (start || empty) {
            const std::size_t level = depth + 1;
            const std::string_view local = e.local_name();
            if (level == 1) scan.prefix = std::string(e.prefix());
            if (local == "cm" && level == 2) {
                ScannedComment found;
                found.id = attribute_or_empty(e, "id");
                found.author_id = attribute_or_empty(e, "authorId");
                found.created = attribute_or_empty(e, "created");
                found.status = attribute_by_local_name(e, "status");
                found.start_tag = {e.begin, e.end};
                found.element = {e.begin, e.end};
                if (empty) {
                    scan.comments.push_back(std::move(found));
                } else {
                    comment = std::move(found);
                }
            } else if (local == "pos" && level == 3 && comment) {
                const auto x = parse_owned_i64(attribute_or_empty(e, "x"));
                const auto y = parse_owned_i64(attribute_or_empty(e, "y"));
                if (x && y) comment->pos = CommentPos{*x, *y};
            } else if (local == "reply" && level == 4) {
                ScannedReply found;
                found.reply.id = attribute_or_empty(e, "id");
                found.reply.author_id = attribute_or_empty(e, "authorId");
                found.reply.created = attribute_or_empty(e, "created");
                found.element = {e.begin, e.end};
                if (empty) {
                    if (comment) comment->replies.push_back(std::move(found));
                } else {
                    reply = std::move(found);
                }
            } else if (local == "txBody" && start && level == 3) {
                body = Body::Comment;
                paragraphs = 0;
                if (comment) comment->body = ByteRange{e.begin, e.end};
            } else if (local == "txBody" && start && level == 5 && reply) {
                body = Body::Reply;
                paragraphs = 0;
            } else if (local == "p" && body_text()) {
                if (paragraphs++ > 0) *body_text() += '\n';
            } else if (local == "t" && start && body_text()) {
                in_text = true;
            } else if (local == "br" && body_text()) {
                *body_text() += '\n';
            }
            if (start) ++depth;
            continue;
        }
        if (e.kind == xml::EventKind::Text && in_text && body_text()) {
            auto unescaped = xml::unescape_strict(e.markup(text));
            if (!unescaped) return std::nullopt;
            *body_text() += *unescaped;
            continue;
        }
        if (e.kind == xml::EventKind::CData && in_text && body_text()) {
            *body_text() += e.body;
            continue;
        }
        if (e.kind != xml::EventKind::EndTag) continue;
        const std::string_view local = e.local_name();
        if (local == "t") in_text = false;
        if (local == "txBody") {
            if (body == Body::Comment && comment && comment->body && depth == 3) comment->body->second = e.end;
            body = Body::None;
        }
        if (local == "replyLst" && depth == 3 && comment) comment->reply_list_end = e.begin;
        if (local == "reply" && depth == 4 && reply) {
            reply->element.second = e.end;
            if (comment) comment->replies.push_back(std::move(*reply));
            reply.reset();
        }
        if (local == "cm" && depth == 2 && comment) {
            comment->end_tag = e.begin;
            comment->element.second = e.end;
            scan.comments.push_back(std::move(*comment));
            comment.reset();
        }
        if (depth == 1) scan.root_end = e.begin;
        --depth;
    }
    return scan;
}

std::map<std::string, CommentAuthor, std::less<>> read_comment_authors(std::string_view text) {
    std::map<std::string, CommentAuthor, std::less<>> authors;
    xml::Reader reader(text);
    while (true) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) break;
        if (!event->is_tag("author") && !event->is_tag("cmAuthor")) continue;
        auto id = attribute_by_local_name(*event, "id");
        if (!id) continue;
        authors[*id] = CommentAuthor{attribute_or_empty(*event, "name"), attribute_or_empty(*event, "initials")};
    }
    return authors;
}

}  // namespace ondrel::slides
