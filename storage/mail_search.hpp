#pragma once
// Message bodies and the full-text search over the mail cache. A body arrives the first time the
// user opens a message; the schema's triggers copy its plain text into the message's index row,
// so a search sees summary, body and attachment text as soon as each is stored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

struct MessageBody {
    std::string body_text;
    std::optional<std::string> body_html;

    bool operator==(const MessageBody&) const = default;
};

struct MessageSearchHit {
    std::string account_email;
    std::string folder;
    std::uint32_t uid = 0;
    std::uint32_t uidvalidity = 0;
    std::optional<std::string> subject;
    std::optional<std::string> from_addr;
    // HTML: the matched text with every markup character escaped, matches in <mark>...</mark>.
    std::string snippet_excerpt;
    double rank = 0;  // BM25: smaller is better

    bool operator==(const MessageSearchHit&) const = default;
};

StorageResult<std::optional<MessageBody>> get_message_body(sqlite::Connection& connection,
                                                           std::string_view account_email, std::string_view folder,
                                                           std::uint32_t uidvalidity, std::uint32_t uid);
// A body for a message that is not cached breaks the foreign key and fails.
StorageResult<void> upsert_message_body(sqlite::Connection& connection, std::string_view account_email,
                                        std::string_view folder, std::uint32_t uid, std::uint32_t uidvalidity,
                                        std::string_view body_text, const std::optional<std::string>& body_html,
                                        std::string_view fetched_at);
// The query is one phrase: its words must occur together, in order, in one column; FTS syntax the
// user types is taken as plain words. Ignores case and diacritics; best match first.
StorageResult<std::vector<MessageSearchHit>> search_messages(sqlite::Connection& connection,
                                                             std::string_view account_email, std::string_view query,
                                                             std::int64_t limit);

namespace detail {
// The excerpt as FTS5 returns it, with \x02 and \x03 around each match, turned into safe HTML.
std::string excerpt_to_html(std::string_view marked);
}  // namespace detail

}  // namespace ondrel::storage
