#include "core/log/line_queue.hpp"

namespace ondrel::log {

bool LineQueue::push(std::string line) {
    bool was_empty = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_ || waiting_.size() >= capacity_) return false;
        was_empty = waiting_.empty();
        waiting_.push_back(std::move(line));
        ++accepted_;
    }
    // The writer only sleeps on an empty queue, so only the first line needs to wake it.
    if (was_empty) ready_.notify_one();
    return true;
}

bool LineQueue::pop_all(std::vector<std::string>& batch) {
    batch.clear();
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !waiting_.empty() || closed_; });
    if (waiting_.empty()) return false;
    batch.swap(waiting_);
    return true;
}

void LineQueue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

std::uint64_t LineQueue::accepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

}  // namespace ondrel::log
