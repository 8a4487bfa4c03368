#pragma once
// Search folders: saved queries over one account's cached message headers. All folders of an
// account are one JSON array in app_settings under "mail.searchfolders." + the lower-case e-mail.
// Two built-in folders (unread, flagged) are never stored and carry the ids -1 and -2.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time/civil.hpp"
#include "serde/fwd.hpp"
#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

struct SearchFolderCriteria {
    std::optional<std::string> from_contains;
    std::optional<std::string> subject_contains;
    std::optional<std::string> body_contains;  // tested against the cached preview, not the body
    bool unread = false;
    bool flagged = false;
    bool has_attachment = false;
    std::optional<time::UtcTime> date_from;  // inclusive
    std::optional<time::UtcTime> date_to;    // inclusive

    bool operator==(const SearchFolderCriteria&) const = default;
};

struct SearchFolder {
    std::int64_t id = 0;  // below 1: not saved yet
    std::string account_email;
    std::string name;
    SearchFolderCriteria criteria;

    bool operator==(const SearchFolder&) const = default;
};

const serde::Codec& serde_codec(const SearchFolderCriteria*);
const serde::Codec& serde_codec(const SearchFolder*);

std::string search_folders_key(std::string_view account_email);
// The built-in "Não Lidas" and "Sinalizadas" folders of the account, ids -1 and -2.
std::vector<SearchFolder> default_search_folders(std::string_view account_email);
// The stored list; no value, a blank one or an unreadable one (logged) is an empty list.
std::vector<SearchFolder> load_search_folders(const std::optional<std::string>& stored);
// Replaces the first folder with the folder's id in place, or appends it; id 0 appends it with
// one more than the greatest stored id (1 at least). Returns the id it was saved under.
std::int64_t upsert_search_folder(std::vector<SearchFolder>& folders, SearchFolder folder);

StorageResult<std::vector<SearchFolder>> read_search_folders(sqlite::Connection& connection,
                                                             std::string_view account_email);
StorageResult<void> write_search_folders(sqlite::Connection& connection, std::string_view account_email,
                                         const std::vector<SearchFolder>& folders);

}  // namespace ondrel::storage
