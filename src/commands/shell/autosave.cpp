// Autosave commands: the front end sends the bytes of an open document's package to be kept as a
// recovery copy, lists the copies to offer them after a crash, and deletes the ones it is done
// with. The copies and their names are src/autosave.hpp's.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/fs/file_robustness.hpp"
#include "core/log/log.hpp"
#include "core/tasks/blocking_task.hpp"
#include "core/text/utf8.hpp"
#include "platform/base64.hpp"
#include "src/autosave.hpp"
#include "src/commands/shell/shell_commands.hpp"

namespace ondrel::app::commands {

namespace fs = std::filesystem;
using serde::Json;

namespace {

constexpr std::string_view kModuleHeader = "x-ondrel-autosave-module";
constexpr std::string_view kPathHeader = "x-ondrel-autosave-path-b64";

fs::path autosave_folder(const fs::path& data_dir) { return data_dir / "autosave"; }

// A header value made of tab and visible ASCII (space to "~") only.
std::expected<std::string, std::string> ascii_header(std::string_view name, std::string_view value) {
    const bool ascii = std::all_of(value.begin(), value.end(), [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); });
    if (!ascii) return std::unexpected("autosave: header '" + std::string(name) + "' nao e ASCII: failed to convert header to a str");
    return std::string(value);
}

struct AutosaveRequest {
    std::string module;
    std::optional<std::string> document_path;
};

std::expected<AutosaveRequest, std::string> read_autosave_headers(const CommandCall& call) {
    const platform::InvokeMessage& message = call.message();
    auto module_value = message.header(kModuleHeader);
    if (!module_value) return std::unexpected("autosave: header '" + std::string(kModuleHeader) + "' ausente");
    auto module = ascii_header(kModuleHeader, *module_value);
    if (!module) return std::unexpected(module.error());
    AutosaveRequest request{std::move(*module), std::nullopt};

    auto path_value = message.header(kPathHeader);
    if (!path_value) return request;
    auto encoded = ascii_header(kPathHeader, *path_value);
    if (!encoded) return std::unexpected(encoded.error());
    auto decoded = platform::base64_decode(*encoded);
    if (!decoded) {
        return std::unexpected(std::string("autosave: path original nao e base64 valido: ") +
                               "esperado base64 padrão com preenchimento \"=\" canônico");
    }
    std::string path(decoded->begin(), decoded->end());
    if (!text::is_valid_utf8(path)) return std::unexpected("autosave: path original nao e UTF-8 valido: sequência UTF-8 inválida");
    request.document_path = std::move(path);
    return request;
}

// The raw body, or the JSON array of byte values that arrives when the raw transport is missing.
std::expected<std::vector<unsigned char>, std::string> read_autosave_body(const CommandCall& call) {
    const platform::InvokeMessage& message = call.message();
    std::vector<unsigned char> bytes;
    if (message.raw_body) {
        bytes = *message.raw_body;
    } else if (message.args.is_array()) {
        bytes.reserve(message.args.size());
        for (const Json& item : message.args.items()) {
            auto value = item.get_u64();
            if (!item.is_integer() || !value || *value > 255) {
                return std::unexpected("autosave: valor " + serde::to_json_text(item) + " no corpo JSON nao e um byte (0..=255)");
            }
            bytes.push_back(static_cast<unsigned char>(*value));
        }
        if (!bytes.empty()) {
            log::warn("ondrel_lib::commands::shell",
                      "autosave recebido por fallback JSON (postMessage) - IPC por custom protocol indisponivel",
                      {{"bytes", bytes.size()}});
        }
    } else {
        return std::unexpected("autosave: esperado corpo cru (bytes) no IPC, recebido payload JSON");
    }
    // An empty copy would push a valid one out of the three kept.
    if (bytes.empty()) return std::unexpected("autosave: corpo vazio (0 byte) — recusado para nao expulsar backups validos");
    return bytes;
}

Answer autosave_document_cmd(CommandCall& call) {
    auto request = read_autosave_headers(call);
    if (!request) return std::unexpected(request.error());
    auto bytes = read_autosave_body(call);
    if (!bytes) return std::unexpected(bytes.error());
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    auto written = tasks::run_blocking_task(
        [folder = autosave_folder(*data_dir), request = std::move(*request), bytes = std::move(*bytes),
         window = std::string(call.window_label())]() -> std::expected<fs::path, std::string> {
            const std::optional<std::string_view> path =
                request.document_path ? std::optional<std::string_view>(*request.document_path) : std::nullopt;
            return autosave::save_autosave(folder, request.module, path, window, autosave::now_ms(), bytes, std::nullopt);
        });
    if (!written) return std::unexpected(written.error());
    return Json(ondrel::fs::display_path(*written));
}

Json autosave_entry(const autosave::AutosaveEntry& e) {
    Json entry = Json::object_as_written();
    entry.push_member("path", e.path);
    entry.push_member("original_basename", e.original_basename);
    entry.push_member("timestamp_ms", e.timestamp_ms);
    entry.push_member("module", e.module);
    entry.push_member("extension", e.extension);
    entry.push_member("size_bytes", e.size_bytes);
    return entry;
}

Answer list_autosaves_cmd(CommandCall& call) {
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    auto entries = autosave::list_autosave_files(autosave_folder(*data_dir));
    if (!entries) return std::unexpected("list_autosaves: " + entries.error().message());
    Json list = Json::array();
    for (const autosave::AutosaveEntry& e : *entries) list.push_back(autosave_entry(e));
    return list;
}

// Only an entry directly inside the autosave folder may go, whatever ".." or "." the path holds.
bool directly_inside(const fs::path& folder, const fs::path& path) {
    std::error_code ec1, ec2;
    const fs::path target = fs::absolute(path, ec1).lexically_normal();
    const fs::path home = fs::absolute(folder, ec2).lexically_normal();
    const fs::path name = target.filename();
    return !ec1 && !ec2 && !name.empty() && name != "." && name != ".." && target.parent_path() == home;
}

Answer delete_autosave_cmd(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    if (!path) return std::unexpected(path.error());
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    if (path->find('\0') != std::string::npos || !directly_inside(autosave_folder(*data_dir), *path)) {
        return std::unexpected("delete_autosave: caminho fora da pasta de autosave: " + *path);
    }
    // unlink, not remove: a folder is not a copy, and a link goes without what it points at.
    if (::unlink(fs::path(*path).c_str()) != 0) {
        return std::unexpected("delete_autosave: " + std::system_category().message(errno));
    }
    return Output::null();
}

}  // namespace

void register_autosave_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "autosave_document_cmd", autosave_document_cmd);
    slots.fill(CommandArea::App, "list_autosaves_cmd", list_autosaves_cmd);
    slots.fill(CommandArea::App, "delete_autosave_cmd", delete_autosave_cmd);
}

}  // namespace ondrel::app::commands
