// A folder's cached message list and the search folders: saved criteria run in the program over
// every cached header of one account, newest first, at most 500 results.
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

// The trimmed criterion occurs in the text, both sides in lower case.
bool contains_folded(const std::optional<std::string>& criterion, std::string_view text) {
    if (!criterion) return true;
    const std::string wanted = text::to_lower(text::trim(*criterion));
    return text::to_lower(text).find(wanted) != std::string::npos;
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
    auto folder = call.record_arg<SearchFolder>("def");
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

// Steps through the account's headers newest first and keeps the matches; rows are read one at
// a time, so a large cache is never held whole.
std::expected<std::vector<mail::MessageSummary>, std::string> run_criteria(Connection& c, std::string_view account,
                                                                           const SearchFolderCriteria& criteria) {
    std::vector<mail::MessageSummary> found;
    if (!has_active_criterion(criteria)) return found;
    auto stmt = c.prepare(
        "SELECT uid, subject, from_addr, date_iso, flags, snippet, has_attachments FROM email_messages "
        "WHERE account_email = ?1 ORDER BY date_iso DESC NULLS LAST, uid DESC");
    if (!stmt) return std::unexpected("prepare cross-folder: " + stmt.error().message());
    auto bound = stmt->bind_all(account);
    if (!bound) return std::unexpected("query cross-folder: " + bound.error().message());
    for (bool first = true; found.size() < kRunLimit; first = false) {
        auto more = stmt->step();
        if (!more) return std::unexpected((first ? "query cross-folder: " : "row cross-folder: ") + more.error().message());
        if (!*more) break;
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
        if (search_folder_matches(criteria, *read)) found.push_back(summary_of_cached(*read));
    }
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

bool has_active_criterion(const SearchFolderCriteria& criteria) {
    const auto has_text = [](const std::optional<std::string>& t) { return t && !text::trim(*t).empty(); };
    return has_text(criteria.from_contains) || has_text(criteria.subject_contains) ||
           has_text(criteria.body_contains) || criteria.unread || criteria.flagged || criteria.has_attachment ||
           criteria.date_from || criteria.date_to;
}

bool search_folder_matches(const SearchFolderCriteria& criteria, const storage::CachedMessageRow& row) {
    if (!has_active_criterion(criteria)) return false;
    if (criteria.unread && mail::has_stored_flag(row.flags, "Seen")) return false;
    if (criteria.flagged && !mail::has_stored_flag(row.flags, "Flagged")) return false;
    if (criteria.has_attachment && !row.has_attachments) return false;
    if (!contains_folded(criteria.from_contains, row.from_addr.value_or(""))) return false;
    if (!contains_folded(criteria.subject_contains, row.subject.value_or(""))) return false;
    if (!contains_folded(criteria.body_contains, row.snippet.value_or(""))) return false;
    if (criteria.date_from || criteria.date_to) {
        const auto date = cached_date(row.date_iso);
        if (!date) return false;
        if (criteria.date_from && *date < *criteria.date_from) return false;
        if (criteria.date_to && *date > *criteria.date_to) return false;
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
