#pragma once
// Folders of the application's own data: what is created here is private to the user (0700);
// folders that already exist are left as they are, except the data folder itself, which start-up
// tightens so that an older install's 0755 folder stops showing its files to other users.
#include <filesystem>
#include <system_error>

namespace ondrel::fs {

// Creates the folder and any missing parents with mode 0700; an existing folder is fine.
std::error_code create_private_folders(const std::filesystem::path& folder);

// Takes the group's and others' permissions off a folder of this user; a link is never followed.
std::error_code make_folder_private(const std::filesystem::path& folder);

}  // namespace ondrel::fs
