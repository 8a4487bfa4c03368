#pragma once
// The application's side of scheduled sending: the wake-up the scheduling command rings, and the
// one loop per process, started on first need (at start-up when rows are pending, or by the first
// scheduling) and stopped at shutdown after the pass in progress.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "mail/scheduled_send.hpp"
#include "platform/host.hpp"

namespace ondrel::app::commands {

struct SchedulerHandle {
    std::shared_ptr<mail::WakeSignal> wake = std::make_shared<mail::WakeSignal>();
};

class SchedulerLazy {
public:
    explicit SchedulerLazy(std::filesystem::path data_dir, mail::ScheduledSendConfig config = {})
        : data_dir_(std::move(data_dir)), config_(std::move(config)) {}

    // Starts the loop unless one was started already in this process; true when this call did.
    bool ensure_started(const SchedulerHandle& handle);
    bool started() const { return started_.load(); }
    // At shutdown: the loop ends after the pass in progress and is joined.
    void stop();

private:
    std::filesystem::path data_dir_;
    mail::ScheduledSendConfig config_;
    std::atomic<bool> started_{false};
    std::mutex mutex_;
    std::unique_ptr<mail::ScheduledSendLoop> loop_;
};

// Starts the loop from the application's state; nothing when either state is missing.
void ensure_scheduler_started(platform::Host& host);

}  // namespace ondrel::app::commands
