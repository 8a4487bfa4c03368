#pragma once
// The log files: one per UTC day, "ondrel.log.YYYY-MM-DD" in the log folder, opened for appending
// so that a restart on the same day continues the file. Old files are never pruned. Only the
// writer thread uses this class.
#include "core/time/clock.hpp"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::log {

std::string daily_file_name(time::UtcTime time);  // the file that takes lines written at time

class DailyFile {
public:
    DailyFile(std::filesystem::path dir, const time::Clock& clock);
    ~DailyFile();
    DailyFile(const DailyFile&) = delete;
    DailyFile& operator=(const DailyFile&) = delete;

    // Opens today's file; on failure returns the errno value (and stays closed).
    int open_today();

    // Writes the lines in order. Before each line the clock is read, and the first line at or
    // after 00:00:00 UTC of a new day moves to that day's file; when it cannot be opened the
    // failure goes to standard error and the current file is kept for the rest of that day.
    // Lines that cannot be written (disk full, file locked) are lost.
    void write(std::span<const std::string> lines);

private:
    void flush_buffer();
    void change_day(std::int64_t day);

    std::filesystem::path dir_;
    const time::Clock& clock_;
    int fd_ = -1;
    std::int64_t day_ = 0;
    std::string buffer_;
};

}  // namespace ondrel::log
