#pragma once
// Facts about the running process that any module may ask for at any time.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::platform {

// The running executable's path (/proc/self/exe), or none.
std::optional<std::filesystem::path> executable_path();

// The process arguments as the process received them, the program path first
// (/proc/self/cmdline); bytes are kept as they are.
std::vector<std::string> process_arguments();

}  // namespace ondrel::platform
