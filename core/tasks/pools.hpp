#pragma once
// The threads that run commands:
// - TaskPool: a fixed number of workers (one per core) for the asynchronous commands. Work that
//   blocks runs inside block_in_place(), which first hands the worker's role to another thread,
//   so that the other queued commands go on meanwhile.
// - BlockingPool: threads for the heavy bodies (file and database work, long computations),
//   created on demand up to a cap and ended after a while without work. Jobs beyond the cap wait
//   in order.
// A job that throws ends as a crash record (see core/crash/panic.hpp); the thread goes on.
// Destroying a pool runs what is queued, then waits for its threads to end.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ondrel::tasks {

using Job = std::move_only_function<void()>;

class BlockingPool {
public:
    struct Options {
        std::size_t max_threads = 512;
        std::chrono::milliseconds keep_alive{10'000};
    };

    BlockingPool() : BlockingPool(Options{}) {}
    explicit BlockingPool(Options options);
    ~BlockingPool();
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    void spawn(Job job);  // never waits
    std::size_t thread_count() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

class TaskPool {
public:
    explicit TaskPool(std::size_t workers);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    void spawn(Job job);  // never waits
    std::size_t thread_count() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

namespace detail {
// Called around a blocking section on the current thread; a no-op outside a TaskPool worker.
void enter_blocking_section();
void leave_blocking_section();
}  // namespace detail

// Runs f on the calling thread. On a TaskPool worker, another thread serves the pool's queue
// until f returns.
template <class F>
std::invoke_result_t<F&> block_in_place(F&& f) {
    detail::enter_blocking_section();
    struct Leave {
        ~Leave() { detail::leave_blocking_section(); }
    } leave;
    return f();
}

// The process's pools: one task worker per core, and a blocking pool of up to 512 threads kept
// for ten idle seconds. Created on first use, never destroyed (commands may still run at exit).
TaskPool& task_pool();
BlockingPool& blocking_pool();

}  // namespace ondrel::tasks
