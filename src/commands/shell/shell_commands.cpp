#include "src/commands/shell/shell_commands.hpp"

#include "src/pasta_de_dados.hpp"

namespace ondrel::app::commands {

std::expected<std::filesystem::path, std::string> data_dir_of(const CommandCall& call) {
    if (const auto* data = call.host().state().try_get<AppDataDir>()) return data->path;
    return std::unexpected(std::string(kDataDirMissing));
}

void register_shell_commands(CommandSlots& slots) {
    register_settings_commands(slots);
    register_recent_commands(slots);
    register_autosave_commands(slots);
    register_log_commands(slots);
    register_system_info_commands(slots);
    register_file_check_commands(slots);
    register_rename_commands(slots);
    register_association_commands(slots);
    register_desktop_commands(slots);
}

}  // namespace ondrel::app::commands
