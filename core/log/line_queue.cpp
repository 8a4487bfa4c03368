#include "core/log/line_queue.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ondrel::log {

LineQueue::LineQueue(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)), slots_(new Slot[capacity_]) {
    for (std::size_t i = 0; i < capacity_; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
}

bool LineQueue::push(std::string line) {
    if (closed_.load(std::memory_order_acquire)) return false;
    std::uint64_t position = enqueue_.load(std::memory_order_relaxed);
    Slot* slot = nullptr;
    while (true) {
        slot = &slots_[position % capacity_];
        const std::uint64_t sequence = slot->sequence.load(std::memory_order_acquire);
        const auto lag = static_cast<std::int64_t>(sequence - position);
        if (lag == 0) {
            if (enqueue_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
        } else if (lag < 0) {
            return false;  // the slot still holds a line from one lap ago: the queue is full
        } else {
            position = enqueue_.load(std::memory_order_relaxed);
        }
    }
    slot->line = std::move(line);
    slot->sequence.store(position + 1, std::memory_order_release);
    wake_writer();
    return true;
}

void LineQueue::wake_writer() {
    // Pairs with the fence in pop_all: either the writer sees the new line before it sleeps, or
    // we see that it sleeps and wake it.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (writer_sleeping_.load(std::memory_order_relaxed) &&
        writer_sleeping_.exchange(false, std::memory_order_acq_rel)) {
        wakeups_.fetch_add(1, std::memory_order_release);
        wakeups_.notify_one();
    }
}

std::size_t LineQueue::take_waiting(std::string& text) {
    std::size_t taken = 0;
    while (true) {
        Slot& slot = slots_[dequeue_ % capacity_];
        if (slot.sequence.load(std::memory_order_acquire) != dequeue_ + 1) break;
        text.append(slot.line);
        slot.line = std::string();  // no memory kept in slots after a burst
        slot.sequence.store(dequeue_ + capacity_, std::memory_order_release);
        ++dequeue_;
        ++taken;
    }
    return taken;
}

std::size_t LineQueue::pop_all(std::string& text) {
    text.clear();
    while (true) {
        if (const std::size_t taken = take_waiting(text)) return taken;
        // A short nap before sleeping for real: while lines keep coming, the writer collects them
        // in batches and the emitting threads never pay for a wake-up call.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (const std::size_t taken = take_waiting(text)) return taken;
        const std::uint32_t ticket = wakeups_.load(std::memory_order_acquire);
        writer_sleeping_.store(true, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const std::size_t taken = take_waiting(text);
        if (taken > 0 || closed_.load(std::memory_order_acquire)) {
            writer_sleeping_.store(false, std::memory_order_relaxed);
            if (taken > 0) return taken;
            // Closed: a producer may still be publishing a slot it claimed before the close.
            if (enqueue_.load(std::memory_order_acquire) == dequeue_) return 0;
            continue;
        }
        wakeups_.wait(ticket, std::memory_order_acquire);
    }
}

void LineQueue::close() {
    closed_.store(true, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    writer_sleeping_.store(false, std::memory_order_relaxed);
    wakeups_.fetch_add(1, std::memory_order_release);
    wakeups_.notify_one();
}

}  // namespace ondrel::log
