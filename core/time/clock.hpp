#pragma once
// The source of "now" for code whose behaviour depends on the date (daily log files, crash file
// names, time stamps). Production code uses system_clock(); tests hand in a ManualClock.
#include "core/time/civil.hpp"

#include <chrono>
#include <mutex>

namespace ondrel::time {

class Clock {
public:
    virtual ~Clock() = default;
    virtual UtcTime now() const = 0;
};

// The system's real-time clock.
const Clock& system_clock();

// A clock that stands still until told otherwise; safe to read and set from several threads.
class ManualClock final : public Clock {
public:
    explicit ManualClock(UtcTime start) : now_(start) {}
    UtcTime now() const override;
    void set(UtcTime time);
    void advance(std::chrono::nanoseconds step);

private:
    mutable std::mutex mutex_;
    UtcTime now_;
};

}  // namespace ondrel::time
