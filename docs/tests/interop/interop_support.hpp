#pragma once
// Helpers of the docs interop tests: scratch folders, files, and running the independent readers
// (Debian's own /usr/bin/python3 with python-docx, LibreOffice headless, xmllint).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::docs::interop {

// A fresh, empty folder under the build tree for one test.
std::filesystem::path scratch_dir(std::string_view name);

void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);

struct CommandResult {
    int status = -1;     // the exit status; -1 when the command could not run
    std::string output;  // standard output and standard error together
};

// Runs a shell command line (arguments quoted by the caller with quote()).
CommandResult run(const std::string& command);
std::string quote(std::string_view argument);

// Runs a Python script with Debian's python3 (which has python-docx), the script's folder as
// working directory.
CommandResult run_python(const std::filesystem::path& dir, std::string_view script,
                         const std::vector<std::string>& arguments = {});

// Converts every file with one LibreOffice start (start-up is slow), into `out_dir`, with a
// profile of its own under `dir` so that parallel runs do not collide, within five minutes.
// `format` is what --convert-to takes ("txt:Text", "docx").
CommandResult soffice_convert(const std::filesystem::path& dir,
                              const std::vector<std::filesystem::path>& files,
                              std::string_view format, const std::filesystem::path& out_dir);

}  // namespace ondrel::docs::interop
