#include "core/tasks/pools.hpp"

#include "core/crash/panic.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ondrel::tasks {
namespace {

// With the lock held and a job waiting: runs the first job without the lock, and releases what
// the job owned before the worker waits again.
void run_front(std::unique_lock<std::mutex>& lock, std::deque<Job>& queue) {
    Job job = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    (void)catch_panic([&] { job(); });  // the boundary records a crash; the worker goes on
    job = nullptr;
    lock.lock();
}

// What both pools share: the queue, the thread count and the way they shut down.
struct QueueCore {
    // Refuses nothing: what is queued still runs, then the workers end.
    void stop_and_wait() {
        std::unique_lock lock(mutex);
        stopping = true;
        work.notify_all();
        ended.wait(lock, [&] { return alive == 0; });
    }
    std::size_t thread_count() {
        std::lock_guard lock(mutex);
        return alive;
    }

    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable ended;
    std::deque<Job> queue;
    std::size_t alive = 0;
    bool stopping = false;
};

}  // namespace

// --- BlockingPool -------------------------------------------------------------------------------

struct BlockingPool::State : QueueCore {
    explicit State(Options o) : options(o) {}

    // With the lock held: make sure someone will take the newest job.
    void serve_queue(const std::shared_ptr<State>& self) {
        if (idle >= queue.size()) {
            work.notify_one();
        } else if (alive < options.max_threads) {
            ++alive;
            std::thread([self] { self->worker(); }).detach();
        }
    }

    void worker() {
        crash::install_alternate_stack();
        std::unique_lock lock(mutex);
        while (true) {
            if (!queue.empty()) {
                run_front(lock, queue);
                continue;
            }
            if (stopping) break;
            ++idle;
            const bool woken = work.wait_for(lock, options.keep_alive,
                                             [&] { return !queue.empty() || stopping; });
            --idle;
            if (!woken) break;  // idle for the whole keep-alive time
        }
        --alive;
        ended.notify_all();
    }

    const Options options;
    std::size_t idle = 0;  // workers waiting for a job
};

BlockingPool::BlockingPool(Options options)
    : state_(std::make_shared<State>(Options{std::max<std::size_t>(options.max_threads, 1),
                                             options.keep_alive})) {}

BlockingPool::~BlockingPool() { state_->stop_and_wait(); }

void BlockingPool::spawn(Job job) {
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back(std::move(job));
    state_->serve_queue(state_);
}

std::size_t BlockingPool::thread_count() const { return state_->thread_count(); }

// --- TaskPool -----------------------------------------------------------------------------------

namespace {
// The pool whose worker the current thread is, if any.
thread_local std::shared_ptr<TaskPool::State> t_worker_of;
}  // namespace

struct TaskPool::State : QueueCore {
    explicit State(std::size_t n) : workers(n) {}

    void start_worker(const std::shared_ptr<State>& self) {
        ++alive;
        std::thread([self] { self->worker(self); }).detach();
    }

    void worker(const std::shared_ptr<State>& self) {
        crash::install_alternate_stack();
        t_worker_of = self;
        std::unique_lock lock(mutex);
        while (true) {
            // Once a blocked worker is back, the stand-in that replaced it is one too many.
            if (alive - blocked > workers) break;
            if (!queue.empty()) {
                run_front(lock, queue);
                continue;
            }
            if (stopping) break;
            work.wait(lock);
        }
        --alive;
        ended.notify_all();
        lock.unlock();
        t_worker_of.reset();
    }

    const std::size_t workers;
    std::size_t blocked = 0;  // workers inside block_in_place
};

TaskPool::TaskPool(std::size_t workers)
    : state_(std::make_shared<State>(std::max<std::size_t>(workers, 1))) {
    std::lock_guard lock(state_->mutex);
    for (std::size_t i = 0; i < state_->workers; ++i) state_->start_worker(state_);
}

TaskPool::~TaskPool() { state_->stop_and_wait(); }

void TaskPool::spawn(Job job) {
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back(std::move(job));
    }
    state_->work.notify_one();
}

std::size_t TaskPool::thread_count() const { return state_->thread_count(); }

namespace detail {

void enter_blocking_section() {
    const auto& pool = t_worker_of;
    if (!pool) return;
    std::lock_guard lock(pool->mutex);
    ++pool->blocked;
    if (pool->alive - pool->blocked < pool->workers && !pool->stopping) pool->start_worker(pool);
}

void leave_blocking_section() {
    const auto& pool = t_worker_of;
    if (!pool) return;
    std::lock_guard lock(pool->mutex);
    --pool->blocked;
}

}  // namespace detail

TaskPool& task_pool() {
    static TaskPool* pool = new TaskPool(std::max(1u, std::thread::hardware_concurrency()));
    return *pool;
}

BlockingPool& blocking_pool() {
    static BlockingPool* pool = new BlockingPool();
    return *pool;
}

}  // namespace ondrel::tasks
