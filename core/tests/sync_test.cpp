#include "core/sync.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ondrel {
namespace {

TEST(Mutex, NormalReleaseKeepsTheLockUsable) {
    Mutex<int> counter(1);
    { **counter.lock() += 1; }
    auto guard = counter.lock();
    ASSERT_TRUE(guard.has_value());
    EXPECT_EQ(**guard, 2);
    EXPECT_FALSE(counter.is_poisoned());
}

TEST(Mutex, ExceptionThroughTheGuardPoisonsForEveryLaterLocker) {
    Mutex<std::vector<int>> rows;
    std::thread crashing([&] {
        try {
            auto guard = rows.lock();
            (*guard)->push_back(1);
            throw std::runtime_error("falha no meio da escrita");
        } catch (const std::runtime_error&) {
        }
    });
    crashing.join();

    ASSERT_TRUE(rows.is_poisoned());
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto refused = rows.lock();
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ("lock DB: " + refused.error().message(),
                  "lock DB: poisoned lock: another task failed inside");
    }
    // A holder that can cope takes the half-written value over; the poison stays.
    auto taken = rows.lock_ignoring_poison();
    EXPECT_EQ(*taken, std::vector<int>{1});
    EXPECT_TRUE(rows.is_poisoned());
}

// A lock taken and released inside a destructor that runs during unwinding was not itself
// interrupted by the exception, so it must not poison.
struct LocksWhileUnwinding {
    Mutex<int>& mutex;
    ~LocksWhileUnwinding() { **mutex.lock() = 7; }
};

TEST(Mutex, LockTakenAndReleasedDuringAnUnrelatedUnwindStaysClean) {
    Mutex<int> value(0);
    try {
        LocksWhileUnwinding cleanup{value};
        throw std::runtime_error("outra falha");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(value.is_poisoned());
    EXPECT_EQ(**value.lock(), 7);
}

TEST(OnceSlot, KeepsTheFirstValue) {
    OnceSlot<std::string> slot;
    EXPECT_EQ(slot.get(), nullptr);
    EXPECT_TRUE(slot.set("primeiro"));
    EXPECT_FALSE(slot.set("segundo"));
    ASSERT_NE(slot.get(), nullptr);
    EXPECT_EQ(*slot.get(), "primeiro");
    EXPECT_EQ(slot.get_or_init([] { return std::string("terceiro"); }), "primeiro");
}

TEST(OnceSlot, ConcurrentInitialisersRunOnce) {
    OnceSlot<int> slot;
    std::atomic<int> runs{0};
    std::vector<std::jthread> threads;
    std::vector<int> seen(8);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            seen[i] = slot.get_or_init([&] {
                runs.fetch_add(1);
                return 40 + i;
            });
        });
    }
    threads.clear();
    EXPECT_EQ(runs.load(), 1);
    for (int value : seen) EXPECT_EQ(value, *slot.get());
}

}  // namespace
}  // namespace ondrel
