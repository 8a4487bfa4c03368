#pragma once
// Shared state of the application sits behind a mutex that remembers crashes: when a guard is
// released while an exception unwinds through its scope, the data it protected may be half
// changed, so the mutex is poisoned for good. Later lockers get PoisonError instead of the data
// (commands answer "lock DB: " followed by its text); the few holders that can cope with a
// half-changed value take the lock over with lock_ignoring_poison(). Poison is never cleared.
//
// OnceSlot is a value that is set at most once and then read from any thread without locking.
#include "core/result.hpp"

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace ondrel {

class PoisonError {
public:
    std::string message() const { return "poisoned lock: another task failed inside"; }
    bool operator==(const PoisonError&) const = default;
};

template <class T>
class Mutex {
public:
    class Guard {
    public:
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)), exceptions_(other.exceptions_) {}
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        ~Guard() {
            if (owner_ == nullptr) return;
            // More exceptions in flight than when the lock was taken: we are unwinding out of
            // the critical section, and the data may be inconsistent.
            if (std::uncaught_exceptions() > exceptions_) {
                owner_->poisoned_.store(true, std::memory_order_release);
            }
            owner_->mutex_.unlock();
        }

        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

    private:
        friend class Mutex;
        explicit Guard(Mutex* owner) : owner_(owner), exceptions_(std::uncaught_exceptions()) {}

        Mutex* owner_;
        int exceptions_;
    };

    Mutex() = default;
    explicit Mutex(T value) : value_(std::move(value)) {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Blocks until the lock is free; refuses a poisoned lock (and leaves it unlocked).
    Result<Guard, PoisonError> lock() {
        mutex_.lock();
        if (poisoned_.load(std::memory_order_acquire)) {
            mutex_.unlock();
            return std::unexpected(PoisonError{});
        }
        return Guard(this);
    }

    // For holders that can go on with whatever a crashed task left behind.
    Guard lock_ignoring_poison() {
        mutex_.lock();
        return Guard(this);
    }

    bool is_poisoned() const { return poisoned_.load(std::memory_order_acquire); }

private:
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_{};
};

template <class T>
class OnceSlot {
public:
    OnceSlot() = default;
    OnceSlot(const OnceSlot&) = delete;
    OnceSlot& operator=(const OnceSlot&) = delete;

    // Stores the value when the slot is empty; returns false (and drops the value) otherwise.
    bool set(T value) {
        std::lock_guard lock(mutex_);
        if (ready_.load(std::memory_order_relaxed)) return false;
        value_.emplace(std::move(value));
        ready_.store(true, std::memory_order_release);
        return true;
    }

    const T* get() const {
        return ready_.load(std::memory_order_acquire) ? &*value_ : nullptr;
    }

    // Runs init only when the slot is empty; concurrent callers wait for the first one.
    template <class F>
    const T& get_or_init(F&& init) {
        if (const T* value = get()) return *value;
        std::lock_guard lock(mutex_);
        if (!ready_.load(std::memory_order_relaxed)) {
            value_.emplace(std::forward<F>(init)());
            ready_.store(true, std::memory_order_release);
        }
        return *value_;
    }

private:
    mutable std::mutex mutex_;
    std::atomic<bool> ready_{false};
    std::optional<T> value_;
};

}  // namespace ondrel
