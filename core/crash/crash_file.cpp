#include "core/crash/crash_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel::crash {
namespace {

// Suffixes tried after the plain name; beyond that many crashes in one second, give up on a file.
constexpr int kMaxSuffix = 999;

void make_dirs(std::string_view dir) {
    FixedText prefix;
    for (std::size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            prefix = FixedText{};
            prefix.append(dir.substr(0, i));
            if (!prefix.truncated()) ::mkdir(prefix.c_str(), 0755);
        }
    }
}

}  // namespace

void FixedText::append(std::string_view text) {
    for (char c : text) {
        if (size_ == kCapacity) {
            truncated_ = true;
            break;
        }
        data_[size_++] = c;
    }
    data_[size_] = '\0';
}

void FixedText::append_number(std::uint64_t value, int min_digits) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < min_digits; ++i) append("0");
    while (count > 0) append(std::string_view(&digits[--count], 1));
}

void FixedText::append_date(time::UtcTime time) {
    const time::CivilDateTime c = time::to_civil(time);
    if (c.date.year < 0) append("-");
    if (c.date.year > 9999) append("+");
    const auto year = static_cast<std::uint64_t>(c.date.year < 0 ? -std::int64_t{c.date.year}
                                                                   : c.date.year);
    append_number(year, 4);
    append("-");
    append_number(c.date.month, 2);
    append("-");
    append_number(c.date.day, 2);
}

void FixedText::append_utc(time::UtcTime time, bool for_file_name) {
    const time::CivilDateTime c = time::to_civil(time);
    append_date(time);
    append(for_file_name ? "_" : "T");
    const std::string_view colon = for_file_name ? "-" : ":";
    append_number(c.hour, 2);
    append(colon);
    append_number(c.minute, 2);
    append(colon);
    append_number(c.second, 2);
    if (for_file_name) return;
    append(".");
    append_number(c.nanos / 1000, 6);
    append("Z");
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

int create_crash_file(std::string_view dir, time::UtcTime now, FixedText& path) {
    make_dirs(dir);
    for (int suffix = 0; suffix <= kMaxSuffix; ++suffix) {
        path = FixedText{};
        path.append(dir);
        path.append("/crash-");
        path.append_utc(now, true);
        if (suffix > 0) {
            path.append("-");
            path.append_number(static_cast<std::uint64_t>(suffix));
        }
        path.append(".log");
        if (path.truncated()) return -1;  // a cut-off path would name another file
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    return -1;
}

std::optional<std::filesystem::path> write_crash_log(const std::filesystem::path& dir,
                                                     time::UtcTime now,
                                                     std::string_view description,
                                                     std::string_view backtrace) {
    FixedText path;
    const int fd = create_crash_file(dir.native(), now, path);
    if (fd < 0) return std::nullopt;
    write_all(fd, "\nPanic at: ");
    write_all(fd, description);
    write_all(fd, "\nBacktrace:\n");
    write_all(fd, backtrace);
    write_all(fd, "\n");
    ::close(fd);
    return std::filesystem::path(std::string(path.view()));
}

}  // namespace ondrel::crash
