#pragma once
// Renaming a document file inside its own folder. Names follow the Windows file-name rules even
// here, because documents travel to other systems; the document keeps its extension whatever the
// user types, and a file that appears under the new name is never replaced.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ondrel::app {

// The path the document would get: checks the name and builds the new path in the same folder.
// Touches no file. The messages are the ones the front end shows.
std::expected<std::filesystem::path, std::string> document_rename_target(std::string_view current_path,
                                                                         std::string_view new_name);

// True when the two paths name the same file by their components, letter case included; `/` and
// `\` count as the same separator.
bool same_path_text(std::string_view a, std::string_view b);

// Moves `current` to `target` without ever replacing another file. A rename blocked for a moment
// (access refused, would block) is tried three times in all, 60 ms and then 120 ms apart. A
// target that is the same file as `current` (a change of letter case on a case-insensitive
// volume) is allowed.
std::expected<void, std::string> move_document_file(const std::filesystem::path& current,
                                                    const std::filesystem::path& target);

}  // namespace ondrel::app
