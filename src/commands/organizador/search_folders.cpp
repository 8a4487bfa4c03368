// A folder's cached message list and the search folders: saved criteria run in the program over
// every cached header of one account, newest first, at most 500 results.
#include <sqlite3.h>

#include <algorithm>

#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "mail/account.hpp"
#include "mail/stored_flags.hpp"
#include "src/commands/organizador/frame.hpp"
#include "src/commands/organizador/search_folders.hpp"
#include "storage/mail_cache.hpp"
#include "storage/search_folders.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::app::commands::organizador {

namespace {

using storage::SearchFolder;
using storage::SearchFolderCriteria;
using storage::sqlite::Connection;

constexpr std::size_t kRunLimit = 500;

std::optional<time::UtcTime> cached_date(const std::optional<std::string>& date_iso) {
    if (!date_iso) return std::nullopt;
    auto parsed = time::parse_rfc3339(*date_iso);
    if (!parsed) return std::nullopt;
    return *parsed;
}

bool is_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// The lower-case needle occurs in the text taken in lower case. Most headers are ASCII: those are
// compared in place, without building a lower-case copy.
bool contains_folded(const std::optional<std::string>& needle, std::string_view text) {
    if (!needle || needle->empty()) return true;
    if (!is_ascii(text)) return text::to_lower(text).find(*needle) != std::string::npos;
    const auto found = std::ranges::search(text, *needle, {}, ascii_lower);
    return !found.empty();
}

std::optional<std::string> folded_needle(const std::optional<std::string>& criterion) {
    if (!criterion) return std::nullopt;
    return text::to_lower(text::trim(*criterion));
}

Answer mail_list_cached_messages(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto folder = call.record_arg<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto limit = call.record_arg<std::uint32_t>("limit");
    if (!limit) return std::unexpected(limit.error());
    auto offset = call.optional_record_arg<std::uint32_t>("offset");
    if (!offset) return std::unexpected(offset.error());
    auto rows = with_locked_db(**db, kLockDb, [&](auto& c) {
        return storage::list_folder_messages(c, *account, *folder, *limit, offset->value_or(0));
    });
    if (!rows) return std::unexpected(rows.error());
    std::vector<mail::MessageSummary> summaries;
    summaries.reserve(rows->size());
    for (const storage::CachedMessageRow& row : *rows) summaries.push_back(summary_of_cached(row));
    return Output::json_text(serde::to_json(summaries));
}

Answer mail_list_search_folders(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto folders = with_locked_db(**db, kDbLock, [&](auto& c) { return storage::read_search_folders(c, *account); });
    if (!folders) return std::unexpected(folders.error());
    if (folders->empty()) *folders = storage::default_search_folders(*account);
    return Output::json_text(serde::to_json(*folders));
}

Answer mail_save_search_folder(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto folder = call.record_arg_keys_once<SearchFolder>("def");
    if (!folder) return std::unexpected(folder.error());
    // A built-in folder sent back, or one never saved, becomes a new stored folder.
    if (folder->id < 1) folder->id = 0;
    auto id = with_locked_db(**db, kDbLock, [&](Connection& c) -> storage::StorageResult<std::int64_t> {
        auto folders = storage::read_search_folders(c, folder->account_email);
        if (!folders) return std::unexpected(folders.error());
        const std::int64_t saved = storage::upsert_search_folder(*folders, *folder);
        auto written = storage::write_search_folders(c, folder->account_email, *folders);
        if (!written) return std::unexpected(written.error());
        return saved;
    });
    if (!id) return std::unexpected(id.error());
    return serde::Json(*id);
}

Answer mail_delete_search_folder(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto id = call.record_arg<std::int64_t>("id");
    if (!id) return std::unexpected(id.error());
    auto removed = with_locked_db(**db, kDbLock, [&](Connection& c) -> storage::StorageResult<bool> {
        auto folders = storage::read_search_folders(c, *account);
        if (!folders) return std::unexpected(folders.error());
        if (std::erase_if(*folders, [&](const SearchFolder& f) { return f.id == *id; }) == 0) return false;
        auto written = storage::write_search_folders(c, *account, *folders);
        if (!written) return std::unexpected(written.error());
        return true;
    });
    if (!removed) return std::unexpected(removed.error());
    return serde::Json(*removed);
}

std::optional<std::string_view> column_text(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::string_view(text == nullptr ? "" : text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// The list order of a search folder: by the date text, newest first, undated last, then by uid.
bool listed_before(const storage::CachedMessageRow& a, const storage::CachedMessageRow& b) {
    if (a.date_iso.has_value() != b.date_iso.has_value()) return a.date_iso.has_value();
    if (a.date_iso && *a.date_iso != *b.date_iso) return *a.date_iso > *b.date_iso;
    return a.uid > b.uid;
}

// Steps through the account's headers one at a time, testing each in place, and keeps only the
// best 500 matches in list order (a heap whose top is the one listed last). Neither the whole
// cache nor all of its matches is ever held, and the database never sorts the account's rows.
std::expected<std::vector<mail::MessageSummary>, std::string> run_criteria(Connection& c, std::string_view account,
                                                                           const SearchFolderCriteria& criteria) {
    std::vector<mail::MessageSummary> found;
    const SearchFolderMatcher matcher(criteria);
    if (!matcher.active()) return found;
    auto stmt = c.prepare(
        "SELECT uid, subject, from_addr, date_iso, flags, snippet, has_attachments FROM email_messages "
        "WHERE account_email = ?1");
    if (!stmt) return std::unexpected("prepare cross-folder: " + stmt.error().message());
    auto bound = stmt->bind_all(account);
    if (!bound) return std::unexpected("query cross-folder: " + bound.error().message());
    sqlite3_stmt* raw = stmt->handle();
    std::vector<storage::CachedMessageRow> best;
    best.reserve(kRunLimit);
    for (bool first = true;; first = false) {
        auto more = stmt->step();
        if (!more) return std::unexpected((first ? "query cross-folder: " : "row cross-folder: ") + more.error().message());
        if (!*more) break;
        const MessageMatchView view{.from = column_text(raw, 2).value_or(""),
                                    .subject = column_text(raw, 1).value_or(""),
                                    .snippet = column_text(raw, 5).value_or(""),
                                    .date_iso = column_text(raw, 3),
                                    .flags = column_text(raw, 4),
                                    .has_attachments = sqlite3_column_int64(raw, 6) != 0};
        if (!matcher.matches(view)) continue;
        storage::sqlite::RowReader r(*stmt);
        storage::CachedMessageRow row;
        row.uid = r.uint32();
        row.subject = r.optional_text();
        row.from_addr = r.optional_text();
        row.date_iso = r.optional_text();
        row.flags = r.optional_text();
        row.snippet = r.optional_text();
        row.has_attachments = r.boolean();
        auto read = r.finish(std::move(row));
        if (!read) return std::unexpected("row cross-folder: " + read.error().message());
        if (best.size() == kRunLimit) {
            if (!listed_before(*read, best.front())) continue;
            std::ranges::pop_heap(best, listed_before);
            best.pop_back();
        }
        best.push_back(std::move(*read));
        std::ranges::push_heap(best, listed_before);
    }
    std::ranges::sort_heap(best, listed_before);
    found.reserve(best.size());
    for (const storage::CachedMessageRow& row : best) found.push_back(summary_of_cached(row));
    return found;
}

Answer mail_run_search_folder(CommandCall& call) {
    auto db = call.state<storage::DbState>("state");
    if (!db) return std::unexpected(db.error());
    auto account = call.record_arg<std::string>("accountEmail");
    if (!account) return std::unexpected(account.error());
    auto id = call.record_arg<std::int64_t>("id");
    if (!id) return std::unexpected(id.error());
    auto connection = (*db)->lock();
    if (!connection) return std::unexpected(std::string(kDbLock) + connection.error().message());
    SearchFolderCriteria criteria;
    if (*id < 0) {
        const auto presets = storage::default_search_folders(*account);
        const std::uint64_t index = ~static_cast<std::uint64_t>(*id);
        if (index >= presets.size()) {
            return std::unexpected("preset de pasta de pesquisa inexistente: id=" + std::to_string(*id));
        }
        criteria = presets[index].criteria;
    } else {
        auto folders = storage::read_search_folders(**connection, *account);
        if (!folders) return std::unexpected(folders.error().message());
        auto folder = std::ranges::find(*folders, *id, &SearchFolder::id);
        if (folder == folders->end()) {
            return std::unexpected("pasta de pesquisa id=" + std::to_string(*id) + " não encontrada");
        }
        criteria = folder->criteria;
    }
    auto found = run_criteria(**connection, *account, criteria);
    if (!found) return std::unexpected(found.error());
    return Output::json_text(serde::to_json(*found));
}

}  // namespace

mail::MessageSummary summary_of_cached(const storage::CachedMessageRow& row) {
    return mail::MessageSummary{.uid = row.uid,
                                .subject = row.subject.value_or(""),
                                .from = row.from_addr.value_or(""),
                                .date_utc = cached_date(row.date_iso),
                                .unread = !mail::has_stored_flag(row.flags, "Seen"),
                                .has_attachments = row.has_attachments,
                                .preview = row.snippet.value_or(""),
                                .importance = std::nullopt,
                                .size_bytes = std::nullopt};
}

SearchFolderMatcher::SearchFolderMatcher(const SearchFolderCriteria& criteria)
    : criteria_(criteria),
      from_(folded_needle(criteria.from_contains)),
      subject_(folded_needle(criteria.subject_contains)),
      body_(folded_needle(criteria.body_contains)) {
    const auto has_text = [](const std::optional<std::string>& t) { return t && !t->empty(); };
    active_ = has_text(from_) || has_text(subject_) || has_text(body_) || criteria.unread || criteria.flagged ||
              criteria.has_attachment || criteria.date_from || criteria.date_to;
}

bool SearchFolderMatcher::matches(const MessageMatchView& message) const {
    if (!active_) return false;
    if (criteria_.has_attachment && !message.has_attachments) return false;
    if (!contains_folded(subject_, message.subject)) return false;
    if (!contains_folded(from_, message.from)) return false;
    if (!contains_folded(body_, message.snippet)) return false;
    if (needs_flags()) {
        const std::optional<std::string> flags = message.flags ? std::optional<std::string>(*message.flags) : std::nullopt;
        if (criteria_.unread && mail::has_stored_flag(flags, "Seen")) return false;
        if (criteria_.flagged && !mail::has_stored_flag(flags, "Flagged")) return false;
    }
    if (criteria_.date_from || criteria_.date_to) {
        if (!message.date_iso) return false;
        auto date = time::parse_rfc3339(*message.date_iso);
        if (!date) return false;
        if (criteria_.date_from && *date < *criteria_.date_from) return false;
        if (criteria_.date_to && *date > *criteria_.date_to) return false;
    }
    return true;
}

void register_search_folder_commands(CommandSlots& slots) {
    slots.fill(CommandArea::Organiser, "mail_list_cached_messages", mail_list_cached_messages);
    slots.fill(CommandArea::Organiser, "mail_list_search_folders", mail_list_search_folders);
    slots.fill(CommandArea::Organiser, "mail_save_search_folder", mail_save_search_folder);
    slots.fill(CommandArea::Organiser, "mail_delete_search_folder", mail_delete_search_folder);
    slots.fill(CommandArea::Organiser, "mail_run_search_folder", mail_run_search_folder);
}

}  // namespace ondrel::app::commands::organizador
