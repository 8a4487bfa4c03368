#pragma once
// The current user's folders, the Linux counterparts of the Windows known folders: home, the XDG
// base folders and the XDG user folders (documents, downloads, pictures). XDG variables that hold
// a relative path are ignored, as the XDG rules say.
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/result.hpp"

namespace ondrel::platform {

// $HOME, or the password database's home folder when HOME is unset or relative.
Result<std::filesystem::path, TextError> home_folder();
// $XDG_DATA_HOME, else ~/.local/share (the roaming application-data folder's counterpart).
Result<std::filesystem::path, TextError> data_home();
// $XDG_STATE_HOME, else ~/.local/state (the local, non-roaming application-data folder's
// counterpart: kept between runs, not worth carrying to another machine).
Result<std::filesystem::path, TextError> state_home();
// $XDG_CONFIG_HOME, else ~/.config.
Result<std::filesystem::path, TextError> config_home();

// An XDG user folder by its key ("DOCUMENTS", "DOWNLOAD", "PICTURES") from user-dirs.dirs, with the
// usual defaults (~/Documents, ~/Downloads, ~/Pictures) when the file does not name it.
std::optional<std::filesystem::path> user_folder(std::string_view key);

}  // namespace ondrel::platform
