#pragma once
// The bounded queue between the threads that emit log lines and the one writer thread. Emitters
// never wait for space: when the queue holds `capacity` lines, a new line is dropped. The writer
// takes everything waiting in one step, so the lock is held for a swap, not for the disk.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ondrel::log {

inline constexpr std::size_t kQueueCapacity = 128'000;

class LineQueue {
public:
    explicit LineQueue(std::size_t capacity = kQueueCapacity) : capacity_(capacity) {}

    // False when the line was dropped (queue full or closed).
    bool push(std::string line);

    // Writer side: waits until lines are waiting or the queue is closed, then moves every waiting
    // line into batch (which it clears first). False once the queue is closed and empty.
    bool pop_all(std::vector<std::string>& batch);

    // No more lines are accepted; pop_all still hands out what is waiting.
    void close();

    // Number of lines accepted so far (a position to wait for when flushing).
    std::uint64_t accepted() const;

private:
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::string> waiting_;
    std::uint64_t accepted_ = 0;
    bool closed_ = false;
};

}  // namespace ondrel::log
