#include "platform/recent_bookmarks.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "platform/desktop_entry.hpp"

namespace ondrel::platform {

namespace fs = std::filesystem;

namespace {

struct GBookmarkTextDeleter {
    void operator()(void* p) const { g_free(p); }
};
using BookmarkText = std::unique_ptr<char, GBookmarkTextDeleter>;

struct BookmarkFileDeleter {
    void operator()(GBookmarkFile* b) const { g_bookmark_file_free(b); }
};
using BookmarkFile = std::unique_ptr<GBookmarkFile, BookmarkFileDeleter>;

std::string take_bookmark_error(GError* error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "erro desconhecido";
    if (error != nullptr) g_error_free(error);
    return text;
}

// The file as it stands; a missing file is an empty list, an unreadable one an error (writing it
// over would lose the other applications' entries).
std::expected<BookmarkFile, std::string> load(const fs::path& file) {
    BookmarkFile bookmarks(g_bookmark_file_new());
    std::error_code ec;
    if (!fs::exists(file, ec)) return bookmarks;
    GError* error = nullptr;
    if (!g_bookmark_file_load_from_file(bookmarks.get(), file.c_str(), &error)) {
        return std::unexpected("lista de recentes ilegível: " + take_bookmark_error(error));
    }
    return bookmarks;
}

BookmarkText uri_of(const fs::path& document) {
    return BookmarkText(g_filename_to_uri(document.c_str(), nullptr, nullptr));
}

// Drops our registration; the entry goes when nobody else registered it.
void drop_registration(GBookmarkFile* bookmarks, const char* uri, const char* app) {
    if (!g_bookmark_file_has_application(bookmarks, uri, app, nullptr)) return;
    g_bookmark_file_remove_application(bookmarks, uri, app, nullptr);
    gsize count = 0;
    char** apps = g_bookmark_file_get_applications(bookmarks, uri, &count, nullptr);
    g_strfreev(apps);
    if (count == 0) g_bookmark_file_remove_item(bookmarks, uri, nullptr);
}

}  // namespace

fs::path recent_bookmarks_path() { return xdg_data_home() / "recently-used.xbel"; }

std::expected<void, std::string> apply_recent_bookmarks(const fs::path& file, std::string_view app_name,
                                                        const fs::path& program,
                                                        const std::vector<RecentBookmarkChange>& changes) {
    auto bookmarks = load(file);
    if (!bookmarks) return std::unexpected(bookmarks.error());
    GBookmarkFile* b = bookmarks->get();
    const std::string app(app_name);
    // GLib expands %u to the entry's address when another program opens it through us.
    const std::string exec = quote_exec_argument(program.string()) + " %u";
    for (const RecentBookmarkChange& change : changes) {
        if (change.kind == RecentBookmarkChange::Kind::Clear) {
            gsize count = 0;
            char** uris = g_bookmark_file_get_uris(b, &count);
            for (gsize i = 0; i < count; ++i) drop_registration(b, uris[i], app.c_str());
            g_strfreev(uris);
            continue;
        }
        BookmarkText uri = uri_of(change.document);
        if (!uri) continue;  // not an absolute path: nothing the desktop could open
        if (change.kind == RecentBookmarkChange::Kind::Remove) {
            drop_registration(b, uri.get(), app.c_str());
            continue;
        }
        if (!g_bookmark_file_has_item(b, uri.get())) {
            BookmarkText name(g_filename_display_basename(change.document.c_str()));
            g_bookmark_file_set_title(b, uri.get(), name.get());
        }
        // Adding an application that is already there bumps its count and time stamp, which is
        // what "opened again" means to the desktop.
        g_bookmark_file_add_application(b, uri.get(), app.c_str(), exec.c_str());
        GDateTime* now = g_date_time_new_now_utc();
        g_bookmark_file_set_modified_date_time(b, uri.get(), now);
        g_bookmark_file_set_visited_date_time(b, uri.get(), now);
        g_date_time_unref(now);
    }
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    GError* error = nullptr;
    // GLib writes through a temporary file and a rename, so a reader never sees half a file.
    if (!g_bookmark_file_to_file(b, file.c_str(), &error)) {
        return std::unexpected("não foi possível gravar a lista de recentes: " + take_bookmark_error(error));
    }
    return {};
}

std::vector<fs::path> recent_bookmarks_of(const fs::path& file, std::string_view app_name, std::size_t limit) {
    auto bookmarks = load(file);
    if (!bookmarks) return {};
    GBookmarkFile* b = bookmarks->get();
    const std::string app(app_name);
    struct Found {
        gint64 stamp;
        fs::path path;
    };
    std::vector<Found> found;
    gsize count = 0;
    char** uris = g_bookmark_file_get_uris(b, &count);
    for (gsize i = 0; i < count; ++i) {
        if (!g_bookmark_file_has_application(b, uris[i], app.c_str(), nullptr)) continue;
        BookmarkText path(g_filename_from_uri(uris[i], nullptr, nullptr));
        if (!path) continue;
        GDateTime* stamp = nullptr;
        g_bookmark_file_get_application_info(b, uris[i], app.c_str(), nullptr, nullptr, &stamp, nullptr);
        found.push_back({stamp != nullptr ? g_date_time_to_unix(stamp) : 0, fs::path(path.get())});
    }
    g_strfreev(uris);
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.stamp > b.stamp; });
    std::vector<fs::path> newest;
    for (std::size_t i = 0; i < found.size() && i < limit; ++i) newest.push_back(std::move(found[i].path));
    return newest;
}

}  // namespace ondrel::platform
