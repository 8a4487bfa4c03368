#pragma once
// Starting with the user's session: an XDG autostart entry "<id>.desktop" in
// $XDG_CONFIG_HOME/autostart. The program is registered when that entry exists and does not say
// Hidden=true (the desktop's way of switching an entry off).
#include <expected>
#include <filesystem>
#include <string>

namespace ondrel::platform {

std::filesystem::path autostart_entry_path(const std::filesystem::path& config_home, std::string_view id);

std::expected<bool, std::string> autostart_enabled(const std::filesystem::path& config_home, std::string_view id);

// Writes the entry that starts `program` (enabled) or removes it (disabled; a missing entry is
// already off).
std::expected<void, std::string> set_autostart_enabled(const std::filesystem::path& config_home, std::string_view id,
                                                       std::string_view name, const std::filesystem::path& program,
                                                       bool enabled);

}  // namespace ondrel::platform
