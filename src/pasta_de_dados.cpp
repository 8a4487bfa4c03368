#include "src/pasta_de_dados.hpp"

#include "core/fs/private_folder.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "ondrel_build_settings.hpp"
#include "platform/known_folders.hpp"
#include "platform/process.hpp"

namespace ondrel::app {
namespace fs = std::filesystem;

namespace {
constexpr const char* kPortableMarker = "portatil.txt";
constexpr const char* kPortableDataFolder = "data";
constexpr const char* kWebviewFolder = "webview";
}  // namespace

bool has_portable_flag(const ArgList& args) {
    return std::any_of(args.begin() + std::min<size_t>(1, args.size()), args.end(),
                       [](const std::string& a) { return a == "-p" || a == "--portable"; });
}

ArgList append_portable_flag(ArgList args, bool marker_present) {
    if (!marker_present || has_portable_flag(args)) return args;
    args.push_back("--portable");
    return args;
}

bool portable_marker_present(const std::optional<fs::path>& executable) {
    if (!executable || !executable->has_parent_path()) return false;
    std::error_code ec;
    return fs::is_regular_file(fs::status(executable->parent_path() / kPortableMarker, ec));
}

ArgList effective_args(const ArgList& process_args) {
    return append_portable_flag(process_args, portable_marker_present(platform::executable_path()));
}

bool is_portable_mode(const ArgList& process_args) { return has_portable_flag(effective_args(process_args)); }

DataDirs resolve_data_dirs(const ArgList& args, const fs::path& default_data_dir,
                           const std::optional<fs::path>& local_root, const std::optional<fs::path>& executable_dir) {
    if (has_portable_flag(args) && executable_dir) {
        fs::path data = *executable_dir / kPortableDataFolder;
        return {data, data / kWebviewFolder};
    }
    std::optional<fs::path> webview;
    if (local_root) webview = *local_root / build::kDataFolderName / kWebviewFolder;
    return {default_data_dir, webview};
}

Result<void, TextError> create_private_folder(const fs::path& folder) {
    if (auto error = ondrel::fs::create_private_folders(folder)) {
        return fail("não foi possível criar a pasta " + folder.string() + ": " + error.message());
    }
    return {};
}

Result<DataDirs, TextError> select_data_folders(const ArgList& effective) {
    auto data_home = platform::data_home();
    if (!data_home) return std::unexpected(data_home.error());
    const fs::path default_data_dir = *data_home / build::kDataFolderName;

    // Without a local root the webview keeps its default profile folder. The folder events of this
    // step happen before logging exists and would be dropped, so none are emitted.
    std::optional<fs::path> local_root;
    if (auto state = platform::state_home()) local_root = *state;

    std::optional<fs::path> executable_dir;
    if (auto exe = platform::executable_path(); exe && exe->has_parent_path()) executable_dir = exe->parent_path();

    DataDirs dirs = resolve_data_dirs(effective, default_data_dir, local_root, executable_dir);
    if (dirs.webview_dir && !create_private_folder(*dirs.webview_dir)) dirs.webview_dir.reset();
    return dirs;
}

}  // namespace ondrel::app
