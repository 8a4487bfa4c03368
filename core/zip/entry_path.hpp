#pragma once
// Entry names come from outside: before a caller turns one into a file-system path (extracting
// a plug-in, an extension, a glossary package) it must pass here. A name is refused when it is
// empty or absolute ("/x", "//server/x", "C:x"), has a ".." segment, or holds a NUL or a
// backslash (a separator on Windows, where "a\..\..\b" would climb out).
#include <filesystem>
#include <optional>
#include <string_view>

namespace ondrel::zip {

bool is_safe_entry_name(std::string_view name);

// `root` / name, or none when the name is not safe. Directory entries ("a/b/") keep their slash.
std::optional<std::filesystem::path> entry_path_under(const std::filesystem::path& root,
                                                      std::string_view name);

}  // namespace ondrel::zip
