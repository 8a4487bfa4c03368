#include "src/atualizacao/marcadores.hpp"

#include <sys/stat.h>

#include <fstream>
#include <limits>
#include <string>
#include <system_error>

namespace ondrel::app::atualizacao {
namespace fs = std::filesystem;

BootDecision decidir_boot(const std::string& current_version, const std::vector<LaunchMarker>& others,
                          const LaunchFails& fails, const AliveTest& alive) {
    if (!fails.version.empty() && fails.version != current_version) return boot::VersionChanged{};
    for (const LaunchMarker& m : others) {
        if (alive(m.pid)) return boot::OtherInstanceAlive{m.pid};
    }
    if (others.empty()) return boot::FreshBoot{};
    for (const LaunchMarker& m : others) {
        if (m.version != current_version) continue;
        const uint32_t new_count = fails.count == std::numeric_limits<uint32_t>::max() ? fails.count : fails.count + 1;
        if (new_count <= 2) return boot::CrashedSilently{new_count};
        return boot::TriggerRollback{current_version};
    }
    return boot::VersionChanged{};
}

namespace {

// The executable a process runs, as the kernel names it; a binary replaced by an update shows its
// old path with " (deleted)" after it.
std::optional<std::string> process_executable(const std::string& proc_entry) {
    std::error_code ec;
    std::string target = fs::read_symlink(proc_entry + "/exe", ec).string();
    if (ec || target.empty()) return std::nullopt;
    constexpr std::string_view kDeleted = " (deleted)";
    if (target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
    return target;
}

bool is_zombie_or_dead(const std::string& proc_entry) {
    std::ifstream stat(proc_entry + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    size_t close = line.rfind(')');  // the command name may hold spaces and parentheses
    if (close == std::string::npos || close + 2 >= line.size()) return true;
    const char state = line[close + 2];
    return state == 'Z' || state == 'X';
}

}  // namespace

bool processo_vivo(uint32_t pid) {
    if (pid == 0) return false;
    const std::string entry = "/proc/" + std::to_string(pid);
    if (is_zombie_or_dead(entry)) return false;
    auto theirs = process_executable(entry);
    auto ours = process_executable("/proc/self");
    if (!theirs || !ours) return false;
    if (*theirs == *ours) return true;
    // The same file reached under another name (a hard link named after one application).
    struct stat a {}, b {};
    return ::stat((entry + "/exe").c_str(), &a) == 0 && ::stat("/proc/self/exe", &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

fs::path launch_marker_file(const fs::path& data_dir, uint32_t pid) {
    return data_dir / ("launch-" + std::to_string(pid) + ".marker");
}

fs::path launch_fails_file(const fs::path& data_dir) { return data_dir / "launch-fails.json"; }

}  // namespace ondrel::app::atualizacao
