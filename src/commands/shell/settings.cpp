// Settings commands: read and write the key-value rows of app_settings for the front end. They
// neither validate keys or values nor tell anyone of a change; readers see it at their next read.
#include "src/commands/shell/shell_commands.hpp"
#include "storage/settings.hpp"

namespace ondrel::app::commands {

using serde::Json;

namespace {

Answer get_all_settings(CommandCall& call) {
    auto settings = with_database(call, [](auto& db) { return storage::list_app_settings(db); });
    if (!settings) return std::unexpected(settings.error());
    Json object = Json::object();
    for (const auto& [key, value] : *settings) object.set(key, value);
    return object;
}

Answer get_setting(CommandCall& call) {
    auto key = call.arg<std::string>("key");
    if (!key) return std::unexpected(key.error());
    auto value = with_database(call, [&](auto& db) { return storage::get_app_setting(db, *key); });
    if (!value) return std::unexpected(value.error());
    return *value ? Json(**value) : Json();
}

Answer set_setting(CommandCall& call) {
    auto key = call.arg<std::string>("key");
    if (!key) return std::unexpected(key.error());
    auto value = call.arg<std::string>("value");
    if (!value) return std::unexpected(value.error());
    auto done = with_database(call, [&](auto& db) { return storage::set_app_setting(db, *key, *value); });
    if (!done) return std::unexpected(done.error());
    return Output::null();
}

Answer delete_setting_cmd(CommandCall& call) {
    auto key = call.arg<std::string>("key");
    if (!key) return std::unexpected(key.error());
    auto done = with_database(call, [&](auto& db) { return storage::delete_app_setting(db, *key); });
    if (!done) return std::unexpected(done.error());
    return Output::null();
}

}  // namespace

void register_settings_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "get_all_settings", get_all_settings);
    slots.fill(CommandArea::App, "get_setting", get_setting);
    slots.fill(CommandArea::App, "set_setting", set_setting);
    slots.fill(CommandArea::App, "delete_setting_cmd", delete_setting_cmd);
}

}  // namespace ondrel::app::commands
