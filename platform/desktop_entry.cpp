#include "platform/desktop_entry.hpp"

#include <cstdlib>

#include "core/fs/atomic_write.hpp"

namespace ondrel::platform {

namespace fs = std::filesystem;

bool has_control_character(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return true;
    }
    return false;
}

std::string quote_exec_argument(std::string_view argument) {
    // Characters the Exec rules reserve; an argument holding any of them (or nothing at all) is quoted.
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    const bool needs_quotes = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    std::string out;
    if (needs_quotes) out += '"';
    for (char c : argument) {
        if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    if (needs_quotes) out += '"';
    return out;
}

std::optional<std::string> exec_line(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (has_control_character(argument)) return std::nullopt;
        if (!line.empty()) line += ' ';
        line += quote_exec_argument(argument);
    }
    return line;
}

std::string escape_key_value(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::expected<std::string, std::string> desktop_entry_text(const std::vector<DesktopEntryGroup>& groups) {
    std::string text;
    for (const DesktopEntryGroup& group : groups) {
        if (!text.empty()) text += '\n';
        text += "[" + group.name + "]\n";
        for (const auto& [key, value] : group.keys) {
            if (has_control_character(value)) return std::unexpected("valor com caractere de controle em " + key);
            text += key + "=" + escape_key_value(value) + "\n";
        }
    }
    return text;
}

std::expected<void, std::string> write_desktop_entry(const fs::path& file, const std::vector<DesktopEntryGroup>& groups) {
    auto text = desktop_entry_text(groups);
    if (!text) return std::unexpected(text.error());
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (auto written = ondrel::fs::write_file_atomically(file, *text); !written) return std::unexpected(written.error().message());
    return {};
}

namespace {
fs::path xdg_folder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && *value && fs::path(value).is_absolute()) return value;
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "/") / fallback;
}
}  // namespace

fs::path xdg_data_home() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }
fs::path xdg_config_home() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

}  // namespace ondrel::platform
