#include "core/log/daily_file.hpp"

#include "core/os_error.hpp"
#include "core/time/format.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ondrel::log {
namespace {

std::int64_t day_of(time::UtcTime t) {
    return t.seconds >= 0 ? t.seconds / 86'400 : (t.seconds - 86'399) / 86'400;
}

int open_append(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

}  // namespace

std::string daily_file_name(time::UtcTime time) {
    return time::format_utc(time, "ondrel.log.%Y-%m-%d");
}

DailyFile::DailyFile(std::filesystem::path dir, const time::Clock& clock)
    : dir_(std::move(dir)), clock_(clock) {}

DailyFile::~DailyFile() {
    if (fd_ >= 0) ::close(fd_);
}

int DailyFile::open_today() {
    const std::int64_t day = day_of(clock_.now());
    const std::filesystem::path path = dir_ / daily_file_name(time::UtcTime{day * 86'400, 0});
    const int fd = open_append(path);
    if (fd < 0) return errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    day_ = day;
    return 0;
}

void DailyFile::change_day(std::int64_t day) {
    day_ = day;  // one attempt per day: a failure is not retried line after line
    const std::filesystem::path path = dir_ / daily_file_name(time::UtcTime{day * 86'400, 0});
    const int fd = open_append(path);
    if (fd < 0) {
        const int err = errno;
        std::fputs(fmt::format("ondrel: não foi possível abrir o arquivo de log {}: {}\n",
                               path.string(), os_error_text(err))
                       .c_str(),
                   stderr);
        return;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

void DailyFile::write(std::string_view lines) {
    const std::int64_t day = day_of(clock_.now());
    if (day != day_) change_day(day);
    while (!lines.empty() && fd_ >= 0) {
        const ssize_t n = ::write(fd_, lines.data(), lines.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the rest of this batch is lost; the next batch tries again
        lines.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace ondrel::log
