#pragma once
// The application's managed state: one value per type, registered once (before the first window
// exists, on the event-loop thread) and never replaced; readable from any thread for the life of
// the process. Registering a type a second time keeps the first value and drops the new one.
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace ondrel::platform {

class StateRegistry {
public:
    // Returns false (and drops `value`) when T is already registered.
    template <class T>
    bool manage(std::shared_ptr<T> value) {
        std::unique_lock lock(mutex_);
        return states_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
    }

    template <class T, class... Args>
    bool emplace(Args&&... args) {
        return manage<T>(std::make_shared<T>(std::forward<Args>(args)...));
    }

    // The registered value, or nullptr. The pointer stays valid as long as the registry lives,
    // since nothing is ever removed or replaced.
    template <class T>
    T* try_get() const {
        std::shared_lock lock(mutex_);
        auto it = states_.find(std::type_index(typeid(T)));
        return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    template <class T>
    bool has() const {
        return try_get<T>() != nullptr;
    }

private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace ondrel::platform
