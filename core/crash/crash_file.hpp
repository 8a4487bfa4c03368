#pragma once
// Crash files: "crash-%Y-%m-%d_%H-%M-%S.log" (UTC) in the log folder, holding
//   "\nPanic at: " description "\n" "Backtrace:\n" backtrace "\n".
// Two crashes in the same second must not destroy each other's record, so the file is created
// exclusively and a taken name gets a suffix: crash-2026-12-15_23-44-06-1.log, -2, ...
//
// The low-level functions here are async-signal-safe (no allocation, no locks, only system calls),
// because the fatal-signal handler writes its crash file with them.
#include "core/time/civil.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace ondrel::crash {

// A small fixed buffer for building texts where no allocation is allowed.
class FixedText {
public:
    void append(std::string_view text);
    void append_number(std::uint64_t value, int min_digits = 1);
    void append_utc(time::UtcTime time, bool for_file_name);  // 2026-12-15T23:44:06.123456Z or
                                                                 // 2026-12-15_23-44-06
    void append_date(time::UtcTime time);                        // 2026-12-15
    const char* c_str() const { return data_; }
    std::string_view view() const { return {data_, size_}; }
    bool truncated() const { return truncated_; }  // something did not fit

private:
    static constexpr std::size_t kCapacity = 4096;
    char data_[kCapacity + 1] = {};
    std::size_t size_ = 0;
    bool truncated_ = false;
};

void write_all(int fd, std::string_view bytes);  // retries partial writes; errors are ignored

// Creates dir and its missing parents (failures ignored), then the crash file for `now`
// exclusively. Returns the open descriptor (and the path in `path`), or -1.
int create_crash_file(std::string_view dir, time::UtcTime now, FixedText& path);

// The whole crash file for code that is not in a signal handler. Returns the file written.
std::optional<std::filesystem::path> write_crash_log(const std::filesystem::path& dir,
                                                     time::UtcTime now,
                                                     std::string_view description,
                                                     std::string_view backtrace);

}  // namespace ondrel::crash
