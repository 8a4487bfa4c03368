#pragma once
// How the storage layer turns file paths into the texts it stores and compares.
#include <filesystem>
#include <optional>
#include <string>

namespace ondrel::storage {

// The path as UTF-8 text; a byte sequence that is not valid UTF-8 becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The text after the last "." of the path's file name, in ASCII lower case. None when the path
// has no file name (or it is ".."), when the name has no dot, when its only dot is its first
// character, when it ends with a dot, or when the extension is not valid UTF-8.
std::optional<std::string> lower_extension(const std::filesystem::path& path);

}  // namespace ondrel::storage
