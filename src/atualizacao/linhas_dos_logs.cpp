#include "src/atualizacao/linhas_dos_logs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "core/text/utf8.hpp"
#include "src/dir_entries.hpp"
#include "src/file_read.hpp"

namespace ondrel::app::atualizacao {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogPrefix = "ondrel.log";
constexpr std::size_t kBlock = 64 * 1024;

// The log files of the folder, newest (greatest name) first.
Result<std::vector<std::string>, std::error_code> log_files_newest_first(const fs::path& folder) {
    auto entries = list_dir(folder);
    if (!entries) return std::unexpected(entries.error());
    std::vector<std::string> names;
    for (DirEntry& entry : *entries) {
        if (entry.name.starts_with(kLogPrefix) && text::is_valid_utf8(entry.name)) names.push_back(std::move(entry.name));
    }
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

void append_lines(std::string_view text, std::vector<std::string>& lines) {
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

struct Tail {
    std::vector<std::string> lines;  // empty when the part read is not valid UTF-8
    std::uint64_t bytes_read = 0;
};

// The end of one log file: blocks read backwards until more than `wanted` line ends are in hand
// (wanted 0: until the start), the file's start is reached or `budget` bytes are read. A tail that
// does not reach the start loses its first, partial line. None when the file cannot be read.
std::optional<Tail> read_tail(const fs::path& path, std::uint64_t wanted, std::uint64_t budget) {
    auto file = open_regular_file(path);
    if (!file) return std::nullopt;
    std::uint64_t pos = file->size();
    std::uint64_t newlines = 0;
    std::vector<std::string> blocks;  // last block first
    Tail tail;
    while (pos > 0 && tail.bytes_read < budget) {
        const std::uint64_t len = std::min<std::uint64_t>({kBlock, pos, budget - tail.bytes_read});
        pos -= len;
        std::string block(len, '\0');
        if (!file->read_at(block.data(), len, pos)) return std::nullopt;
        newlines += static_cast<std::uint64_t>(std::count(block.begin(), block.end(), '\n'));
        tail.bytes_read += len;
        blocks.push_back(std::move(block));
        if (wanted != 0 && newlines > wanted) break;
    }
    std::string text;
    text.reserve(tail.bytes_read);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) text += *it;
    std::string_view whole = text;
    if (pos > 0) {
        const std::size_t nl = whole.find('\n');
        whole = nl == std::string_view::npos ? std::string_view() : whole.substr(nl + 1);
    }
    if (text::is_valid_utf8(whole)) append_lines(whole, tail.lines);
    return tail;
}

// How many bytes at the end of `bytes` start a UTF-8 sequence that the next block completes.
std::size_t incomplete_utf8_suffix(std::string_view bytes) {
    const std::size_t from = bytes.size() > 3 ? bytes.size() - 3 : 0;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t need = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
        if (need != 0 && i + need > bytes.size()) return bytes.size() - i;
    }
    return 0;
}

// The line count of one file, read in blocks; none when it cannot be read or is not UTF-8.
std::optional<std::uint64_t> count_file_lines(const fs::path& path) {
    auto file = open_regular_file(path);
    if (!file) return std::nullopt;
    std::uint64_t newlines = 0;
    char last = '\n';
    std::string carry;
    std::string block(kBlock, '\0');
    for (;;) {
        auto got = file->read_some(block.data(), block.size());
        if (!got) return std::nullopt;
        if (*got == 0) break;
        const std::string_view chunk(block.data(), *got);
        newlines += static_cast<std::uint64_t>(std::count(chunk.begin(), chunk.end(), '\n'));
        last = chunk.back();
        std::string checked = carry;
        checked.append(chunk);
        const std::size_t open = incomplete_utf8_suffix(checked);
        if (!text::is_valid_utf8(std::string_view(checked).substr(0, checked.size() - open))) return std::nullopt;
        carry = checked.substr(checked.size() - open);
    }
    if (!carry.empty()) return std::nullopt;
    return newlines + (last != '\n' ? 1 : 0);
}

}  // namespace

Result<std::vector<std::string>, std::error_code> ler_linhas_recentes_dos_logs(const fs::path& folder, std::uint64_t n,
                                                                               std::uint64_t budget) {
    std::vector<std::string> lines;
    if (!metadata_readable(folder)) return lines;
    auto names = log_files_newest_first(folder);
    if (!names) return std::unexpected(names.error());
    std::vector<std::vector<std::string>> per_file;  // newest file first
    std::uint64_t have = 0;
    for (const std::string& name : *names) {
        if (budget == 0 || (n != 0 && have >= n)) break;
        auto tail = read_tail(folder / name, n == 0 ? 0 : n - have, budget);
        if (!tail) continue;
        budget -= std::min(budget, tail->bytes_read);
        have += tail->lines.size();
        per_file.push_back(std::move(tail->lines));
    }
    for (auto it = per_file.rbegin(); it != per_file.rend(); ++it) {
        std::move(it->begin(), it->end(), std::back_inserter(lines));
    }
    if (n != 0 && lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
    return lines;
}

Result<std::uint64_t, std::error_code> contar_linhas_dos_logs(const fs::path& folder) {
    if (!metadata_readable(folder)) return 0;
    auto names = log_files_newest_first(folder);
    if (!names) return std::unexpected(names.error());
    std::uint64_t total = 0;
    for (const std::string& name : *names) {
        const std::uint64_t count = count_file_lines(folder / name).value_or(0);
        total = count > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                          : total + count;
    }
    return total;
}

Result<std::uint64_t, std::error_code> apagar_arquivos_da_pasta(const fs::path& folder) {
    struct stat place {};
    if (::lstat(folder.c_str(), &place) != 0) return 0;
    // A link put where the folder should be is removed, never followed: emptying it would empty
    // whatever folder it points at.
    if (S_ISLNK(place.st_mode)) return ::unlink(folder.c_str()) == 0 ? 1 : 0;
    // Opened without following a link, so that a swap after the check above fails instead.
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir_fd < 0) return std::unexpected(last_os_error());
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        const std::error_code error = last_os_error();
        ::close(dir_fd);
        return std::unexpected(error);
    }
    std::uint64_t deleted = 0;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat status {};
        if (::fstatat(dir_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) continue;
        if (::unlinkat(dir_fd, entry->d_name, 0) == 0) ++deleted;
    }
    ::closedir(dir);
    return deleted;
}

}  // namespace ondrel::app::atualizacao
