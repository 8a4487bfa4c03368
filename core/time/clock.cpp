#include "core/time/clock.hpp"

#include <ctime>

namespace ondrel::time {
namespace {

class SystemClock final : public Clock {
public:
    UtcTime now() const override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return UtcTime{ts.tv_sec, static_cast<std::uint32_t>(ts.tv_nsec)};
    }
};

}  // namespace

const Clock& system_clock() {
    static const SystemClock clock;
    return clock;
}

UtcTime ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualClock::set(UtcTime time) {
    std::lock_guard lock(mutex_);
    now_ = time;
}

void ManualClock::advance(std::chrono::nanoseconds step) {
    std::lock_guard lock(mutex_);
    const std::int64_t total = std::int64_t{now_.nanos} + step.count();
    std::int64_t carry = total / 1'000'000'000;
    std::int64_t nanos = total % 1'000'000'000;
    if (nanos < 0) {
        nanos += 1'000'000'000;
        --carry;
    }
    now_.seconds += carry;
    now_.nanos = static_cast<std::uint32_t>(nanos);
}

}  // namespace ondrel::time
