#include "src/dir_entries.hpp"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace ondrel::app {

std::error_code last_os_error() { return {errno, std::system_category()}; }

bool metadata_readable(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

Result<std::vector<DirEntry>, std::error_code> list_dir(const std::filesystem::path& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return std::unexpected(last_os_error());
    const int fd = ::dirfd(dir.get());
    std::vector<DirEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir.get());
        if (d == nullptr) break;  // the end, or an entry the system could not read: stop there
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        DirEntry entry{d->d_name, {}};
        if (::fstatat(fd, d->d_name, &entry.status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace ondrel::app
