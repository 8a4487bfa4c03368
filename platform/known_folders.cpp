#include "platform/known_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace ondrel::platform {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    fs::path p(value);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

Result<fs::path, TextError> xdg_base(const char* variable, const char* fallback_below_home) {
    if (auto p = absolute_env(variable)) return *p;
    auto home = home_folder();
    if (!home) return home;
    return *home / fallback_below_home;
}

}  // namespace

Result<fs::path, TextError> home_folder() {
    if (auto p = absolute_env("HOME")) return *p;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
        return fs::path(pw->pw_dir);
    }
    return fail("pasta pessoal do usuário desconhecida (HOME ausente)");
}

Result<fs::path, TextError> data_home() { return xdg_base("XDG_DATA_HOME", ".local/share"); }
Result<fs::path, TextError> state_home() { return xdg_base("XDG_STATE_HOME", ".local/state"); }
Result<fs::path, TextError> config_home() { return xdg_base("XDG_CONFIG_HOME", ".config"); }

std::optional<fs::path> user_folder(std::string_view key) {
    auto home = home_folder();
    if (!home) return std::nullopt;
    std::string fallback = key == "DOCUMENTS" ? "Documents" : key == "DOWNLOAD" ? "Downloads"
                         : key == "PICTURES"  ? "Pictures"  : "";
    if (auto config = config_home()) {
        // Lines look like: XDG_DOCUMENTS_DIR="$HOME/Documentos"
        std::ifstream in(*config / "user-dirs.dirs");
        const std::string prefix = "XDG_" + std::string(key) + "_DIR=\"";
        for (std::string line; std::getline(in, line);) {
            if (!line.starts_with(prefix) || !line.ends_with('"')) continue;
            std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
            if (value.starts_with("$HOME/")) return *home / value.substr(6);
            if (value.starts_with('/')) return fs::path(value);
        }
    }
    if (fallback.empty()) return std::nullopt;
    return *home / fallback;
}

}  // namespace ondrel::platform
