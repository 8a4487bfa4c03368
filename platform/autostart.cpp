#include "platform/autostart.hpp"

#include <fstream>

#include "core/text/utf8.hpp"
#include "platform/desktop_entry.hpp"

namespace ondrel::platform {

namespace fs = std::filesystem;

fs::path autostart_entry_path(const fs::path& config_home, std::string_view id) {
    return config_home / "autostart" / (std::string(id) + ".desktop");
}

std::expected<bool, std::string> autostart_enabled(const fs::path& config_home, std::string_view id) {
    const fs::path entry = autostart_entry_path(config_home, id);
    std::error_code ec;
    if (!fs::is_regular_file(entry, ec)) return false;
    std::ifstream in(entry);
    if (!in) return std::unexpected("não foi possível ler " + entry.string());
    std::string line;
    bool in_main_group = false;
    while (std::getline(in, line)) {
        const std::string_view trimmed = text::trim(line);
        if (trimmed.starts_with("[")) {
            in_main_group = trimmed == "[Desktop Entry]";
            continue;
        }
        if (!in_main_group || !trimmed.starts_with("Hidden")) continue;
        const std::size_t eq = trimmed.find('=');
        if (eq == std::string_view::npos || text::trim(trimmed.substr(0, eq)) != "Hidden") continue;
        if (text::trim(trimmed.substr(eq + 1)) == "true") return false;
    }
    return true;
}

std::expected<void, std::string> set_autostart_enabled(const fs::path& config_home, std::string_view id,
                                                       std::string_view name, const fs::path& program, bool enabled) {
    const fs::path entry = autostart_entry_path(config_home, id);
    if (!enabled) {
        std::error_code ec;
        fs::remove(entry, ec);
        if (ec) return std::unexpected("não foi possível remover " + entry.string() + ": " + ec.message());
        return {};
    }
    auto exec = exec_line({program.string()});
    if (!exec) return std::unexpected("caminho do programa com caractere de controle");
    return write_desktop_entry(entry, {{"Desktop Entry",
                                        {{"Type", "Application"},
                                         {"Name", std::string(name)},
                                         {"Exec", *exec},
                                         {"Terminal", "false"}}}});
}

}  // namespace ondrel::platform
