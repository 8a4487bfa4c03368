#include "mail/folder_sync.hpp"

#include "core/tasks/blocking_task.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "mail/credentials.hpp"
#include "mail/imap/body_structure.hpp"
#include "mail/utilities.hpp"
#include "serde/json.hpp"

namespace ondrel::mail {

namespace {

// Envelope, flags and structure only: BODY.PEEK leaves \Seen alone, and bodies come on demand.
constexpr std::string_view kSyncItems = "(UID ENVELOPE FLAGS BODYSTRUCTURE BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE)])";
constexpr std::uint32_t kFirstPassMessages = 100;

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
    if (!selected->uid_validity) return std::unexpected(SyncError::MissingUidValidity{std::string(folder)});
    const std::uint32_t uidvalidity = *selected->uid_validity;
    const auto window = sync_window(prior, uidvalidity, selected->exists);
    std::vector<imap::FetchData> answers;
    if (window) {
        auto fetched = client->fetch(window->set, kSyncItems, window->by_uid);
        if (!fetched) return std::unexpected(MailError(MailError::Imap{fetched.error()}));
        answers = std::move(*fetched);
    }
    imap_logout(std::move(*client));

    SyncOutcome outcome;
    outcome.account_email = account.email;
    outcome.folder = folder;
    outcome.uidvalidity = uidvalidity;
    outcome.did_full_resync = !window || window->full_resync;
    const bool same_generation = prior && prior->uidvalidity == uidvalidity;
    outcome.last_seen_uid = same_generation ? prior->last_seen_uid : 0;
    const std::string fetched_at = utc_text(clock.now());
    for (const imap::FetchData& answer : answers) {
        auto row = cache_row_of_fetch(answer, account.email, folder, uidvalidity, fetched_at);
        if (!row) continue;
        outcome.last_seen_uid = std::max(outcome.last_seen_uid, row->uid);
        outcome.messages.push_back(std::move(*row));
    }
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

std::expected<SyncSummary, std::string> sync_inbox(storage::DbState& db, const AccountConfig& account,
                                                   std::string_view folder, const time::Clock& clock,
                                                   const ConnectSettings& settings) {
    std::optional<storage::ImapSyncState> prior;
    {
        auto connection = db.lock();
        if (!connection) return std::unexpected("lock DB: " + connection.error().message());
        auto state = storage::get_imap_sync_state(**connection, account.email, folder);
        if (!state) return std::unexpected(state.error().message());
        prior = std::move(*state);
    }
    auto outcome = sync_folder(account, folder, prior, clock, settings);
    if (!outcome) return std::unexpected(outcome.error().message());
    return tasks::run_blocking_task([&db, &clock, outcome = std::move(*outcome)]() -> std::expected<SyncSummary, std::string> {
        auto connection = db.lock();
        if (!connection) return std::unexpected("lock DB: " + connection.error().message());
        auto summary = store_sync_outcome(**connection, outcome, clock.now());
        if (!summary) return std::unexpected(summary.error().message());
        return *summary;
    });
}

}  // namespace ondrel::mail
