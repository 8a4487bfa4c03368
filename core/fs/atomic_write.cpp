#include "core/fs/atomic_write.hpp"

#include "core/text/utf8.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ondrel::fs {
namespace {

constexpr std::string_view kTempMarker = ".ondrel-tmp.";
constexpr int kRenameAttempts = 5;
// The longest file name the usual Linux file systems take, in bytes.
constexpr std::size_t kNameMax = 255;
constexpr std::chrono::milliseconds kRenamePause{60};  // times the attempt number

std::atomic<std::uint64_t> g_temp_counter{0};

std::uint64_t nanos_since_epoch() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec < 0) return 0;
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ULL + static_cast<std::uint64_t>(ts.tv_nsec);
}

// Writes everything, resuming after partial writes and interruptions; errno or 0.
int write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;  // a write that takes nothing would loop for ever
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int sync_directory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot flush a folder; there is nothing more to do on them.
    if (err == EINVAL || err == ENOTSUP) err = 0;
    return err;
}

}  // namespace

namespace detail {

std::string fit_name_stem(std::string_view stem, std::size_t max_bytes) {
    if (stem.size() <= max_bytes) return std::string(stem);
    std::size_t cut = max_bytes;
    // Never split a character: back off over its continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    return std::string(stem.substr(0, cut));
}


AtomicWriteOps system_ops() {
    return {
        [](const std::filesystem::path& from, const std::filesystem::path& to) {
            return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
        },
        [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
    };
}

TempPlace temp_place(const std::filesystem::path& target) {
    // Path components as the platform sees them: empty and "." components say nothing, ".."
    // names no file of its own.
    const std::string& text = target.native();
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view part(text.data() + start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    TempPlace place{".", "ondrel"};
    if (parts.empty()) return place;
    if (parts.back() != ".." && text::is_valid_utf8(parts.back())) place.base = parts.back();
    std::string dir = text.starts_with('/') ? "/" : "";
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        dir.append(parts[i]);
        if (i + 2 < parts.size()) dir.push_back('/');
    }
    if (!dir.empty()) place.dir = dir;
    return place;
}

Result<void, FileRobustnessError> write_file_atomically(const std::filesystem::path& target,
                                                        std::string_view content,
                                                        const AtomicWriteOps& ops,
                                                        unsigned new_file_mode) {
    const std::uint64_t nanos = nanos_since_epoch();
    const std::uint64_t counter = g_temp_counter.fetch_add(1);
    const TempPlace place = temp_place(target);
    const std::string suffix = fmt::format("{}{}.{}.{}", kTempMarker, ::getpid(), nanos, counter);
    const std::filesystem::path temp = place.dir / (fit_name_stem(place.base, kNameMax - suffix.size()) + suffix);

    // A file that is replaced keeps its permission bits; a new one gets the mode asked for, less
    // the umask.
    struct stat existing {};
    const bool replaces = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    const mode_t mode = replaces ? (existing.st_mode & 07777) : static_cast<mode_t>(new_file_mode);

    // Exclusive creation: never write through something that already sits at the temporary name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return io_failure(errno, temp);
    if (replaces) ::fchmod(fd, mode);  // the umask may have taken bits away

    int err = write_all(fd, content);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return io_failure(err, temp);
    }

    for (int attempt = 1; attempt <= kRenameAttempts; ++attempt) {
        err = ops.rename(temp, target);
        if (err == 0) break;
        if (attempt < kRenameAttempts) ops.sleep(kRenamePause * attempt);
    }
    if (err != 0) {
        ::unlink(temp.c_str());
        return io_failure(err, target);
    }
    if (const int sync_err = sync_directory(place.dir); sync_err != 0) {
        return io_failure(sync_err, place.dir);
    }
    return {};
}

}  // namespace detail

Result<void, FileRobustnessError> write_file_atomically(const std::filesystem::path& target,
                                                        std::string_view content) {
    static const detail::AtomicWriteOps ops = detail::system_ops();
    return detail::write_file_atomically(target, content, ops);
}

Result<void, FileRobustnessError> write_private_file_atomically(const std::filesystem::path& target,
                                                                std::string_view content) {
    static const detail::AtomicWriteOps ops = detail::system_ops();
    return detail::write_file_atomically(target, content, ops, 0600);
}

namespace {

// "<stem>.ondrel-tmp.<pid>.<nanoseconds>.<counter>", as write_file_atomically names them.
bool is_temporary_name(std::string_view name) {
    const std::size_t at = name.rfind(kTempMarker);
    if (at == std::string_view::npos) return false;
    std::string_view rest = name.substr(at + kTempMarker.size());
    int numbers = 0;
    for (;;) {
        const std::size_t dot = rest.find('.');
        const std::string_view number = rest.substr(0, dot);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return false;
        ++numbers;
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return numbers == 3;
}

}  // namespace

std::size_t remove_stale_temporaries(const std::filesystem::path& folder, std::chrono::seconds older_than) {
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir_fd < 0) return 0;
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        ::close(dir_fd);
        return 0;
    }
    const std::time_t cutoff = std::time(nullptr) - static_cast<std::time_t>(older_than.count());
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!is_temporary_name(entry->d_name)) continue;
        struct stat st {};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_mtime > cutoff) continue;
        if (::unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace ondrel::fs
