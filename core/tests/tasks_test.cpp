#include "core/tasks/blocking_task.hpp"
#include "core/tasks/pools.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>

namespace ondrel::tasks {
namespace {

using namespace std::chrono_literals;

// Polls until the condition holds or two seconds pass.
template <class F>
bool eventually(F condition) {
    for (int i = 0; i < 400; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

TEST(BlockingPool, GrowsOnDemandUpToItsCapAndShrinksWhenIdle) {
    BlockingPool pool({.max_threads = 4, .keep_alive = 50ms});
    // Four jobs that are all running at once, held until the count is read: the threads cannot
    // reach their idle timeout while it is read, however slowly this test is scheduled.
    std::latch all_running(4);
    std::latch counted(1);
    std::atomic<int> done{0};
    for (int i = 0; i < 4; ++i) {
        pool.spawn([&] {
            all_running.count_down();
            counted.wait();
            done.fetch_add(1);
        });
    }
    all_running.wait();
    EXPECT_EQ(pool.thread_count(), 4u);
    counted.count_down();
    EXPECT_TRUE(eventually([&] { return done.load() == 4; }));
    EXPECT_TRUE(eventually([&] { return pool.thread_count() == 0; }));
}

TEST(BlockingPool, JobsBeyondTheCapWaitTheirTurn) {
    std::atomic<int> running{0}, peak{0}, done{0};
    {
        BlockingPool pool({.max_threads = 2, .keep_alive = 1000ms});
        for (int i = 0; i < 6; ++i) {
            pool.spawn([&] {
                const int now = running.fetch_add(1) + 1;
                int seen = peak.load();
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(10ms);
                running.fetch_sub(1);
                done.fetch_add(1);
            });
        }
    }  // destruction runs what is queued
    EXPECT_EQ(done.load(), 6);
    EXPECT_EQ(peak.load(), 2);
}

TEST(TaskPool, BlockInPlaceLetsTheQueuedTasksRun) {
    TaskPool pool(1);
    std::promise<void> released;
    std::promise<void> finished;
    pool.spawn([&] {
        // The only worker blocks until a task queued behind it has run.
        block_in_place([&] { released.get_future().wait(); });
        finished.set_value();
    });
    pool.spawn([&] { released.set_value(); });
    const bool ran = finished.get_future().wait_for(5s) == std::future_status::ready;
    EXPECT_TRUE(ran);
    if (!ran) released.set_value();  // let the pool shut down after the failure
    EXPECT_TRUE(eventually([&] { return pool.thread_count() == 1; }));  // the stand-in leaves
}

TEST(TaskPool, CrashingTaskDoesNotStopTheWorker) {
    TaskPool pool(1);
    std::promise<int> next;
    ::testing::internal::CaptureStderr();
    pool.spawn([] { throw std::runtime_error("falha na tarefa"); });
    pool.spawn([&] { next.set_value(7); });
    EXPECT_EQ(next.get_future().get(), 7);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("falha na tarefa"), std::string::npos);
}

using Answer = std::expected<int, std::string>;

TEST(RunBlockingTask, ResultsPassThroughAndCrashesBecomeErrorText) {
    BlockingPool pool;
    EXPECT_EQ(run_blocking_task(pool, [] { return Answer(42); }), Answer(42));
    EXPECT_EQ(run_blocking_task(pool, [] { return Answer(std::unexpected("lock DB: x")); }),
              Answer(std::unexpected("lock DB: x")));

    ::testing::internal::CaptureStderr();
    auto crashed = run_blocking_task(pool, []() -> Answer { ondrel::panic("índice inválido"); });
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(crashed, Answer(std::unexpected("tarefa bloqueante falhou: índice inválido")));
    // The next call runs normally.
    EXPECT_EQ(run_blocking_task(pool, [] { return Answer(1); }), Answer(1));

    // Error types built from text work too, and bodies may own move-only values.
    auto owned = std::make_unique<int>(5);
    ::testing::internal::CaptureStderr();
    const int line = __LINE__ + 1;
    auto text_error = run_blocking_task(pool, [owned = std::move(owned)]() -> Result<int, TextError> {
        throw std::logic_error("estado impossível");
    });
    // The crash record names the caller of the runner.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("tasks_test.cpp:" + std::to_string(line)),
              std::string::npos);
    ASSERT_FALSE(text_error.has_value());
    EXPECT_EQ(text_error.error().message(), "tarefa bloqueante falhou: estado impossível");
}

TEST(RunBlockingTask, CallsInQuickSuccessionEachGetTheirOwnAnswer) {
    BlockingPool pool;
    TaskPool commands(2);
    std::promise<Answer> first, second;
    std::latch both_started(2);
    commands.spawn([&] {
        first.set_value(run_blocking_task(pool, [&] {
            both_started.arrive_and_wait();  // both bodies are running at the same time
            return Answer(1);
        }));
    });
    commands.spawn([&] {
        second.set_value(run_blocking_task(pool, [&] {
            both_started.arrive_and_wait();
            return Answer(2);
        }));
    });
    EXPECT_EQ(first.get_future().get(), Answer(1));
    EXPECT_EQ(second.get_future().get(), Answer(2));
}

TEST(RunBlockingTask, WaitingHandlerDoesNotHoldTheTaskWorker) {
    BlockingPool pool;
    TaskPool commands(1);
    std::promise<void> other_command_ran;
    std::promise<Answer> answer;
    commands.spawn([&] {
        answer.set_value(run_blocking_task(pool, [&] {
            // The body waits for a command queued after its own handler.
            other_command_ran.get_future().wait();
            return Answer(3);
        }));
    });
    commands.spawn([&] { other_command_ran.set_value(); });
    auto result = answer.get_future();
    const bool answered = result.wait_for(5s) == std::future_status::ready;
    EXPECT_TRUE(answered);
    if (!answered) other_command_ran.set_value();  // let the pools shut down after the failure
    EXPECT_EQ(result.get(), Answer(3));
}

}  // namespace
}  // namespace ondrel::tasks
