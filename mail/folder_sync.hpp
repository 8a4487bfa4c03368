#pragma once
// One incremental synchronisation of one IMAP folder into the local message cache, in its two
// halves: sync_folder fetches (LOGIN, SELECT, at most one FETCH of headers, LOGOUT) and turns the
// answers into cache rows without touching the database; store_sync_outcome writes them and the
// folder's new cursor in one transaction. sync_inbox is the whole command: the cursor read under
// the database lock, the fetch with no lock held, the write on the blocking pool.
//
// Which messages are fetched: the newest 100 by position when the folder has no cursor yet;
// from the cursor's last UID + 1 to the end while the folder's UIDVALIDITY stays; the whole folder
// again once it changes. sync_inbox's later passes add older messages and bodies (see there).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/time/clock.hpp"
#include "mail/account.hpp"
#include "mail/errors.hpp"
#include "mail/imap/connection.hpp"
#include "mail/imap/fetch.hpp"
#include "storage/db_state.hpp"
#include "storage/mail_cache.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::mail {

struct SyncOutcome {
    std::string account_email;
    std::string folder;
    std::vector<storage::CachedMessageRow> messages;  // in the order of the server's answers
    std::uint32_t uidvalidity = 0;
    std::uint32_t last_seen_uid = 0;
    bool did_full_resync = false;
};

class SyncError {
public:
    struct MissingUidValidity {
        std::string folder;
    };
    using Variant = std::variant<MailError, storage::StorageError, MissingUidValidity>;
    template <class T>
        requires std::is_constructible_v<Variant, T&&>
    SyncError(T&& v) : v_(std::forward<T>(v)) {}  // NOLINT: implicit, like MailError
    const Variant& variant() const { return v_; }
    std::string message() const;

private:
    Variant v_;
};

struct SyncSummary {
    std::uint64_t new_count = 0;
    std::uint64_t total_in_db = 0;
    bool did_full_resync = false;
    std::uint32_t uidvalidity = 0;
    std::uint32_t last_seen_uid = 0;

    bool operator==(const SyncSummary&) const = default;
};
// {"new_count","total_in_db","did_full_resync","uidvalidity","last_seen_uid"}
std::string sync_summary_json(const SyncSummary& summary);

// The FETCH request of a pass: the set and whether it names UIDs; none when nothing is fetched
// (a folder seen for the first time and empty).
struct SyncWindow {
    std::string set;
    bool by_uid = false;
    bool full_resync = false;
};
std::optional<SyncWindow> sync_window(const std::optional<storage::ImapSyncState>& prior, std::uint32_t uidvalidity,
                                      std::uint32_t exists);

// The cache row of one FETCH answer; none for an answer without UID. `fetched_at` is the RFC 3339
// time of the pass.
std::optional<storage::CachedMessageRow> cache_row_of_fetch(const imap::FetchData& fetched,
                                                            std::string_view account_email, std::string_view folder,
                                                            std::uint32_t uidvalidity, std::string_view fetched_at);

// With the password from the credential store ("nenhuma senha salva no keychain pra esta conta"
// when it holds none, and no connection then).
std::expected<SyncOutcome, SyncError> sync_folder(const AccountConfig& account, std::string_view folder,
                                                  const std::optional<storage::ImapSyncState>& prior,
                                                  const time::Clock& clock, const ConnectSettings& settings = {});
// The same with a password already in hand.
std::expected<SyncOutcome, SyncError> sync_folder(const AccountConfig& account, const SecretText& password,
                                                  std::string_view folder,
                                                  const std::optional<storage::ImapSyncState>& prior,
                                                  const time::Clock& clock, const ConnectSettings& settings = {});

std::expected<SyncSummary, SyncError> store_sync_outcome(storage::sqlite::Connection& connection,
                                                         const SyncOutcome& outcome, time::UtcTime now);

// A UID set of the IMAP grammar, runs joined: {9, 1, 2, 3, 5} gives "1:3,5,9".
std::string uid_set(std::vector<std::uint32_t> uids);

// One pass of the folder command, every failure as its display text: the cursor read under the
// database lock, the fetch with no lock held, the write on the blocking pool. A pass after the
// folder's first also fetches the headers of up to 5,000 messages older than the oldest cached,
// and then the bodies of cached messages that have none (newest first, at most 10,000), storing
// them for search in batches. `new_count` counts every message row the pass wrote.
std::expected<SyncSummary, std::string> sync_inbox(storage::DbState& db, const AccountConfig& account,
                                                   std::string_view folder, const time::Clock& clock,
                                                   const ConnectSettings& settings = {});

}  // namespace ondrel::mail
