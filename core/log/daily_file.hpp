#pragma once
// The log files: one per UTC day, "ondrel.log.YYYY-MM-DD" in the log folder, opened for appending
// so that a restart on the same day continues the file. Old files are never pruned. Only the
// writer thread uses this class.
#include "core/time/clock.hpp"

#include <filesystem>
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

    // Writes a batch of whole lines in one go. The clock is read first: the first batch written
    // at or after 00:00:00 UTC of a new day goes to that day's file; when that file cannot be
    // opened the failure goes to standard error and the current file is kept for the rest of
    // the day. Lines that cannot be written (disk full, file locked) are lost.
    void write(std::string_view lines);

private:
    void change_day(std::int64_t day);

    std::filesystem::path dir_;
    const time::Clock& clock_;
    int fd_ = -1;
    std::int64_t day_ = 0;
};

}  // namespace ondrel::log
