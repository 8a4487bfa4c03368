#pragma once
// The command table: the 312 names the front end may call, each with the area whose handler
// answers it and its kind. Lookup is exact over the whole name (case, blanks and prefixes count):
// the name's length picks the rows of that length and only those are compared.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrel::app::commands {

enum class CommandKind : uint8_t {
    Sync,   // runs to completion on the event-loop thread, inside the dispatcher's call
    Async,  // runs as a task of the task pool; may overlap other commands
};

// The area that owns a command's handler (and fills its slot).
enum class CommandArea : uint8_t {
    Dispatch,        // answered inside the dispatcher itself
    App,             // application commands: settings, recent files, windows, logs, files
    SheetsServices,  // spreadsheet workbook services and analysis
    SheetsData,      // spreadsheet open, save and data
    Docs,            // word processor
    Slides,          // presentations
    Mail,            // mail, calendar and contact servers
    Organiser,       // contacts, tasks, drafts, templates, scheduled mail
    Plugins,         // plug-ins, macros, scripts, extensions, Python runtime
    Versions,        // version history
    Account,         // account and support
    Updater,         // updates
};

struct CommandRow {
    std::string_view name;
    CommandKind kind;
    CommandArea area;
};

inline constexpr std::size_t kCommandCount = 312;
inline constexpr std::size_t kShortestCommand = 7;
inline constexpr std::size_t kLongestCommand = 32;

// Sorted by (length, name).
extern const std::array<CommandRow, kCommandCount> kCommandRows;

// The row index of the command named exactly `name`, or none.
std::optional<std::size_t> find_command(std::string_view name);

}  // namespace ondrel::app::commands
