#include "core/fs/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ondrel::fs {

std::error_code create_private_folders(const std::filesystem::path& folder) {
    struct stat existing {};
    if (::stat(folder.c_str(), &existing) == 0) {
        return S_ISDIR(existing.st_mode) ? std::error_code() : std::make_error_code(std::errc::not_a_directory);
    }
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        if (auto parent = create_private_folders(folder.parent_path())) return parent;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
    return {};
}

std::error_code make_folder_private(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {errno, std::generic_category()};
    struct stat st {};
    std::error_code result;
    if (::fstat(fd, &st) != 0) {
        result = {errno, std::generic_category()};
    } else if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 07700) != 0) {
        result = {errno, std::generic_category()};
    }
    ::close(fd);
    return result;
}

}  // namespace ondrel::fs
