// Starting with the session and the launcher's new-document task, as the front end switches them.
// The start-up entry lives in the user's autostart folder, so the answer is what the desktop will
// do, also when the user changed it outside the suite.
#include "platform/autostart.hpp"
#include "platform/desktop_entry.hpp"
#include "platform/process.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/jump_list.hpp"

namespace ondrel::app::commands {

using serde::Json;

namespace {

constexpr std::string_view kAutostartId = "ondrel";

Answer autostart_get_enabled(CommandCall&) {
    auto enabled = platform::autostart_enabled(platform::xdg_config_home(), kAutostartId);
    if (!enabled) return std::unexpected(enabled.error());
    return Json(*enabled);
}

Answer autostart_set_enabled(CommandCall& call) {
    auto enabled = call.arg<bool>("enabled");
    if (!enabled) return std::unexpected(enabled.error());
    auto program = platform::executable_path();
    if (!program) return std::unexpected(std::string("caminho do programa desconhecido"));
    auto set = platform::set_autostart_enabled(platform::xdg_config_home(), kAutostartId, "Ondrel", *program, *enabled);
    if (!set) return std::unexpected(set.error());
    return Output::null();
}

// Success means the task was queued for the jump-list thread, not that the desktop took it.
Answer jump_list_set_new_task(CommandCall& call) {
    auto module = call.arg<std::string>("module");
    if (!module) return std::unexpected(module.error());
    auto title = call.arg<std::string>("title");
    if (!title) return std::unexpected(title.error());
    if (auto queued = jump_list_new_task(*module, *title); !queued) return std::unexpected(queued.error());
    return Output::null();
}

}  // namespace

void register_desktop_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "autostart_get_enabled", autostart_get_enabled);
    slots.fill(CommandArea::App, "autostart_set_enabled", autostart_set_enabled);
    slots.fill(CommandArea::App, "jump_list_set_new_task", jump_list_set_new_task);
}

}  // namespace ondrel::app::commands
