// Handlers of the application commands: settings, recent files, windows, logs and crash reports,
// file checks, save-as, autosave, the launch surface and the documents from the command line.
// Each handler is filled here with slots.fill(CommandArea::App, "<name>", body); see
// dispatcher.hpp.
#include "core/log/log.hpp"
#include "platform/process.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/fonts/font_commands.hpp"
#include "src/commands/pdf_engine/pdf_export_commands.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/file_open.hpp"
#include "src/app_windows.hpp"
#include "src/launch_bookkeeping.hpp"
#include "src/launch_surface.hpp"
#include "src/state.hpp"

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

Answer window_set_title(CommandCall& call) {
    auto label = call.optional_arg<std::string>("label");
    if (!label) return std::unexpected(label.error());
    auto title = call.arg<std::string>("title");
    if (!title) return std::unexpected(title.error());
    if (auto set = set_window_title(call.host(), label->value_or("main"), *title); !set) return std::unexpected(set.error());
    return Output::null();
}

Answer window_focus(CommandCall& call) {
    auto label = call.arg<std::string>("label");
    if (!label) return std::unexpected(label.error());
    if (auto focused = focus_window(call.host(), *label); !focused) return std::unexpected(focused.error());
    return Output::null();
}

Answer window_list_open(CommandCall& call) { return open_windows_json(list_open_windows(call.host())); }

Answer open_new_window_cmd(CommandCall& call) {
    auto label = open_new_window(call.host());
    if (!label) return std::unexpected(label.error());
    return Json(*label);
}

// The front end's way to end the whole application: the run is marked clean before the exit is
// asked for, so it never counts as a failed launch.
Answer request_quit_app(CommandCall& call) {
    record_clean_exit(call.host().state());
    call.host().exit(0);
    return Output::null();
}

Answer set_keep_in_tray(CommandCall& call) {
    auto enabled = call.arg<bool>("enabled");
    if (!enabled) return std::unexpected(enabled.error());
    auto keep = call.state<KeepInTray>("keepInTray");
    if (!keep) return std::unexpected(keep.error());
    (*keep)->value.store(*enabled);
    return Output::null();
}

}  // namespace

void register_app_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "take_pending_open_files", take_pending_open_files);
    slots.fill(CommandArea::App, "get_launch_surface", get_launch_surface);
    slots.fill(CommandArea::App, "window_set_title", window_set_title);
    slots.fill(CommandArea::App, "window_focus", window_focus);
    slots.fill(CommandArea::App, "window_list_open", window_list_open);
    slots.fill(CommandArea::App, "open_new_window", open_new_window_cmd);
    slots.fill(CommandArea::App, "request_quit_app", request_quit_app);
    slots.fill(CommandArea::App, "set_keep_in_tray", set_keep_in_tray);
    register_shell_commands(slots);
    pdf_engine_area::register_pdf_export_commands(slots);
    register_font_commands(slots);
}

}  // namespace ondrel::app::commands
