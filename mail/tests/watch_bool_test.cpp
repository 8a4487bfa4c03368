// The stop channel of an IDLE watch: which sends and closings end a wait for a change, and that a
// send finds nobody once the receiver is gone.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "mail/watch_bool.hpp"

namespace ondrel::mail {
namespace {

enum class Op { SendTrue, SendFalse, MarkSeen, Close };

struct Channel {
    std::optional<WatchBoolSender> sender;
    WatchBoolReceiver receiver;

    explicit Channel(std::pair<WatchBoolSender, WatchBoolReceiver> ends)
        : sender(std::move(ends.first)), receiver(std::move(ends.second)) {}

    void apply(Op op) {
        switch (op) {
            case Op::SendTrue: sender->send(true); break;
            case Op::SendFalse: sender->send(false); break;
            case Op::MarkSeen: receiver.mark_seen(); break;
            case Op::Close: sender.reset(); break;
        }
    }
};

TEST(WatchBool, WhatEndsAWaitForAChange) {
    struct Case {
        const char* what;
        std::vector<Op> before_wait;
        std::vector<Op> during_wait;
        bool fired;
        bool value;
        bool closed;
    } cases[] = {
        {"nothing sent", {}, {}, false, false, false},
        {"a send before the first wait is kept", {Op::SendTrue}, {}, true, true, false},
        {"a send during the wait", {}, {Op::SendTrue}, true, true, false},
        {"a send of the same value is still a change", {}, {Op::SendFalse}, true, false, false},
        {"a change already seen does not end a later wait", {Op::SendTrue, Op::MarkSeen}, {}, false, true, false},
        {"a newer change after the seen one does", {Op::SendTrue, Op::MarkSeen}, {Op::SendTrue}, true, true, false},
        {"closing without a send", {}, {Op::Close}, true, false, true},
        {"closed before the wait, even once seen", {Op::Close, Op::MarkSeen}, {}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Channel channel(watch_bool(false));
        for (Op op : c.before_wait) channel.apply(op);
        const WatchBoolReceiver::ChangeWait wait(channel.receiver);
        for (Op op : c.during_wait) channel.apply(op);
        EXPECT_EQ(wait.fired(), c.fired);
        EXPECT_EQ(channel.receiver.changed(), c.fired);
        EXPECT_EQ(channel.receiver.value(), c.value);
        EXPECT_EQ(channel.receiver.closed(), c.closed);
    }
}

TEST(WatchBool, ASendFromAnotherThreadWakesAPollOnTheWait) {
    auto [sender, receiver] = watch_bool(false);
    const WatchBoolReceiver::ChangeWait wait(receiver);
    std::thread stopper([&sender] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sender.send(true);
    });
    pollfd p{wait.signal().fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 5'000), 1);
    stopper.join();
    EXPECT_TRUE(receiver.value());
}

TEST(WatchBool, ASendWithTheReceiverGoneWritesNothing) {
    auto ends = watch_bool(false);
    WatchBoolSender sender = std::move(ends.first);
    EXPECT_TRUE(sender.send(false));
    { const WatchBoolReceiver gone = std::move(ends.second); }
    EXPECT_FALSE(sender.send(true));
}

}  // namespace
}  // namespace ondrel::mail
