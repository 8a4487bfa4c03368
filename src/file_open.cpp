#include "src/file_open.hpp"

#include <filesystem>
#include <system_error>

namespace ondrel::app {
namespace fs = std::filesystem;

std::size_t PendingOpenFiles::count() const {
    std::lock_guard lock(mutex_);
    return files_.size();
}

std::vector<PendingOpenFile> PendingOpenFiles::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(files_, {});
}

std::optional<PendingOpenFile> pending_file_from_arg(const std::string& arg) {
    if (arg.starts_with('-')) return std::nullopt;
    std::error_code ec;
    fs::file_status status = fs::status(arg, ec);
    if (ec || !fs::exists(status) || fs::is_directory(status)) return std::nullopt;
    return PendingOpenFile{arg, std::string(document_module_name(module_for_path(arg)))};
}

std::vector<PendingOpenFile> collect_pending_open_files(const ArgList& process_args) {
    std::vector<PendingOpenFile> files;
    for (size_t i = 1; i < process_args.size(); ++i) {
        if (auto file = pending_file_from_arg(process_args[i])) files.push_back(std::move(*file));
    }
    return files;
}

}  // namespace ondrel::app
