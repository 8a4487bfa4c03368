#include "src/atualizacao/marcadores.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

#include "core/fs/atomic_write.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::app::atualizacao {
namespace fs = std::filesystem;
using serde::Json;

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

// The value of APPIMAGE in a process's environment as it started (readable for our own user's
// processes only); none when absent or empty.
std::optional<std::string> appimage_of(const std::string& proc_entry) {
    std::ifstream in(proc_entry + "/environ", std::ios::binary);
    constexpr std::string_view kName = "APPIMAGE=";
    for (std::string entry; std::getline(in, entry, '\0');) {
        if (entry.starts_with(kName) && entry.size() > kName.size()) return entry.substr(kName.size());
    }
    return std::nullopt;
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
    if (::stat((entry + "/exe").c_str(), &a) == 0 && ::stat("/proc/self/exe", &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino) {
        return true;
    }
    // Each run of an AppImage executes from a mount of its own, so two runs of one AppImage show
    // different executables; the AppImage file they were started from is what they share.
    const char* own_appimage = std::getenv("APPIMAGE");
    if (own_appimage == nullptr || *own_appimage == '\0') return false;
    const auto their_appimage = appimage_of(entry);
    return their_appimage && *their_appimage == own_appimage;
}

fs::path launch_marker_file(const fs::path& data_dir, uint32_t pid) {
    return data_dir / ("launch-" + std::to_string(pid) + ".marker");
}

fs::path launch_fails_file(const fs::path& data_dir) { return data_dir / "launch-fails.json"; }

namespace {

std::optional<Json> read_json_object(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return std::nullopt;
    auto parsed = serde::parse_json(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return std::move(*parsed);
}

template <class T>
std::optional<T> unsigned_member(const Json& object, std::string_view key) {
    auto v = object[key].get_u64();
    if (!v || *v > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(*v);
}

std::optional<LaunchMarker> parse_marker(const Json& j) {
    auto version = j["version"].get_string();
    auto pid = unsigned_member<uint32_t>(j, "pid");
    auto timestamp = unsigned_member<uint64_t>(j, "timestamp_secs");
    if (!version || !pid || !timestamp) return std::nullopt;
    return LaunchMarker{std::string(*version), *pid, *timestamp};
}

Result<void, TextError> write_json_file(const fs::path& file, const Json& value) {
    auto written = ondrel::fs::write_private_file_atomically(file, serde::to_json_text(value));
    if (!written) return fail(written.error().message());
    return {};
}

bool is_marker_file_name(const std::string& name) {
    constexpr std::string_view kPrefix = "launch-", kSuffix = ".marker";
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
        return false;
    }
    std::string_view digits(name.data() + kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<LaunchMarkerFile> ler_launch_markers(const fs::path& data_dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (is_marker_file_name(it->path().filename().string())) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());  // a stable reading order
    files.push_back(data_dir / "launch.marker");
    std::vector<LaunchMarkerFile> markers;
    for (const fs::path& file : files) {
        auto j = read_json_object(file);
        if (!j) continue;
        if (auto marker = parse_marker(*j)) markers.push_back({std::move(*marker), file});
    }
    return markers;
}

LaunchFails ler_launch_fails(const fs::path& data_dir) {
    auto j = read_json_object(launch_fails_file(data_dir));
    if (!j) return {};
    auto version = (*j)["version"].get_string();
    auto count = unsigned_member<uint32_t>(*j, "count");
    if (!version || !count) return {};
    return {std::string(*version), *count};
}

Result<void, TextError> gravar_launch_fails(const fs::path& data_dir, const LaunchFails& fails) {
    return write_json_file(launch_fails_file(data_dir), Json::object({{"version", fails.version}, {"count", fails.count}}));
}

void zerar_launch_fails(const fs::path& data_dir) {
    std::error_code ec;
    fs::remove(launch_fails_file(data_dir), ec);
}

std::vector<fs::path> listar_backups(const fs::path& data_dir) {
    std::vector<std::pair<fs::file_time_type, fs::path>> backups;
    std::error_code ec;
    for (fs::directory_iterator it(data_dir / "backup", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        if (!fs::is_regular_file(it->path(), entry_ec)) continue;
        const auto when = it->last_write_time(entry_ec);
        if (entry_ec) continue;
        backups.emplace_back(when, it->path());
    }
    std::stable_sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> paths;
    for (auto& [when, path] : backups) paths.push_back(std::move(path));
    return paths;
}

std::optional<fs::path> achar_backup(const fs::path& data_dir, const std::string& version) {
    // The failing version's own backup is no way back: skip every file named for it.
    const std::string needle = "ondrel-" + version;
    for (const fs::path& backup : listar_backups(data_dir)) {
        const std::string stem = backup.filename().stem().string();
        if (!text::is_valid_utf8(stem) || stem.find(needle) != std::string::npos) continue;
        return backup;
    }
    return std::nullopt;
}

std::optional<fs::path> selecionar_backup_para_rollback(const fs::path& data_dir, const std::string& version) {
    auto candidate = achar_backup(data_dir, version);
    zerar_launch_fails(data_dir);
    return candidate;
}

size_t limpar_markers_mortos(const fs::path& data_dir, uint32_t own_pid, const AliveTest& alive) {
    size_t purged = 0;
    for (const LaunchMarkerFile& m : ler_launch_markers(data_dir)) {
        if (m.marker.pid == own_pid || alive(m.marker.pid)) continue;
        std::error_code ec;
        if (fs::remove(m.file, ec) && !ec) ++purged;
    }
    return purged;
}

Result<void, TextError> gravar_launch_marker(const fs::path& data_dir, const LaunchMarker& marker) {
    return write_json_file(launch_marker_file(data_dir, marker.pid),
                           Json::object({{"version", marker.version},
                                         {"pid", marker.pid},
                                         {"timestamp_secs", marker.timestamp_secs}}));
}

void registrar_saida_limpa(const fs::path& data_dir, uint32_t own_pid) {
    std::error_code ec;
    fs::remove(launch_marker_file(data_dir, own_pid), ec);
    zerar_launch_fails(data_dir);
}

}  // namespace ondrel::app::atualizacao

namespace ondrel::app::atualizacao {

std::vector<uint32_t> outros_processos_vivos(const std::filesystem::path& data_dir, uint32_t own_pid,
                                             const AliveTest& alive) {
    std::vector<uint32_t> ids;
    for (const LaunchMarkerFile& m : ler_launch_markers(data_dir)) {
        if (m.marker.pid != own_pid && alive(m.marker.pid)) ids.push_back(m.marker.pid);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace ondrel::app::atualizacao
