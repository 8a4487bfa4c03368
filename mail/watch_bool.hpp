#pragma once
// A watched boolean with one sending and one receiving end, the stop channel of an IDLE watch.
// The cell holds the current value, a version that every send advances and a closed mark set when
// the sender goes away. The receiver remembers the version it has seen; a wait for a change ends
// when the version moves past that, or the channel closes. A send made before the receiver first
// waits is therefore kept, and a change the receiver has already seen does not end a later wait.
#include <cstdint>
#include <memory>
#include <utility>

#include "core/net/net_error.hpp"

namespace ondrel::mail {

namespace detail {
struct WatchBoolCell;
}

class WatchBoolSender {
public:
    explicit WatchBoolSender(std::shared_ptr<detail::WatchBoolCell> cell) : cell_(std::move(cell)) {}
    WatchBoolSender(WatchBoolSender&&) noexcept = default;
    WatchBoolSender& operator=(WatchBoolSender&& other) noexcept;
    // Closes the channel and wakes the receiver's waits.
    ~WatchBoolSender();

    // Writes `value` and wakes the receiver's waits while the receiver still exists; with the
    // receiver gone nothing is written. Answers whether it was written.
    bool send(bool value);

private:
    void close();
    std::shared_ptr<detail::WatchBoolCell> cell_;
};

class WatchBoolReceiver {
public:
    explicit WatchBoolReceiver(std::shared_ptr<detail::WatchBoolCell> cell);
    WatchBoolReceiver(WatchBoolReceiver&&) noexcept = default;
    WatchBoolReceiver& operator=(WatchBoolReceiver&&) noexcept = delete;
    ~WatchBoolReceiver();

    bool value() const;
    bool closed() const;
    // Whether the version moved since the receiver last marked it seen, or the channel closed.
    bool changed() const;
    void mark_seen();

    // One wait for a change: its signal fires (at once when `changed()` already holds) when the
    // value is sent again or the channel closes. Lives on the stack of the waiting code.
    class ChangeWait {
    public:
        explicit ChangeWait(const WatchBoolReceiver& receiver);
        ~ChangeWait();
        ChangeWait(const ChangeWait&) = delete;
        ChangeWait& operator=(const ChangeWait&) = delete;
        const net::CancelSignal& signal() const { return signal_; }
        bool fired() const { return signal_.cancelled(); }

    private:
        std::shared_ptr<detail::WatchBoolCell> cell_;
        net::CancelSignal signal_;
    };

private:
    std::shared_ptr<detail::WatchBoolCell> cell_;
    std::uint64_t seen_ = 0;
};

// A new channel holding `initial`, its version seen by the receiver.
std::pair<WatchBoolSender, WatchBoolReceiver> watch_bool(bool initial);

}  // namespace ondrel::mail
