#pragma once
// The mail client's cache of message summaries, flat and keyed by the IMAP identity alone
// (account, folder, UIDVALIDITY, UID), and the synchronisation cursor of each folder. Every
// change of a cached row also changes the full-text index and, on delete, the message's body,
// parts and attachment text (triggers and foreign keys of the schema).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

struct CachedMessageRow {
    std::string account_email;
    std::string folder;
    std::uint32_t uid = 0;
    std::uint32_t uidvalidity = 0;
    std::optional<std::string> subject;
    std::optional<std::string> from_addr;
    std::optional<std::string> to_addrs;
    std::optional<std::string> date_iso;
    std::optional<std::string> flags;  // JSON array of IMAP flag names
    std::optional<std::string> snippet;
    bool has_attachments = false;
    std::string fetched_at;
    std::optional<std::string> cc_addrs;
    std::optional<std::string> bcc_addrs;
    std::optional<std::string> message_id;
    std::optional<std::string> in_reply_to;
    std::optional<std::string> msg_references;

    bool operator==(const CachedMessageRow&) const = default;
};

struct ImapSyncState {
    std::string account_email;
    std::string folder;
    std::uint32_t uidvalidity = 0;
    std::uint32_t last_seen_uid = 0;
    std::string last_sync_at;

    bool operator==(const ImapSyncState&) const = default;
};

struct FolderSyncOutcome {
    std::uint32_t last_seen_uid = 0;
    bool uidvalidity_reset = false;  // a cursor with another UIDVALIDITY existed: the folder was emptied

    bool operator==(const FolderSyncOutcome&) const = default;
};

StorageResult<std::optional<ImapSyncState>> get_imap_sync_state(sqlite::Connection& connection,
                                                                 std::string_view account_email, std::string_view folder);
// Newest first by the date text, undated messages last, ties by descending UID.
StorageResult<std::vector<CachedMessageRow>> list_folder_messages(sqlite::Connection& connection,
                                                                  std::string_view account_email,
                                                                  std::string_view folder, std::uint32_t limit,
                                                                  std::uint32_t offset);
// Every UIDVALIDITY generation counts.
StorageResult<std::int64_t> count_folder_messages(sqlite::Connection& connection, std::string_view account_email,
                                                  std::string_view folder);
// The UID at an IMAP sequence number (from 1) among the folder's cached UIDs in ascending order;
// none for 0 or beyond the cache.
StorageResult<std::optional<std::uint32_t>> uid_for_sequence_number(sqlite::Connection& connection,
                                                                    std::string_view account_email,
                                                                    std::string_view folder,
                                                                    std::uint32_t sequence_number);
// Inserts the summary, or overwrites the thirteen non-key columns of a known one (NULLs
// included, except that a known preview stays when the new row has none: previews come from
// stored bodies, never from a folder pass), leaving its categories and read-receipt columns alone. The read flag follows the
// row's flags (read when they hold \Seen); a row without flags keeps the stored one.
StorageResult<void> upsert_email_message(sqlite::Connection& connection, const CachedMessageRow& row);
// Stores one synchronisation of a folder as one atomic change: a new UIDVALIDITY empties the
// folder's cache first; the rows are upserted in order; the cursor moves up (never down while the
// UIDVALIDITY stays) and records the time.
StorageResult<FolderSyncOutcome> apply_folder_sync(sqlite::Connection& connection, std::string_view account_email,
                                                   std::string_view folder, std::uint32_t uidvalidity,
                                                   std::uint32_t highest_uid, std::span<const CachedMessageRow> rows,
                                                   std::string_view last_sync_at);
// The highest stored UIDVALIDITY of that UID in the folder.
StorageResult<std::optional<std::uint32_t>> uidvalidity_of_message(sqlite::Connection& connection,
                                                                   std::string_view account_email,
                                                                   std::string_view folder, std::uint32_t uid);
// The lowest UIDs cached for the folder under that UIDVALIDITY, ascending.
StorageResult<std::vector<std::uint32_t>> lowest_cached_uids(sqlite::Connection& connection,
                                                             std::string_view account_email, std::string_view folder,
                                                             std::uint32_t uidvalidity, std::uint32_t limit);
// UIDs cached for the folder under that UIDVALIDITY whose body is not stored, highest first.
StorageResult<std::vector<std::uint32_t>> uids_without_body(sqlite::Connection& connection,
                                                            std::string_view account_email, std::string_view folder,
                                                            std::uint32_t uidvalidity, std::uint32_t limit);
// Fills only the threading columns that are still NULL; returns the rows matched.
StorageResult<std::int64_t> fill_thread_headers(sqlite::Connection& connection, std::string_view account_email,
                                                std::string_view folder, std::uint32_t uid,
                                                const std::optional<std::string>& cc_addrs,
                                                const std::optional<std::string>& message_id,
                                                const std::optional<std::string>& in_reply_to,
                                                const std::optional<std::string>& msg_references);
// Returns the rows deleted (every generation holding that UID).
StorageResult<std::int64_t> delete_cached_message(sqlite::Connection& connection, std::string_view account_email,
                                                  std::string_view folder, std::uint32_t uid);
// Returns the rows changed. \Seen is added to or removed from the flags array to match.
StorageResult<std::int64_t> set_message_read(sqlite::Connection& connection, std::string_view account_email,
                                             std::string_view folder, std::uint32_t uid, bool read);

// Read receipts, categories and search folders: the statements the mail commands run on the cache.

struct ReadReceiptRequest {
    std::optional<std::string> read_receipt_to;
    std::optional<std::string> subject;

    bool operator==(const ReadReceiptRequest&) const = default;
};

struct PendingReadReceipt {
    std::string account_email;
    std::string folder;
    std::uint32_t uid = 0;
    std::optional<std::string> subject;
    std::optional<std::string> read_receipt_to;

    bool operator==(const PendingReadReceipt&) const = default;
};

enum class ReadReceiptStatus { Sent, Declined };

StorageResult<std::optional<ReadReceiptRequest>> get_read_receipt_request(sqlite::Connection& connection,
                                                                          std::string_view account_email,
                                                                          std::string_view folder, std::uint32_t uid);
// Returns the rows changed.
StorageResult<std::int64_t> set_read_receipt_status(sqlite::Connection& connection, std::string_view account_email,
                                                    std::string_view folder, std::uint32_t uid,
                                                    ReadReceiptStatus status);
// Messages of every account waiting for a receipt decision, newest first, at most 100.
StorageResult<std::vector<PendingReadReceipt>> list_pending_read_receipts(sqlite::Connection& connection);

StorageResult<std::optional<std::string>> get_message_categories(sqlite::Connection& connection,
                                                                 std::string_view account_email,
                                                                 std::string_view folder, std::uint32_t uid);
// Returns the rows changed.
StorageResult<std::int64_t> set_message_categories(sqlite::Connection& connection, std::string_view account_email,
                                                   std::string_view folder, std::uint32_t uid,
                                                   std::string_view categories_json);

// Every cached message of an account, all folders, newest first; the threading columns are not
// read (they stay empty in the returned rows).
StorageResult<std::vector<CachedMessageRow>> list_account_messages(sqlite::Connection& connection,
                                                                   std::string_view account_email);

struct CategoryDefinition {
    std::int64_t id = 0;
    std::string name;
    std::string color_hex;

    bool operator==(const CategoryDefinition&) const = default;
};

// By name, without regard to ASCII case.
StorageResult<std::vector<CategoryDefinition>> list_category_definitions(sqlite::Connection& connection);
// Creates the category, or recolours the one of that name in any ASCII case (its stored name
// stays); returns its id.
StorageResult<std::int64_t> upsert_category_definition(sqlite::Connection& connection, std::string_view name,
                                                       std::string_view color_hex, std::string_view created_at_utc);
StorageResult<void> delete_category_definition(sqlite::Connection& connection, std::int64_t id);

}  // namespace ondrel::storage
