// Handlers of the application commands: settings, recent files, windows, logs and crash reports,
// file checks, save-as, autosave, the launch surface and the documents from the command line.
// Each handler is filled here with slots.fill(CommandArea::App, "<name>", body); see
// dispatcher.hpp.
#include "core/log/log.hpp"
#include "platform/process.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/fonts/font_commands.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/file_open.hpp"
#include "src/launch_surface.hpp"

namespace ondrel::app::commands {

using serde::Json;

namespace {

Answer take_pending_open_files(CommandCall& call) {
    auto pending = call.state<PendingOpenFiles>("pendingOpenFiles");
    if (!pending) return std::unexpected(pending.error());
    std::vector<PendingOpenFile> files = (*pending)->take();
    if (!files.empty()) {
        log::info("ondrel_lib::file_open", "open-file pendente entregue ao webview", {{"count", files.size()}});
    }
    Json list = Json::array();
    for (const PendingOpenFile& f : files) {
        Json entry = Json::object_as_written();
        entry.push_member("path", f.path);
        entry.push_member("module", f.module);
        list.push_back(std::move(entry));
    }
    return list;
}

Answer get_launch_surface(CommandCall&) {
    return Json(launch_surface_name(current_launch_surface(platform::process_arguments())));
}

}  // namespace

void register_app_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "take_pending_open_files", take_pending_open_files);
    slots.fill(CommandArea::App, "get_launch_surface", get_launch_surface);
    register_shell_commands(slots);
    register_font_commands(slots);
}

}  // namespace ondrel::app::commands
