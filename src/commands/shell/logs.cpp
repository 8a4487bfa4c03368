// Logs, crash-report and cache-reset commands: the front end lists, reads and writes its crash
// reports (JSON files in "crashes"), appends its own errors to "logs/errors.log", reads the newest
// lines of the application log and their count, and empties the autosave folder. Every file
// they touch lies in a fixed folder of the data folder: report names are checked and reduced to
// a safe set of characters before they become file names.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/fs/atomic_write.hpp"
#include "core/fs/private_folder.hpp"
#include "core/tasks/blocking_task.hpp"
#include "core/text/utf8.hpp"
#include "core/time/clock.hpp"
#include "core/time/format.hpp"
#include "src/atualizacao/linhas_dos_logs.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/dir_entries.hpp"
#include "src/file_read.hpp"

namespace ondrel::app::commands {

namespace fs = std::filesystem;
using serde::Json;

namespace {

constexpr std::uint64_t kDefaultReportLimit = 50;
constexpr std::uint64_t kDefaultLogLines = 500;
// A crash report is a few kilobytes of JSON; one far larger is not read into a reply.
constexpr std::uint64_t kMaxReportBytes = 16ull << 20;

struct NameRules {
    std::string_view empty;      // the message for a blank name
    std::string_view traversal;  // the prefix for a name that tries to leave the folder
};
constexpr NameRules kReportId{"id de crash report vazio", "id invalido (path traversal): "};
constexpr NameRules kReportFile{"nome do arquivo de crash report vazio", "nome de arquivo invalido (path traversal): "};

// The trimmed name with every character outside ASCII letters, digits, "_", "-" and "." made "_".
std::expected<std::string, std::string> sanitize_report_name(std::string_view name, const NameRules& rules) {
    const std::string_view trimmed = text::trim(text::is_valid_utf8(name) ? name : std::string_view());
    if (trimmed.empty()) return std::unexpected(std::string(rules.empty));
    if (trimmed.find("..") != std::string_view::npos || trimmed.find_first_of("/\\") != std::string_view::npos) {
        return std::unexpected(std::string(rules.traversal) + std::string(trimmed));
    }
    std::string safe;
    for (std::size_t i = 0; i < trimmed.size();) {
        const auto c = static_cast<unsigned char>(trimmed[i]);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-' || c == '.';
        safe += keep ? static_cast<char>(c) : '_';
        // One "_" per character, however many bytes it takes.
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    }
    return safe;
}

fs::path report_file(const fs::path& data_dir, const std::string& safe_name) {
    return data_dir / "crashes" / (safe_name + ".json");
}

// "crash-YYYY-MM-DDTHH-MM-SSZ" gives "YYYY-MM-DDTHH:MM:SSZ"; any other id an empty time.
std::string report_time(std::string_view id) {
    if (id.size() != 26 || !id.starts_with("crash-") || id[25] != 'Z' || id[19] != '-' || id[22] != '-') return {};
    std::string time(id.substr(6));
    time[13] = ':';
    time[16] = ':';
    return time;
}

Answer list_crash_reports(CommandCall& call) {
    auto limit = call.optional_arg<std::uint64_t>("limit");
    if (!limit) return std::unexpected(limit.error());
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    const fs::path folder = *data_dir / "crashes";
    Json list = Json::array();
    if (!metadata_readable(folder)) return list;
    auto entries = list_dir(folder);
    if (!entries) return std::unexpected("listar crashes: " + entries.error().message());
    struct Summary {
        std::string id;
        std::uint64_t size;
    };
    std::vector<Summary> reports;
    for (DirEntry& entry : *entries) {
        const std::string_view name = entry.name;
        // The extension after the last "." must be "json"; a lone leading dot is no extension.
        const std::size_t dot = name.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || name.substr(dot + 1) != "json") continue;
        const std::string_view id = name.substr(0, dot);
        if (!text::is_valid_utf8(id)) continue;
        reports.push_back({std::string(id), entry.size()});
    }
    std::sort(reports.begin(), reports.end(), [](const Summary& a, const Summary& b) { return a.id > b.id; });
    const std::uint64_t keep = std::min<std::uint64_t>(limit->value_or(kDefaultReportLimit), reports.size());
    for (std::uint64_t i = 0; i < keep; ++i) {
        Json summary = Json::object_as_written();
        summary.push_member("id", reports[i].id);
        summary.push_member("timestamp", report_time(reports[i].id));
        summary.push_member("size_bytes", reports[i].size);
        list.push_back(std::move(summary));
    }
    return list;
}

Answer read_crash_report(CommandCall& call) {
    auto id = call.arg<std::string>("id");
    if (!id) return std::unexpected(id.error());
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    auto safe = sanitize_report_name(*id, kReportId);
    if (!safe) return std::unexpected(safe.error());
    auto text = read_text_file(report_file(*data_dir, *safe), kMaxReportBytes);
    if (!text) return std::unexpected("ler crash report: " + text.error());
    return Json(*text);
}

Answer append_crash_report(CommandCall& call) {
    auto filename = call.arg<std::string>("filename");
    if (!filename) return std::unexpected(filename.error());
    auto json = call.arg<std::string>("json");
    if (!json) return std::unexpected(json.error());
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    auto safe = sanitize_report_name(*filename, kReportFile);
    if (!safe) return std::unexpected(safe.error());
    if (const std::error_code ec = ondrel::fs::create_private_folders(*data_dir / "crashes"))
        return std::unexpected("criar pasta de crashes: " + ec.message());
    // Through a temporary file: a report being replaced is never left half written, and a link
    // planted under the report's name is replaced rather than followed.
    auto written = ondrel::fs::write_private_file_atomically(report_file(*data_dir, *safe), *json);
    if (!written) return std::unexpected("escrever crash report: " + written.error().message());
    return Output::null();
}

Answer append_error_log(CommandCall& call) {
    auto category = call.arg<std::string>("category");
    if (!category) return std::unexpected(category.error());
    auto message = call.arg<std::string>("message");
    if (!message) return std::unexpected(message.error());
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    const fs::path folder = *data_dir / "logs";
    if (const std::error_code ec = ondrel::fs::create_private_folders(folder))
        return std::unexpected("criar pasta de logs: " + ec.message());
    const int fd = ::open((folder / "errors.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected("abrir errors.log: " + std::system_category().message(errno));
    const std::string line = "[" + time::format_utc(time::system_clock().now(), "%Y-%m-%dT%H:%M:%SZ") + "] " +
                             *category + " | " + *message + "\n";
    std::string_view left = line;
    while (!left.empty()) {
        const ssize_t n = ::write(fd, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string cause = std::system_category().message(n < 0 ? errno : EIO);
            ::close(fd);
            return std::unexpected("escrever errors.log: " + cause);
        }
        left.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Output::null();
}

Answer read_recent_logs_cmd(CommandCall& call) {
    auto max_lines = call.optional_arg<std::uint64_t>("maxLines");
    if (!max_lines) return std::unexpected(max_lines.error());
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    auto lines = tasks::run_blocking_task(
        [logs = *data_dir / "logs", max = max_lines->value_or(kDefaultLogLines)]()
            -> std::expected<std::vector<std::string>, std::string> {
            auto read = atualizacao::ler_linhas_recentes_dos_logs(logs, max);
            if (!read) return std::unexpected("read_recent_logs: " + read.error().message());
            return std::move(*read);
        });
    if (!lines) return std::unexpected(lines.error());
    Json list = Json::array();
    list.reserve(lines->size());
    for (const std::string& line : *lines) list.push_back(Json(line));
    return list;
}

Answer read_recent_logs_count_cmd(CommandCall& call) {
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    auto count = atualizacao::contar_linhas_dos_logs(*data_dir / "logs");
    if (!count) return std::unexpected(count.error().message());
    return Json(*count);
}

Answer reset_cache_cmd(CommandCall& call) {
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    auto deleted = tasks::run_blocking_task([autosave = *data_dir / "autosave"]() -> std::expected<std::uint64_t, std::string> {
        auto removed = atualizacao::apagar_arquivos_da_pasta(autosave);
        if (!removed) return std::unexpected("reset_cache: " + removed.error().message());
        return *removed;
    });
    if (!deleted) return std::unexpected(deleted.error());
    return Json(*deleted);
}

}  // namespace

void register_log_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "list_crash_reports", list_crash_reports);
    slots.fill(CommandArea::App, "read_crash_report", read_crash_report);
    slots.fill(CommandArea::App, "append_crash_report", append_crash_report);
    slots.fill(CommandArea::App, "append_error_log", append_error_log);
    slots.fill(CommandArea::App, "read_recent_logs_cmd", read_recent_logs_cmd);
    slots.fill(CommandArea::App, "read_recent_logs_count_cmd", read_recent_logs_count_cmd);
    slots.fill(CommandArea::App, "reset_cache_cmd", reset_cache_cmd);
}

}  // namespace ondrel::app::commands
