#include "storage/search_folders.hpp"

#include <algorithm>

#include "core/log/log.hpp"
#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "serde/date_time.hpp"
#include "serde/dsl.hpp"
#include "serde/serde.hpp"
#include "storage/settings.hpp"

namespace ondrel::storage {

using namespace serde::dsl;

const serde::Codec& serde_codec(const SearchFolderCriteria*) {
    using R = SearchFolderCriteria;
    static const auto codec = record<R>("SearchFolderCriteria")
                                  .field("fromContains", &R::from_contains, if_set)
                                  .field("subjectContains", &R::subject_contains, if_set)
                                  .field("bodyContains", &R::body_contains, if_set)
                                  .field("unread", &R::unread, if_true)
                                  .field("flagged", &R::flagged, if_true)
                                  .field("hasAttachment", &R::has_attachment, if_true)
                                  .field("dateFrom", &R::date_from, if_set)
                                  .field("dateTo", &R::date_to, if_set);
    return codec;
}

const serde::Codec& serde_codec(const SearchFolder*) {
    using R = SearchFolder;
    static const auto codec = record<R>("SearchFolder")
                                  .field("id", &R::id, defaulted)
                                  .field("accountEmail", &R::account_email)
                                  .field("name", &R::name)
                                  .field("criteria", &R::criteria);
    return codec;
}

std::string search_folders_key(std::string_view account_email) {
    return "mail.searchfolders." + text::to_lower(account_email);
}

std::vector<SearchFolder> default_search_folders(std::string_view account_email) {
    std::vector<SearchFolder> presets(2);
    presets[0].id = -1;
    presets[0].name = "Não Lidas";
    presets[0].criteria.unread = true;
    presets[1].id = -2;
    presets[1].name = "Sinalizadas";
    presets[1].criteria.flagged = true;
    for (SearchFolder& preset : presets) preset.account_email = account_email;
    return presets;
}

std::vector<SearchFolder> load_search_folders(const std::optional<std::string>& stored) {
    if (!stored || text::trim(*stored).empty()) return {};
    auto folders = serde::from_json_text<std::vector<SearchFolder>>(*stored);
    if (!folders) {
        log::warn(kLogTarget, "GAP-152: search folders JSON inválido em app_settings, ignorando",
                  {{"error", folders.error().message()}});
        return {};
    }
    return std::move(*folders);
}

std::int64_t upsert_search_folder(std::vector<SearchFolder>& folders, SearchFolder folder) {
    if (folder.id != 0) {
        auto same = std::ranges::find(folders, folder.id, &SearchFolder::id);
        if (same != folders.end()) {
            *same = std::move(folder);
            return same->id;
        }
    } else {
        std::int64_t greatest = 0;
        for (const SearchFolder& f : folders) greatest = std::max(greatest, f.id);
        folder.id = greatest + 1;
    }
    folders.push_back(std::move(folder));
    return folders.back().id;
}

StorageResult<std::vector<SearchFolder>> read_search_folders(sqlite::Connection& connection,
                                                             std::string_view account_email) {
    auto stored = get_app_setting(connection, search_folders_key(account_email));
    if (!stored) return std::unexpected(stored.error());
    return load_search_folders(*stored);
}

StorageResult<void> write_search_folders(sqlite::Connection& connection, std::string_view account_email,
                                         const std::vector<SearchFolder>& folders) {
    return set_app_setting(connection, search_folders_key(account_email), serde::to_json(folders));
}

}  // namespace ondrel::storage
