#pragma once
// Errors and waiting of the network streams. Every blocking step of a stream waits in poll() on
// its socket together with an optional cancel signal (an eventfd) and a deadline on the
// monotonic clock, so no step can hang beyond what its caller allowed.
#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace ondrel::net {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;
inline constexpr Deadline kNoDeadline = Deadline::max();

inline Deadline deadline_after(Clock::duration d) { return Clock::now() + d; }

class NetError {
public:
    enum class Kind { Io, Timeout, Cancelled, Tls, Closed };
    NetError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }

private:
    Kind kind_;
    std::string text_;
};

// Wakes every wait that watches it, for good: once cancelled it stays cancelled.
class CancelSignal {
public:
    CancelSignal();
    ~CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;
    void cancel();
    bool cancelled() const;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Waits until `fd` is ready for `events` (POLLIN / POLLOUT), the deadline passes (Timeout) or the
// signal fires (Cancelled).
std::expected<void, NetError> wait_ready(int fd, short events, Deadline deadline, const CancelSignal* cancel);

}  // namespace ondrel::net
