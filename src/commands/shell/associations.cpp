// File associations from the front end: the list of supported extensions with their state in the
// current user's hive, and making the suite the default program of one extension or undoing it.
#include "platform/process.hpp"
#include "platform/desktop_associations.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "src/file_associations.hpp"

namespace ondrel::app::commands {

namespace fs = std::filesystem;
using serde::Json;

namespace {

std::expected<platform::DesktopAssociationRegistry, std::string> user_registry(const CommandCall& call) {
    auto data_dir = data_dir_of(call);
    if (!data_dir) return std::unexpected(data_dir.error());
    return platform::DesktopAssociationRegistry(*data_dir / "registro-do-usuario.json",
                                                platform::current_desktop_association_folders(), association_classes());
}

Answer file_associations_list(CommandCall& call) {
    auto registry = user_registry(call);
    if (!registry) return std::unexpected(registry.error());
    return list_file_associations(true, *registry);
}

Answer file_associations_set(CommandCall& call) {
    auto ext = call.arg<std::string>("ext");
    if (!ext) return std::unexpected(ext.error());
    auto prog_id = call.arg<std::string>("progId");
    if (!prog_id) return std::unexpected(prog_id.error());
    auto enabled = call.arg<bool>("enabled");
    if (!enabled) return std::unexpected(enabled.error());
    auto language = call.optional_arg<std::string>("idioma");
    if (!language) return std::unexpected(language.error());
    auto registry = user_registry(call);
    if (!registry) return std::unexpected(registry.error());

    std::expected<fs::path, std::string> running = std::unexpected(std::string("desconhecido"));
    if (auto exe = platform::executable_path()) running = *exe;
    auto entry = set_file_associations(*registry, running, *ext, *prog_id,
                                       *language ? std::optional<std::string_view>(**language) : std::nullopt, *enabled);
    registry->tell_shell();  // also after a failure: the writes before it stay
    if (!entry) return std::unexpected(entry.error());
    return file_association_json(*entry);
}

}  // namespace

void register_association_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "file_associations_list", file_associations_list);
    slots.fill(CommandArea::App, "file_associations_set", file_associations_set);
}

}  // namespace ondrel::app::commands
