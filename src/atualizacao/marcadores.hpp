#pragma once
// The updater's launch markers: one file per running process ("launch-<pid>.marker") written at
// start and deleted on a clean exit, and a counter of consecutive failed launches
// ("launch-fails.json"). A marker still there at the next start whose process is gone means that
// the earlier launch failed. Nothing here restores anything: a rollback is only reported.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/result.hpp"

namespace ondrel::app::atualizacao {

struct LaunchMarker {
    std::string version;
    uint32_t pid = 0;
    uint64_t timestamp_secs = 0;
    bool operator==(const LaunchMarker&) const = default;
};

struct LaunchMarkerFile {
    LaunchMarker marker;
    std::filesystem::path file;
};

struct LaunchFails {
    std::string version;
    uint32_t count = 0;
    bool operator==(const LaunchFails&) const = default;
};

namespace boot {
struct FreshBoot {
    bool operator==(const FreshBoot&) const = default;
};
struct OtherInstanceAlive {
    uint32_t pid;
    bool operator==(const OtherInstanceAlive&) const = default;
};
struct CrashedSilently {
    uint32_t new_count;
    bool operator==(const CrashedSilently&) const = default;
};
struct TriggerRollback {
    std::string version;
    bool operator==(const TriggerRollback&) const = default;
};
struct VersionChanged {
    bool operator==(const VersionChanged&) const = default;
};
}  // namespace boot
using BootDecision =
    std::variant<boot::FreshBoot, boot::OtherInstanceAlive, boot::CrashedSilently, boot::TriggerRollback, boot::VersionChanged>;

using AliveTest = std::function<bool(uint32_t pid)>;

// Pure: decides from the current version, the other processes' markers (in reading order), the
// counter and the liveness test.
BootDecision decidir_boot(const std::string& current_version, const std::vector<LaunchMarker>& others,
                          const LaunchFails& fails, const AliveTest& alive);

// True only when the process exists, is not a zombie, and runs this same executable: a process id
// that the system handed to another program must not count as a live launch of ours.
bool processo_vivo(uint32_t pid);

std::filesystem::path launch_marker_file(const std::filesystem::path& data_dir, uint32_t pid);
std::filesystem::path launch_fails_file(const std::filesystem::path& data_dir);

}  // namespace ondrel::app::atualizacao
