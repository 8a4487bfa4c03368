#include "mail/folder_sync.hpp"

#include <algorithm>
#include <future>

#include "core/tasks/blocking_task.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "mail/credentials.hpp"
#include "mail/imap/body_structure.hpp"
#include "mail/mailbox_files.hpp"
#include "mail/mime/message_parser.hpp"
#include "mail/utilities.hpp"
#include "serde/json.hpp"
#include "storage/sqlite/transaction.hpp"

namespace ondrel::mail {

namespace {

// Envelope, flags and structure only: BODY.PEEK leaves \Seen alone, and bodies come on demand.
constexpr std::string_view kSyncItems = "(UID ENVELOPE FLAGS BODYSTRUCTURE BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])";
constexpr std::uint32_t kFirstPassMessages = 100;
// Older messages a later pass adds below the lowest cached one, and bodies it stores at most.
constexpr std::uint32_t kBackfillMessages = 5'000;
constexpr std::uint32_t kBodiesPerPass = 10'000;
// Bodies asked for in one UID FETCH and stored in one transaction.
constexpr std::size_t kBodiesPerFetch = 100;
// The cached UIDs asked for when looking for where the cache begins on the server.
constexpr std::uint32_t kLowestProbe = 20;
constexpr std::string_view kBodyItems = "(UID BODY.PEEK[])";

std::string utc_text(time::UtcTime t) { return time::format_rfc3339(t, time::Fraction::Auto, time::Zone::Offset); }

std::optional<std::string> lossy(const std::optional<std::string>& bytes) {
    if (!bytes) return std::nullopt;
    return text::to_utf8_lossy(*bytes);
}

std::optional<std::string> address_list_json(const std::vector<imap::EnvelopeAddress>& list) {
    if (list.empty()) return std::nullopt;
    serde::Json array = serde::Json::array();
    for (const auto& a : list) array.push_back(serde::Json(envelope_address(a)));
    return serde::to_json_text(array);
}

std::string flags_json(const std::optional<std::vector<std::string>>& flags) {
    serde::Json array = serde::Json::array();
    if (flags) {
        for (const auto& f : *flags) array.push_back(serde::Json(text::to_utf8_lossy(f)));
    }
    return serde::to_json_text(array);
}

MailError io_failure(std::string text) { return MailError::Imap{imap::ImapError::io(std::move(text))}; }

std::string sync_failure(const imap::ImapError& error) { return SyncError(MailError(MailError::Imap{error})).message(); }

// The answers of one FETCH turned into rows, appended to the outcome; the cursor follows the
// highest UID when `moves_cursor`.
void add_rows(SyncOutcome& outcome, const std::vector<imap::FetchData>& answers, std::string_view fetched_at,
              bool moves_cursor) {
    for (const imap::FetchData& answer : answers) {
        auto row = cache_row_of_fetch(answer, outcome.account_email, outcome.folder, outcome.uidvalidity, fetched_at);
        if (!row) continue;
        if (moves_cursor) outcome.last_seen_uid = std::max(outcome.last_seen_uid, row->uid);
        outcome.messages.push_back(std::move(*row));
    }
}

// The selected folder's pass: its new messages (or its newest, or all of it, see sync_window).
std::expected<SyncOutcome, SyncError> fetch_window(imap::Client& client, std::string_view account_email,
                                                   std::string_view folder,
                                                   const std::optional<storage::ImapSyncState>& prior,
                                                   const imap::SelectInfo& selected, const time::Clock& clock) {
    if (!selected.uid_validity) return std::unexpected(SyncError::MissingUidValidity{std::string(folder)});
    const std::uint32_t uidvalidity = *selected.uid_validity;
    const auto window = sync_window(prior, uidvalidity, selected.exists);
    std::vector<imap::FetchData> answers;
    if (window) {
        auto fetched = client.fetch(window->set, kSyncItems, window->by_uid);
        if (!fetched) return std::unexpected(MailError(MailError::Imap{fetched.error()}));
        answers = std::move(*fetched);
    }
    SyncOutcome outcome;
    outcome.account_email = account_email;
    outcome.folder = folder;
    outcome.uidvalidity = uidvalidity;
    outcome.did_full_resync = !window || window->full_resync;
    const bool same_generation = prior && prior->uidvalidity == uidvalidity;
    outcome.last_seen_uid = same_generation ? prior->last_seen_uid : 0;
    add_rows(outcome, answers, utc_text(clock.now()), true);
    return outcome;
}

// The sequence numbers of the server's messages older than everything cached: those before the
// first of `lowest_cached` (ascending) that the server still holds. None when the cache already
// begins at the folder's first message; a UID range below the lowest when the server holds
// none of them.
std::expected<std::optional<SyncWindow>, imap::ImapError> older_window(imap::Client& client,
                                                                      const std::vector<std::uint32_t>& lowest_cached) {
    if (lowest_cached.empty()) return std::nullopt;
    auto found = client.fetch(uid_set(lowest_cached), "(UID)", true);
    if (!found) return std::unexpected(found.error());
    std::optional<std::uint32_t> first_sequence;
    std::uint32_t first_uid = 0xFFFFFFFFu;
    for (const auto& answer : *found) {
        if (answer.uid && *answer.uid < first_uid && answer.sequence > 0) {
            first_uid = *answer.uid;
            first_sequence = answer.sequence;
        }
    }
    if (first_sequence) {
        if (*first_sequence <= 1) return std::nullopt;
        const std::uint32_t last = *first_sequence - 1;
        const std::uint32_t first = last > kBackfillMessages ? last - kBackfillMessages + 1 : 1;
        return SyncWindow{std::to_string(first) + ":" + std::to_string(last), false, false};
    }
    const std::uint32_t below = lowest_cached.front();
    if (below <= 1) return std::nullopt;
    const std::uint32_t first = below > kBackfillMessages ? below - kBackfillMessages : 1;
    return SyncWindow{std::to_string(first) + ":" + std::to_string(below - 1), true, false};
}

}  // namespace

std::string SyncError::message() const {
    if (const auto* imap = std::get_if<MailError>(&v_)) return "falha IMAP no sync: " + imap->message();
    if (const auto* sqlite = std::get_if<storage::StorageError>(&v_)) return "falha SQLite no sync: " + sqlite->message();
    return "servidor não devolveu UIDVALIDITY pra pasta '" + std::get<MissingUidValidity>(v_).folder + "'";
}

std::string sync_summary_json(const SyncSummary& s) {
    serde::Json out = serde::Json::object_as_written();
    out.push_member("new_count", serde::Json(s.new_count));
    out.push_member("total_in_db", serde::Json(s.total_in_db));
    out.push_member("did_full_resync", serde::Json(s.did_full_resync));
    out.push_member("uidvalidity", serde::Json(s.uidvalidity));
    out.push_member("last_seen_uid", serde::Json(s.last_seen_uid));
    return serde::to_json_text(out);
}

std::optional<SyncWindow> sync_window(const std::optional<storage::ImapSyncState>& prior, std::uint32_t uidvalidity,
                                      std::uint32_t exists) {
    if (!prior) {
        if (exists == 0) return std::nullopt;
        const std::uint32_t first = exists >= kFirstPassMessages ? exists - (kFirstPassMessages - 1) : 1;
        return SyncWindow{std::to_string(first) + ":" + std::to_string(exists), false, true};
    }
    if (prior->uidvalidity != uidvalidity) return SyncWindow{"1:*", true, true};
    const std::uint32_t next = prior->last_seen_uid == 0xFFFFFFFFu ? prior->last_seen_uid : prior->last_seen_uid + 1;
    return SyncWindow{std::to_string(next) + ":*", true, false};
}

std::optional<storage::CachedMessageRow> cache_row_of_fetch(const imap::FetchData& fetched,
                                                            std::string_view account_email, std::string_view folder,
                                                            std::uint32_t uidvalidity, std::string_view fetched_at) {
    if (!fetched.uid) return std::nullopt;
    storage::CachedMessageRow row;
    row.account_email = account_email;
    row.folder = folder;
    row.uid = *fetched.uid;
    row.uidvalidity = uidvalidity;
    row.fetched_at = fetched_at;
    if (fetched.envelope) {
        const imap::Envelope& e = *fetched.envelope;
        row.subject = lossy(e.subject);
        if (!e.from.empty()) row.from_addr = envelope_address(e.from.front());
        row.to_addrs = address_list_json(e.to);
        row.cc_addrs = address_list_json(e.cc);
        if (e.date && text::is_valid_utf8(*e.date)) {
            if (auto date = parse_envelope_date(*e.date)) row.date_iso = utc_text(date->utc);
        }
        row.message_id = lossy(e.message_id);
        row.in_reply_to = lossy(e.in_reply_to);
    }
    row.flags = flags_json(fetched.flags);
    row.has_attachments = imap::bodystructure_has_attachments(fetched.body_structure);
    return row;
}

std::expected<SyncOutcome, SyncError> sync_folder(const AccountConfig& account, std::string_view folder,
                                                  const std::optional<storage::ImapSyncState>& prior,
                                                  const time::Clock& clock, const ConnectSettings& settings) {
    auto password = load_mail_password(account.email);
    if (!password) return std::unexpected(io_failure(password.error().message()));
    if (!*password) return std::unexpected(io_failure("nenhuma senha salva no keychain pra esta conta"));
    return sync_folder(account, **password, folder, prior, clock, settings);
}

std::expected<SyncOutcome, SyncError> sync_folder(const AccountConfig& account, const SecretText& password,
                                                  std::string_view folder,
                                                  const std::optional<storage::ImapSyncState>& prior,
                                                  const time::Clock& clock, const ConnectSettings& settings) {
    auto client = imap_connect(account, password, settings);
    if (!client) return std::unexpected(client.error());
    auto selected = client->select(folder);
    if (!selected) return std::unexpected(MailError(MailError::Imap{selected.error()}));
    auto outcome = fetch_window(*client, account.email, folder, prior, *selected, clock);
    if (!outcome) return std::unexpected(outcome.error());
    imap_logout(std::move(*client));
    return outcome;
}

std::expected<SyncSummary, SyncError> store_sync_outcome(storage::sqlite::Connection& connection,
                                                         const SyncOutcome& outcome, time::UtcTime now) {
    auto stored = storage::apply_folder_sync(connection, outcome.account_email, outcome.folder, outcome.uidvalidity,
                                             outcome.last_seen_uid, outcome.messages, utc_text(now));
    if (!stored) return std::unexpected(stored.error());
    auto total = storage::count_folder_messages(connection, outcome.account_email, outcome.folder);
    if (!total) return std::unexpected(total.error());
    return SyncSummary{.new_count = outcome.messages.size(),
                       .total_in_db = static_cast<std::uint64_t>(*total),
                       .did_full_resync = outcome.did_full_resync || stored->uidvalidity_reset,
                       .uidvalidity = outcome.uidvalidity,
                       .last_seen_uid = stored->last_seen_uid};
}

std::string uid_set(std::vector<std::uint32_t> uids) {
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    std::string out;
    for (std::size_t i = 0; i < uids.size();) {
        std::size_t j = i;
        while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1) ++j;
        if (!out.empty()) out += ',';
        out += std::to_string(uids[i]);
        if (j > i) out += ':' + std::to_string(uids[j]);
        i = j + 1;
    }
    return out;
}

namespace {

// What a pass needs from the cache before it connects.
struct PassStart {
    std::optional<storage::ImapSyncState> prior;
    std::vector<std::uint32_t> lowest_cached;  // ascending, current UIDVALIDITY only
};

std::expected<PassStart, std::string> read_pass_start(storage::DbState& db, std::string_view account_email,
                                                      std::string_view folder) {
    auto connection = db.lock();
    if (!connection) return std::unexpected("lock DB: " + connection.error().message());
    PassStart start;
    auto state = storage::get_imap_sync_state(**connection, account_email, folder);
    if (!state) return std::unexpected(state.error().message());
    start.prior = std::move(*state);
    if (!start.prior) return start;
    auto lowest = storage::lowest_cached_uids(**connection, account_email, folder, start.prior->uidvalidity, kLowestProbe);
    if (!lowest) return std::unexpected(lowest.error().message());
    start.lowest_cached = std::move(*lowest);
    return start;
}

// One fetched batch of bodies parsed (no lock held) and stored in one transaction.
std::expected<void, std::string> store_bodies(storage::DbState& db, std::string_view account_email,
                                              std::string_view folder, const std::vector<imap::FetchData>& answers,
                                              const time::Clock& clock) {
    std::vector<std::pair<std::uint32_t, ParsedMessageBody>> bodies;
    for (const imap::FetchData& answer : answers) {
        auto section = answer.sections.find("");
        if (!answer.uid || section == answer.sections.end() || !section->second) continue;
        bodies.emplace_back(*answer.uid, parse_message_body(*section->second));
    }
    return tasks::run_blocking_task([&]() -> std::expected<void, std::string> {
        auto connection = db.lock();
        if (!connection) return std::unexpected("lock DB: " + connection.error().message());
        auto failed = [](const storage::StorageError& e) { return std::unexpected(SyncError(e).message()); };
        auto tx = storage::sqlite::Transaction::begin(**connection, storage::sqlite::Begin::Immediate);
        if (!tx) return failed(storage::StorageError::query(tx.error()));
        const std::string fetched_at = time::format_rfc3339(clock.now(), time::Fraction::None, time::Zone::Z);
        for (const auto& [uid, body] : bodies) {
            const std::optional<std::string_view> html =
                body.html ? std::optional<std::string_view>(*body.html) : std::nullopt;
            auto indexed =
                index_message_body(**connection, account_email, folder, uid, body.text.value_or(""), html, fetched_at);
            if (!indexed) return failed(indexed.error());
        }
        if (auto committed = tx->commit(); !committed) return failed(storage::StorageError::query(committed.error()));
        return {};
    });
}

// Bodies of cached messages that have none, newest first, fetched in batches on the pass's
// connection. Each batch is parsed and stored while the next one is on its way.
std::expected<void, std::string> fill_bodies(imap::Client& client, storage::DbState& db,
                                             std::string_view account_email, std::string_view folder,
                                             std::uint32_t uidvalidity, const time::Clock& clock) {
    std::vector<std::uint32_t> missing;
    {
        auto connection = db.lock();
        if (!connection) return std::unexpected("lock DB: " + connection.error().message());
        auto uids = storage::uids_without_body(**connection, account_email, folder, uidvalidity, kBodiesPerPass);
        if (!uids) return std::unexpected(SyncError(uids.error()).message());
        missing = std::move(*uids);
    }
    // A future of std::async waits for its task when destroyed, so no return below leaves a
    // store running past this function.
    std::future<std::expected<void, std::string>> storing;
    for (std::size_t at = 0; at < missing.size(); at += kBodiesPerFetch) {
        const std::size_t end = std::min(missing.size(), at + kBodiesPerFetch);
        auto fetched = client.fetch(uid_set({missing.begin() + at, missing.begin() + end}), kBodyItems, true);
        if (!fetched) return std::unexpected(sync_failure(fetched.error()));
        if (storing.valid()) {
            if (auto stored = storing.get(); !stored) return stored;
        }
        storing = std::async(std::launch::async, [&db, account_email, folder, &clock, answers = std::move(*fetched)] {
            return store_bodies(db, account_email, folder, answers, clock);
        });
    }
    if (storing.valid()) return storing.get();
    return {};
}

}  // namespace

std::expected<SyncSummary, std::string> sync_inbox(storage::DbState& db, const AccountConfig& account,
                                                   std::string_view folder, const time::Clock& clock,
                                                   const ConnectSettings& settings) {
    auto start = read_pass_start(db, account.email, folder);
    if (!start) return std::unexpected(start.error());
    auto password = load_mail_password(account.email);
    if (!password) return std::unexpected(SyncError(io_failure(password.error().message())).message());
    if (!*password) return std::unexpected(SyncError(io_failure("nenhuma senha salva no keychain pra esta conta")).message());
    auto client = imap_connect(account, **password, settings);
    if (!client) return std::unexpected(SyncError(client.error()).message());
    auto selected = client->select(folder);
    if (!selected) return std::unexpected(sync_failure(selected.error()));
    auto outcome = fetch_window(*client, account.email, folder, start->prior, *selected, clock);
    if (!outcome) return std::unexpected(outcome.error().message());

    // The first pass answers with the newest messages alone; every later one of the same
    // generation also reaches further back, until the cache holds the whole folder.
    const bool later_pass = start->prior && start->prior->uidvalidity == outcome->uidvalidity;
    if (later_pass) {
        std::vector<std::uint32_t> probe = start->lowest_cached;
        if (probe.empty() && outcome->last_seen_uid < 0xFFFFFFFFu) probe.push_back(outcome->last_seen_uid + 1);
        auto older = older_window(*client, probe);
        if (!older) return std::unexpected(sync_failure(older.error()));
        if (*older) {
            auto fetched = client->fetch((*older)->set, kSyncItems, (*older)->by_uid);
            if (!fetched) return std::unexpected(sync_failure(fetched.error()));
            add_rows(*outcome, *fetched, utc_text(clock.now()), false);
        }
    }
    const std::uint32_t uidvalidity = outcome->uidvalidity;
    auto summary =
        tasks::run_blocking_task([&db, &clock, outcome = std::move(*outcome)]() -> std::expected<SyncSummary, std::string> {
            auto connection = db.lock();
            if (!connection) return std::unexpected("lock DB: " + connection.error().message());
            auto stored = store_sync_outcome(**connection, outcome, clock.now());
            if (!stored) return std::unexpected(stored.error().message());
            return *stored;
        });
    if (!summary) return summary;
    if (start->prior) {
        if (auto filled = fill_bodies(*client, db, account.email, folder, uidvalidity, clock); !filled) {
            return std::unexpected(filled.error());
        }
    }
    imap_logout(std::move(*client));
    return summary;
}

}  // namespace ondrel::mail
