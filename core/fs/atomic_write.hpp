#pragma once
// The one routine through which every editor puts a finished file on disk. The content goes to a
// temporary file beside the target ("<name>.ondrel-tmp.<pid>.<nanoseconds>.<counter>", same
// folder and so same volume; a long <name> is shortened in the temporary's name only, so that it
// fits the file system's 255-byte limit whatever the target's length), is flushed to the device, and replaces the target by a rename; the
// folder is flushed after the rename so that the new name survives a power cut. The user's file
// is therefore either the old one or the new one, never a mix: when the rename keeps failing
// (five attempts, 600 ms of pauses in all) the temporary file is removed and the error returned,
// and the target is left as it was; it is never truncated and rewritten in place. A target that
// exists keeps its permission bits.
#include "core/fs/file_robustness.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ondrel::fs {

Result<void, FileRobustnessError> write_file_atomically(const std::filesystem::path& target,
                                                        std::string_view content);

// The same for the application's own files (the data folder): a new file is readable by its
// owner only, whatever the umask says.
Result<void, FileRobustnessError> write_private_file_atomically(const std::filesystem::path& target,
                                                                std::string_view content);

// Removes the temporary files a killed writer left in the folder (names of the shape above, not
// touched for `older_than`; a write in progress in another process keeps its file fresh). Returns
// how many were removed; links and folders are never touched.
std::size_t remove_stale_temporaries(const std::filesystem::path& folder, std::chrono::seconds older_than);

namespace detail {

// The operations a test needs to replace to reach the retry paths.
struct AtomicWriteOps {
    std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)> rename;  // errno or 0
    std::function<void(std::chrono::milliseconds)> sleep;
};

AtomicWriteOps system_ops();

Result<void, FileRobustnessError> write_file_atomically(const std::filesystem::path& target,
                                                        std::string_view content,
                                                        const AtomicWriteOps& ops,
                                                        unsigned new_file_mode = 0666);

// The folder and the temporary file's name prefix ("<base>.ondrel-tmp.") for a target.
struct TempPlace {
    std::filesystem::path dir;
    std::string base;
};
TempPlace temp_place(const std::filesystem::path& target);

// The longest start of `stem` that fits `max_bytes` without splitting a UTF-8 character.
std::string fit_name_stem(std::string_view stem, std::size_t max_bytes);

}  // namespace detail
}  // namespace ondrel::fs
