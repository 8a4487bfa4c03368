#pragma once
// The desktop's list of recently used documents: the bookmark file "recently-used.xbel" shared by
// every application of the session, read and written through GLib's GBookmarkFile. Only our own
// registrations are ever removed: an entry that another application also registered keeps theirs.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace ondrel::platform {

// $XDG_DATA_HOME/recently-used.xbel, where GTK applications look.
std::filesystem::path recent_bookmarks_path();

struct RecentBookmarkChange {
    enum class Kind { Add, Remove, Clear };
    Kind kind = Kind::Add;
    std::filesystem::path document;  // empty for Clear
};

// Applies the changes in order on one read of the file and writes it back once. `app_name` is the
// name our registrations carry, `program` the program the desktop runs to open an entry.
std::expected<void, std::string> apply_recent_bookmarks(const std::filesystem::path& file, std::string_view app_name,
                                                        const std::filesystem::path& program,
                                                        const std::vector<RecentBookmarkChange>& changes);

// The documents `app_name` registered, newest first, at most `limit`.
std::vector<std::filesystem::path> recent_bookmarks_of(const std::filesystem::path& file, std::string_view app_name,
                                                       std::size_t limit);

}  // namespace ondrel::platform
