#include "storage/mail_cache.hpp"

#include <algorithm>

#include "core/text/ascii.hpp"
#include "serde/json.hpp"
#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"
#include "storage/sqlite/transaction.hpp"

namespace ondrel::storage {

namespace {

constexpr std::string_view kUpsertMessageSql =
    "INSERT INTO email_messages (account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, date_iso, "
    "flags, snippet, has_attachments, fetched_at, cc_addrs, bcc_addrs, message_id, in_reply_to, msg_references, read) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18) "
    "ON CONFLICT(account_email, folder, uidvalidity, uid) DO UPDATE SET subject = excluded.subject, "
    "read = CASE WHEN excluded.flags IS NULL THEN email_messages.read ELSE excluded.read END, "
    "from_addr = excluded.from_addr, to_addrs = excluded.to_addrs, date_iso = excluded.date_iso, "
    "flags = excluded.flags, snippet = COALESCE(excluded.snippet, email_messages.snippet), has_attachments = excluded.has_attachments, "
    "fetched_at = excluded.fetched_at, cc_addrs = excluded.cc_addrs, bcc_addrs = excluded.bcc_addrs, "
    "message_id = excluded.message_id, in_reply_to = excluded.in_reply_to, msg_references = excluded.msg_references";

// The seen state that a flags text (a JSON array of IMAP flag names) describes: "\\Seen" in any
// ASCII case. A text that is not such an array says nothing is seen.
bool flags_include_seen(const std::optional<std::string>& flags) {
    if (!flags) return false;
    auto parsed = serde::parse_json(*flags);
    if (!parsed || !parsed->is_array()) return false;
    const auto& items = parsed->items();
    return std::any_of(items.begin(), items.end(), [](const serde::Json& item) {
        return item.is_string() && text::equals_ignoring_ascii_case(item.as_string(), "\\Seen");
    });
}

// The twelve summary columns shared by the folder listing and the account listing.
CachedMessageRow read_summary(sqlite::RowReader& r) {
    return CachedMessageRow{.account_email = r.text(),
                            .folder = r.text(),
                            .uid = r.uint32(),
                            .uidvalidity = r.uint32(),
                            .subject = r.optional_text(),
                            .from_addr = r.optional_text(),
                            .to_addrs = r.optional_text(),
                            .date_iso = r.optional_text(),
                            .flags = r.optional_text(),
                            .snippet = r.optional_text(),
                            .has_attachments = r.boolean(),
                            .fetched_at = r.text(),
                            .cc_addrs = {},
                            .bcc_addrs = {},
                            .message_id = {},
                            .in_reply_to = {},
                            .msg_references = {}};
}

sqlite::Result<CachedMessageRow> read_cached_message(sqlite::Statement& s) {
    sqlite::RowReader r(s);
    CachedMessageRow row = read_summary(r);
    row.cc_addrs = r.optional_text();
    row.bcc_addrs = r.optional_text();
    row.message_id = r.optional_text();
    row.in_reply_to = r.optional_text();
    row.msg_references = r.optional_text();
    return r.finish(std::move(row));
}

sqlite::Result<ImapSyncState> read_sync_state(sqlite::Statement& s) {
    sqlite::RowReader r(s);
    ImapSyncState state{.account_email = r.text(),
                        .folder = r.text(),
                        .uidvalidity = r.uint32(),
                        .last_seen_uid = r.uint32(),
                        .last_sync_at = r.text()};
    return r.finish(std::move(state));
}

}  // namespace

StorageResult<std::optional<ImapSyncState>> get_imap_sync_state(sqlite::Connection& connection,
                                                                 std::string_view account_email,
                                                                 std::string_view folder) {
    return detail::query_optional(connection,
                                  "SELECT account_email, folder, uidvalidity, last_seen_uid, last_sync_at "
                                  "FROM imap_sync_state WHERE account_email = ?1 AND folder = ?2",
                                  read_sync_state, account_email, folder);
}

StorageResult<std::vector<CachedMessageRow>> list_folder_messages(sqlite::Connection& connection,
                                                                  std::string_view account_email,
                                                                  std::string_view folder, std::uint32_t limit,
                                                                  std::uint32_t offset) {
    return detail::query_rows(
        connection,
        "SELECT account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, date_iso, flags, snippet, "
        "has_attachments, fetched_at, cc_addrs, bcc_addrs, message_id, in_reply_to, msg_references "
        "FROM email_messages WHERE account_email = ?1 AND folder = ?2 "
        "ORDER BY date_iso DESC NULLS LAST, uid DESC LIMIT ?3 OFFSET ?4",
        read_cached_message, account_email, folder, limit, offset);
}

StorageResult<std::int64_t> count_folder_messages(sqlite::Connection& connection, std::string_view account_email,
                                                  std::string_view folder) {
    return detail::query_single(connection,
                                "SELECT COUNT(*) FROM email_messages WHERE account_email = ?1 AND folder = ?2",
                                detail::read_int64, account_email, folder);
}

StorageResult<std::optional<std::uint32_t>> uid_for_sequence_number(sqlite::Connection& connection,
                                                                    std::string_view account_email,
                                                                    std::string_view folder,
                                                                    std::uint32_t sequence_number) {
    if (sequence_number == 0) return std::optional<std::uint32_t>();
    return detail::query_optional(connection,
                                  "SELECT uid FROM email_messages WHERE account_email = ?1 AND folder = ?2 "
                                  "ORDER BY uid ASC LIMIT 1 OFFSET ?3",
                                  detail::read_uint32, account_email, folder, sequence_number - 1);
}

StorageResult<void> upsert_email_message(sqlite::Connection& connection, const CachedMessageRow& row) {
    // Cached: a synchronisation runs it once per message.
    auto stmt = connection.prepare_cached(kUpsertMessageSql);
    if (!stmt) return std::unexpected(StorageError::query(stmt.error()));
    auto bound = (*stmt)->bind_all(row.account_email, row.folder, row.uid, row.uidvalidity, row.subject,
                                   row.from_addr, row.to_addrs, row.date_iso, row.flags, row.snippet,
                                   row.has_attachments, row.fetched_at, row.cc_addrs, row.bcc_addrs, row.message_id,
                                   row.in_reply_to, row.msg_references, flags_include_seen(row.flags));
    if (!bound) return std::unexpected(StorageError::query(bound.error()));
    return query_result((*stmt)->run());
}

StorageResult<FolderSyncOutcome> apply_folder_sync(sqlite::Connection& connection, std::string_view account_email,
                                                   std::string_view folder, std::uint32_t uidvalidity,
                                                   std::uint32_t highest_uid, std::span<const CachedMessageRow> rows,
                                                   std::string_view last_sync_at) {
    // IMMEDIATE: this transaction reads the cursor and then writes. Begun deferred, a write by
    // another connection (the scheduled-send loop, another window) between the read and the first
    // write would make the upgrade fail at once with "database is locked", busy timeout or not.
    auto tx = sqlite::Transaction::begin(connection, sqlite::Begin::Immediate);
    if (!tx) return std::unexpected(StorageError::query(tx.error()));

    auto stored = get_imap_sync_state(connection, account_email, folder);
    if (!stored) return std::unexpected(stored.error());
    FolderSyncOutcome outcome{.last_seen_uid = highest_uid, .uidvalidity_reset = false};
    if (*stored && (*stored)->uidvalidity != uidvalidity) {
        auto purged = detail::run(connection, "DELETE FROM email_messages WHERE account_email = ?1 AND folder = ?2",
                                  account_email, folder);
        if (!purged) return std::unexpected(purged.error());
        outcome.uidvalidity_reset = true;
    } else if (*stored) {
        outcome.last_seen_uid = std::max((*stored)->last_seen_uid, highest_uid);
    }

    for (const CachedMessageRow& row : rows) {
        if (auto stored_row = upsert_email_message(connection, row); !stored_row) {
            return std::unexpected(stored_row.error());
        }
    }

    auto cursor = detail::run(connection,
                              "INSERT INTO imap_sync_state (account_email, folder, uidvalidity, last_seen_uid, "
                              "last_sync_at) VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(account_email, folder) DO UPDATE "
                              "SET uidvalidity = excluded.uidvalidity, last_seen_uid = excluded.last_seen_uid, "
                              "last_sync_at = excluded.last_sync_at",
                              account_email, folder, uidvalidity, outcome.last_seen_uid, last_sync_at);
    if (!cursor) return std::unexpected(cursor.error());
    if (auto committed = tx->commit(); !committed) return std::unexpected(StorageError::query(committed.error()));
    return outcome;
}

StorageResult<std::optional<std::uint32_t>> uidvalidity_of_message(sqlite::Connection& connection,
                                                                   std::string_view account_email,
                                                                   std::string_view folder, std::uint32_t uid) {
    return detail::query_optional(connection,
                                  "SELECT uidvalidity FROM email_messages WHERE account_email = ?1 AND folder = ?2 "
                                  "AND uid = ?3 ORDER BY uidvalidity DESC LIMIT 1",
                                  detail::read_uint32, account_email, folder, uid);
}

StorageResult<std::vector<std::uint32_t>> lowest_cached_uids(sqlite::Connection& connection,
                                                             std::string_view account_email, std::string_view folder,
                                                             std::uint32_t uidvalidity, std::uint32_t limit) {
    return detail::query_rows(connection,
                              "SELECT uid FROM email_messages WHERE account_email = ?1 AND folder = ?2 "
                              "AND uidvalidity = ?3 ORDER BY uid ASC LIMIT ?4",
                              detail::read_uint32, account_email, folder, uidvalidity, limit);
}

StorageResult<std::vector<std::uint32_t>> uids_without_body(sqlite::Connection& connection,
                                                            std::string_view account_email, std::string_view folder,
                                                            std::uint32_t uidvalidity, std::uint32_t limit) {
    return detail::query_rows(connection,
                              "SELECT m.uid FROM email_messages m WHERE m.account_email = ?1 AND m.folder = ?2 "
                              "AND m.uidvalidity = ?3 AND NOT EXISTS (SELECT 1 FROM email_message_bodies b "
                              "WHERE b.account_email = m.account_email AND b.folder = m.folder "
                              "AND b.uidvalidity = m.uidvalidity AND b.uid = m.uid) ORDER BY m.uid DESC LIMIT ?4",
                              detail::read_uint32, account_email, folder, uidvalidity, limit);
}

StorageResult<std::int64_t> fill_thread_headers(sqlite::Connection& connection, std::string_view account_email,
                                                std::string_view folder, std::uint32_t uid,
                                                const std::optional<std::string>& cc_addrs,
                                                const std::optional<std::string>& message_id,
                                                const std::optional<std::string>& in_reply_to,
                                                const std::optional<std::string>& msg_references) {
    return detail::execute(connection,
                           "UPDATE email_messages SET cc_addrs = COALESCE(cc_addrs, ?4), "
                           "message_id = COALESCE(message_id, ?5), in_reply_to = COALESCE(in_reply_to, ?6), "
                           "msg_references = COALESCE(msg_references, ?7) "
                           "WHERE account_email = ?1 AND folder = ?2 AND uid = ?3",
                           account_email, folder, uid, cc_addrs, message_id, in_reply_to, msg_references);
}

StorageResult<std::int64_t> delete_cached_message(sqlite::Connection& connection, std::string_view account_email,
                                                  std::string_view folder, std::uint32_t uid) {
    return detail::execute(connection,
                           "DELETE FROM email_messages WHERE account_email = ?1 AND folder = ?2 AND uid = ?3",
                           account_email, folder, uid);
}

StorageResult<std::int64_t> set_message_read(sqlite::Connection& connection, std::string_view account_email,
                                             std::string_view folder, std::uint32_t uid, bool read) {
    // The flags array says the same as `read`, so that listings reading either agree. A flags text
    // that is not JSON is left as it is when clearing and replaced when setting.
    constexpr std::string_view kSetSeen =
        "UPDATE email_messages SET read = 1, flags = CASE "
        "WHEN flags IS NULL OR NOT json_valid(flags) OR json_type(flags) <> 'array' THEN json_array('\\Seen') "
        "WHEN EXISTS (SELECT 1 FROM json_each(flags) WHERE lower(value) = '\\seen') THEN flags "
        "ELSE json_insert(flags, '$[#]', '\\Seen') END "
        "WHERE account_email = ?1 AND folder = ?2 AND uid = ?3";
    constexpr std::string_view kClearSeen =
        "UPDATE email_messages SET read = 0, flags = CASE "
        "WHEN flags IS NULL OR NOT json_valid(flags) OR json_type(flags) <> 'array' THEN flags "
        "ELSE (SELECT json_group_array(value) FROM json_each(flags) WHERE lower(value) <> '\\seen') END "
        "WHERE account_email = ?1 AND folder = ?2 AND uid = ?3";
    return detail::execute(connection, read ? kSetSeen : kClearSeen, account_email, folder, uid);
}

StorageResult<std::optional<ReadReceiptRequest>> get_read_receipt_request(sqlite::Connection& connection,
                                                                          std::string_view account_email,
                                                                          std::string_view folder, std::uint32_t uid) {
    return detail::query_optional(
        connection,
        "SELECT read_receipt_to, subject FROM email_messages WHERE account_email = ?1 AND folder = ?2 AND uid = ?3",
        [](sqlite::Statement& s) {
            sqlite::RowReader r(s);
            ReadReceiptRequest request{.read_receipt_to = r.optional_text(), .subject = r.optional_text()};
            return r.finish(std::move(request));
        },
        account_email, folder, uid);
}

StorageResult<std::int64_t> set_read_receipt_status(sqlite::Connection& connection, std::string_view account_email,
                                                    std::string_view folder, std::uint32_t uid,
                                                    ReadReceiptStatus status) {
    constexpr std::string_view kSent = "UPDATE email_messages SET read_receipt_status = 'sent' "
                                       "WHERE account_email = ?1 AND folder = ?2 AND uid = ?3";
    constexpr std::string_view kDeclined = "UPDATE email_messages SET read_receipt_status = 'declined' "
                                           "WHERE account_email = ?1 AND folder = ?2 AND uid = ?3";
    return detail::execute(connection, status == ReadReceiptStatus::Sent ? kSent : kDeclined, account_email, folder,
                           uid);
}

StorageResult<std::vector<PendingReadReceipt>> list_pending_read_receipts(sqlite::Connection& connection) {
    return detail::query_rows(
        connection,
        "SELECT account_email, folder, uid, subject, read_receipt_to FROM email_messages "
        "WHERE read_receipt_requested = 1 AND read_receipt_status = 'none' ORDER BY date_iso DESC NULLS LAST LIMIT 100",
        [](sqlite::Statement& s) {
            sqlite::RowReader r(s);
            PendingReadReceipt pending{.account_email = r.text(),
                                       .folder = r.text(),
                                       .uid = r.uint32(),
                                       .subject = r.optional_text(),
                                       .read_receipt_to = r.optional_text()};
            return r.finish(std::move(pending));
        });
}

StorageResult<std::optional<std::string>> get_message_categories(sqlite::Connection& connection,
                                                                 std::string_view account_email,
                                                                 std::string_view folder, std::uint32_t uid) {
    return detail::query_optional(
        connection, "SELECT categories_json FROM email_messages WHERE account_email = ?1 AND folder = ?2 AND uid = ?3",
        detail::read_text, account_email, folder, uid);
}

StorageResult<std::int64_t> set_message_categories(sqlite::Connection& connection, std::string_view account_email,
                                                   std::string_view folder, std::uint32_t uid,
                                                   std::string_view categories_json) {
    return detail::execute(
        connection,
        "UPDATE email_messages SET categories_json = ?1 WHERE account_email = ?2 AND folder = ?3 AND uid = ?4",
        categories_json, account_email, folder, uid);
}

StorageResult<std::vector<CachedMessageRow>> list_account_messages(sqlite::Connection& connection,
                                                                   std::string_view account_email) {
    return detail::query_rows(
        connection,
        "SELECT account_email, folder, uid, uidvalidity, subject, from_addr, to_addrs, date_iso, flags, snippet, "
        "has_attachments, fetched_at FROM email_messages WHERE account_email = ?1 "
        "ORDER BY date_iso DESC NULLS LAST, uid DESC",
        [](sqlite::Statement& s) {
            sqlite::RowReader r(s);
            CachedMessageRow row = read_summary(r);
            return r.finish(std::move(row));
        },
        account_email);
}

StorageResult<std::vector<CategoryDefinition>> list_category_definitions(sqlite::Connection& connection) {
    return detail::query_rows(connection,
                              "SELECT id, name, color_hex FROM category_definitions ORDER BY name COLLATE NOCASE",
                              [](sqlite::Statement& s) {
                                  sqlite::RowReader r(s);
                                  CategoryDefinition c{.id = r.int64(), .name = r.text(), .color_hex = r.text()};
                                  return r.finish(std::move(c));
                              });
}

StorageResult<std::int64_t> upsert_category_definition(sqlite::Connection& connection, std::string_view name,
                                                       std::string_view color_hex, std::string_view created_at_utc) {
    auto stored = detail::run(connection,
                              "INSERT INTO category_definitions (name, color_hex, created_at_utc) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT(name) DO UPDATE SET color_hex = excluded.color_hex",
                              name, color_hex, created_at_utc);
    if (!stored) return std::unexpected(stored.error());
    return detail::query_single(connection, "SELECT id FROM category_definitions WHERE name = ?1", detail::read_int64,
                                name);
}

StorageResult<void> delete_category_definition(sqlite::Connection& connection, std::int64_t id) {
    return detail::run(connection, "DELETE FROM category_definitions WHERE id = ?1", id);
}

}  // namespace ondrel::storage
