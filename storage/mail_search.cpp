#include "storage/mail_search.hpp"

#include "core/text/utf8.hpp"
#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::storage {

namespace {

constexpr char kMatchOpen = '\x02';
constexpr char kMatchClose = '\x03';

// One FTS5 string: the whole query is a phrase, so no user text can form an operator, a column
// filter or a syntax error.
std::string phrase_expression(std::string_view text) {
    std::string phrase = "\"";
    for (char c : text) {
        phrase += c;
        if (c == '"') phrase += '"';
    }
    phrase += '"';
    return phrase;
}

}  // namespace

StorageResult<std::optional<MessageBody>> get_message_body(sqlite::Connection& connection,
                                                           std::string_view account_email, std::string_view folder,
                                                           std::uint32_t uidvalidity, std::uint32_t uid) {
    return detail::query_optional(
        connection,
        "SELECT body_text, body_html FROM email_message_bodies "
        "WHERE account_email = ?1 AND folder = ?2 AND uidvalidity = ?3 AND uid = ?4",
        [](sqlite::Statement& s) {
            sqlite::RowReader r(s);
            MessageBody body{.body_text = r.text(), .body_html = r.optional_text()};
            return r.finish(std::move(body));
        },
        account_email, folder, uidvalidity, uid);
}

StorageResult<void> upsert_message_body(sqlite::Connection& connection, std::string_view account_email,
                                        std::string_view folder, std::uint32_t uid, std::uint32_t uidvalidity,
                                        std::string_view body_text, const std::optional<std::string>& body_html,
                                        std::string_view fetched_at) {
    return detail::run(connection,
                       "INSERT INTO email_message_bodies (account_email, folder, uid, uidvalidity, body_text, "
                       "body_html, fetched_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                       "ON CONFLICT(account_email, folder, uidvalidity, uid) DO UPDATE SET "
                       "body_text = excluded.body_text, body_html = excluded.body_html, fetched_at = excluded.fetched_at",
                       account_email, folder, uid, uidvalidity, body_text, body_html, fetched_at);
}

StorageResult<std::vector<MessageSearchHit>> search_messages(sqlite::Connection& connection,
                                                             std::string_view account_email, std::string_view query,
                                                             std::int64_t limit) {
    const std::string_view trimmed = text::trim(query);
    if (trimmed.empty()) return std::vector<MessageSearchHit>();
    // The excerpt's match markers are control characters, not "<mark>": the stored text is mail
    // from anyone, and it must be HTML-escaped before the highlighting is added, which is only
    // possible while the markers can still be told apart from the text.
    return detail::query_rows(
        connection,
        "SELECT account_email, folder, uid, uidvalidity, subject, from_addr, "
        "snippet(email_messages_fts, -1, char(2), char(3), '…', 32) AS snippet_excerpt, rank "
        "FROM email_messages_fts WHERE email_messages_fts MATCH ?1 AND account_email = ?2 ORDER BY rank LIMIT ?3",
        [](sqlite::Statement& s) {
            sqlite::RowReader r(s);
            MessageSearchHit hit{.account_email = r.text(),
                                 .folder = r.text(),
                                 .uid = r.uint32(),
                                 .uidvalidity = r.uint32(),
                                 .subject = r.optional_text(),
                                 .from_addr = r.optional_text(),
                                 .snippet_excerpt = detail::excerpt_to_html(r.text()),
                                 .rank = r.real()};
            return r.finish(std::move(hit));
        },
        phrase_expression(trimmed), account_email, limit);
}

namespace detail {

std::string excerpt_to_html(std::string_view marked) {
    std::string html;
    html.reserve(marked.size() + 32);
    bool open = false;
    for (char c : marked) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        case '\'': html += "&#39;"; break;
        // A marker character already in the mail text can only open or close a highlight, never
        // leave one unbalanced.
        case kMatchOpen:
            if (!open) html += "<mark>";
            open = true;
            break;
        case kMatchClose:
            if (open) html += "</mark>";
            open = false;
            break;
        default: html += c;
        }
    }
    if (open) html += "</mark>";
    return html;
}

}  // namespace detail

}  // namespace ondrel::storage
