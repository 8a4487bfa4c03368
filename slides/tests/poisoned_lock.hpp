#pragma once
// A store lock left poisoned, as a task that failed while holding it leaves it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/sync.hpp"

namespace ondrel::slides::test {

template <class T>
void poison(Mutex<T>& mutex) {
    try {
        auto guard = mutex.lock();
        throw std::runtime_error("a task failed while holding the lock");
    } catch (const std::runtime_error&) {
    }
    ASSERT_TRUE(mutex.is_poisoned());
}

}  // namespace ondrel::slides::test
