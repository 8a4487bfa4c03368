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
#include "serde/json.hpp"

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

// True only when the process exists, is not a zombie, and runs this same executable (or, for a
// copy run as an AppImage, was started from the same AppImage file): a process id that the system
// handed to another program must not count as a live launch of ours.
bool processo_vivo(uint32_t pid);

std::filesystem::path launch_marker_file(const std::filesystem::path& data_dir, uint32_t pid);
std::filesystem::path launch_fails_file(const std::filesystem::path& data_dir);

// The file operations. Files are JSON objects: a marker {"version","pid","timestamp_secs"}, the
// counter {"version","count"}. Writes go through a temporary file and a rename, so a launch that
// dies mid-write leaves the old file or the new one, never half of one.

// Every marker that reads and parses: the "launch-<pid>.marker" regular files, then the older
// single "launch.marker". Unreadable or invalid files are skipped.
std::vector<LaunchMarkerFile> ler_launch_markers(const std::filesystem::path& data_dir);
// A missing, unreadable or invalid counter reads as an empty version and count 0.
LaunchFails ler_launch_fails(const std::filesystem::path& data_dir);
Result<void, TextError> gravar_launch_fails(const std::filesystem::path& data_dir, const LaunchFails& fails);
// Deletes the counter; any failure (a missing file included) is ignored.
void zerar_launch_fails(const std::filesystem::path& data_dir);
// The regular files of the data folder's "backup" subfolder (links followed), newest first by
// last-write time, in listing order among equal times.
std::vector<std::filesystem::path> listar_backups(const std::filesystem::path& data_dir);
// The first of those whose file stem does not contain "ondrel-<version>": a backup of another
// version, or a file that names none. None when there is no such file.
std::optional<std::filesystem::path> achar_backup(const std::filesystem::path& data_dir, const std::string& version);
// achar_backup, then the counter is deleted either way. Restores nothing.
std::optional<std::filesystem::path> selecionar_backup_para_rollback(const std::filesystem::path& data_dir,
                                                                     const std::string& version);
// Deletes the marker files of other processes that are not alive; returns how many went.
size_t limpar_markers_mortos(const std::filesystem::path& data_dir, uint32_t own_pid, const AliveTest& alive);
Result<void, TextError> gravar_launch_marker(const std::filesystem::path& data_dir, const LaunchMarker& marker);
// A clean exit: this process's marker and the counter go.
void registrar_saida_limpa(const std::filesystem::path& data_dir, uint32_t own_pid);

}  // namespace ondrel::app::atualizacao

namespace ondrel::app::atualizacao {

// The distinct ids, in ascending order, of the other running processes that left a launch marker.
std::vector<uint32_t> outros_processos_vivos(const std::filesystem::path& data_dir, uint32_t own_pid,
                                             const AliveTest& alive);

}  // namespace ondrel::app::atualizacao
