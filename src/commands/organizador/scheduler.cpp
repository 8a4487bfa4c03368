#include "src/commands/organizador/scheduler.hpp"

namespace ondrel::app::commands {

bool SchedulerLazy::ensure_started(const SchedulerHandle& handle) {
    // The swap makes the first caller the only one, even when start-up and a command race.
    if (started_.exchange(true)) return false;
    std::lock_guard lock(mutex_);
    loop_ = std::make_unique<mail::ScheduledSendLoop>(data_dir_, handle.wake, config_);
    return true;
}

void SchedulerLazy::stop() {
    std::lock_guard lock(mutex_);
    loop_.reset();
}

void ensure_scheduler_started(platform::Host& host) {
    auto* lazy = host.state().try_get<SchedulerLazy>();
    auto* handle = host.state().try_get<SchedulerHandle>();
    if (lazy == nullptr || handle == nullptr) return;
    lazy->ensure_started(*handle);
}

}  // namespace ondrel::app::commands
