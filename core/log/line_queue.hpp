#pragma once
// The bounded queue between the threads that emit log lines and the one writer thread. Emitters
// never wait: a slot is claimed with one compare-and-swap, and when the queue holds `capacity`
// lines a new line is dropped. Lines leave in the order their slots were claimed. The writer
// sleeps only when the queue is empty and is woken by the next line.
//
// The ring follows Dmitry Vyukov's bounded queue: every slot carries a sequence number that says
// whether it is free for the producer of a given position or filled for the consumer.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ondrel::log {

inline constexpr std::size_t kQueueCapacity = 128'000;

class LineQueue {
public:
    explicit LineQueue(std::size_t capacity = kQueueCapacity);

    // False when the line was dropped (queue full or closed).
    bool push(std::string line);

    // Writer side (one thread): waits until lines are waiting or the queue is closed, then
    // appends every waiting line to text (which it clears first) and returns how many it took;
    // 0 once the queue is closed and empty.
    std::size_t pop_all(std::string& text);

    // No more lines are accepted; pop_all still hands out what is waiting.
    void close();

    // Number of lines accepted so far (a position to wait for when flushing): every claimed
    // slot is filled.
    std::uint64_t accepted() const { return enqueue_.load(std::memory_order_acquire); }

private:
    struct Slot {
        std::atomic<std::uint64_t> sequence;
        std::string line;
    };

    std::size_t take_waiting(std::string& text);
    void wake_writer();

    const std::size_t capacity_;
    std::unique_ptr<Slot[]> slots_;
    alignas(64) std::atomic<std::uint64_t> enqueue_{0};
    alignas(64) std::uint64_t dequeue_ = 0;  // the writer's alone
    std::atomic<bool> closed_{false};
    std::atomic<bool> writer_sleeping_{false};
    std::atomic<std::uint32_t> wakeups_{0};
};

}  // namespace ondrel::log
