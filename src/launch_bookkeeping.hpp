#pragma once
// The failed-launch bookkeeping of start-up: judge the markers earlier processes left, keep the
// counter of consecutive failed launches, report a rollback candidate after the third, remove the
// markers of dead processes, write this process's marker, and clear the counter once the
// application has run for five minutes. Nothing is restored: a rollback is only logged.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/result.hpp"
#include "platform/state_registry.hpp"
#include "src/atualizacao/marcadores.hpp"

namespace ondrel::app {

inline constexpr std::chrono::seconds kStableUptime{300};

struct LaunchBookkeeping {
    std::string version;
    uint32_t own_pid = 0;
    atualizacao::AliveTest alive;
    std::chrono::seconds stable_after = kStableUptime;
};

// Runs the bookkeeping in the data folder and starts the stable-uptime watch; fails only when that
// thread cannot be started.
Result<atualizacao::BootDecision, TextError> run_launch_bookkeeping(const std::filesystem::path& data_dir,
                                                                    const LaunchBookkeeping& params);

// The watch's body: after the delay, clears the counter when the wall clock agrees that the delay
// passed since the marker was written (a clock set back during the sleep clears nothing).
void vigiar_uptime_estavel(const std::filesystem::path& data_dir, uint64_t marker_timestamp,
                           std::chrono::seconds delay = kStableUptime);

// Marks this run as cleanly ended: deletes this process's launch marker and resets the
// failed-launch counter when the data folder is registered; otherwise does nothing.
void record_clean_exit(const platform::StateRegistry& state);

// Whole seconds since the Unix epoch, 0 when the clock reads earlier.
uint64_t unix_seconds_now();

}  // namespace ondrel::app
