#pragma once
// Listing one folder for the commands that work on the files of the data folder (autosave copies,
// crash reports, log files). Each entry comes with its own metadata, taken without following a
// link, so that sizes come from the listing and a link is never mistaken for what it points at.
// An entry whose metadata cannot be read (it vanished meanwhile) is left out, as is everything
// the listing itself cannot read; only a folder that cannot be opened is an error.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/result.hpp"

namespace ondrel::app {

struct DirEntry {
    std::string name;  // the file name's bytes, as the system gives them
    struct stat status;  // lstat of the entry

    bool is_regular() const { return S_ISREG(status.st_mode); }
    bool is_link() const { return S_ISLNK(status.st_mode); }
    std::uint64_t size() const { return static_cast<std::uint64_t>(status.st_size); }
};

// Whether the path's metadata can be read (links followed): the "does the folder exist" test.
bool metadata_readable(const std::filesystem::path& path);

// The entries of the folder in the order the system lists them ("." and ".." left out).
Result<std::vector<DirEntry>, std::error_code> list_dir(const std::filesystem::path& folder);

// The last operation's errno as an error code.
std::error_code last_os_error();

}  // namespace ondrel::app
