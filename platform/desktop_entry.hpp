#pragma once
// Desktop entry files (the freedesktop launchers, autostart entries and the document classes of
// the file associations): the key file's escaping, the quoting of Exec arguments, and an atomic
// writer. A value holding a control character is never written: a newline in a file name would
// add keys of its own, such as a second Exec.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ondrel::platform {

// One argument of an Exec line: left bare when it holds only safe characters, else in double
// quotes with `"`, backtick, `$` and `\` escaped; `%` is doubled either way. Then the key file's
// own escaping applies to the whole line (see desktop_entry_text).
std::string quote_exec_argument(std::string_view argument);

// The Exec value of a command line; none when an argument holds a control character.
std::optional<std::string> exec_line(const std::vector<std::string>& arguments);

// A value as the key file stores it: backslash, newline, tab and carriage return escaped.
std::string escape_key_value(std::string_view value);

bool has_control_character(std::string_view text);

struct DesktopEntryGroup {
    std::string name;  // "Desktop Entry", "Desktop Action new-docs"
    std::vector<std::pair<std::string, std::string>> keys;  // values unescaped
};

// The file's text; a value with a control character refuses the whole file.
std::expected<std::string, std::string> desktop_entry_text(const std::vector<DesktopEntryGroup>& groups);

std::expected<void, std::string> write_desktop_entry(const std::filesystem::path& file,
                                                     const std::vector<DesktopEntryGroup>& groups);

// The folders of the XDG base directories: $XDG_DATA_HOME (or ~/.local/share) and
// $XDG_CONFIG_HOME (or ~/.config); a relative value is ignored as the rules say.
std::filesystem::path xdg_data_home();
std::filesystem::path xdg_config_home();

}  // namespace ondrel::platform
