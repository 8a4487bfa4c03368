#pragma once
// Where the application keeps its local state. Installed mode: the data folder is the per-user
// data folder ($XDG_DATA_HOME) joined with the suite's data-folder name, and the webview's own
// profile lives in the per-user state folder ($XDG_STATE_HOME) under the same name. Portable mode
// (flag "-p" or "--portable", or a regular file "portatil.txt" beside the executable): everything
// lives in "data" beside the executable. The marker is turned into the flag by effective_args, so
// every later decision looks only at the argument list.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace ondrel::app {

using ArgList = std::vector<std::string>;  // first element: the program path as received

// True when an element after the first is exactly "-p" or "--portable".
bool has_portable_flag(const ArgList& args);

// The list unchanged when the marker is absent or a flag is already there; else with "--portable"
// appended.
ArgList append_portable_flag(ArgList args, bool marker_present);

// Whether "portatil.txt" beside the executable is a regular file (links followed). An unknown
// executable path, or one without a parent folder, means no marker.
bool portable_marker_present(const std::optional<std::filesystem::path>& executable);

// The process arguments with the marker applied (looked up afresh at each call).
ArgList effective_args(const ArgList& process_args);
bool is_portable_mode(const ArgList& process_args);

struct DataDirs {
    std::filesystem::path data_dir;
    std::optional<std::filesystem::path> webview_dir;
    bool operator==(const DataDirs&) const = default;
};

// Pure: no file-system access. A portable request without a known executable folder falls back to
// the installed-mode folders.
DataDirs resolve_data_dirs(const ArgList& args, const std::filesystem::path& default_data_dir,
                           const std::optional<std::filesystem::path>& local_root,
                           const std::optional<std::filesystem::path>& executable_dir);

// Managed state: the data folder as start-up resolved it.
struct AppDataDir {
    std::filesystem::path path;
};
// Managed state: the arguments the process was started with, for decisions taken afresh on each
// call (portable mode follows the marker file as it is now).
struct ProcessArgs {
    ArgList args;
};
// Managed state: the optional webview profile folder that every window shares.
struct WebviewDataDir {
    std::optional<std::filesystem::path> path;
};

// Folder selection at start-up: default data folder, local root, executable folder, then
// resolve_data_dirs; the webview folder is created (mode 0700), or dropped when that fails. Fails
// only when the per-user data folder cannot be known.
Result<DataDirs, TextError> select_data_folders(const ArgList& effective);

// Creates a folder and its missing parents with mode 0700 (private to the user); an existing
// folder is left as it is.
Result<void, TextError> create_private_folder(const std::filesystem::path& folder);

}  // namespace ondrel::app
