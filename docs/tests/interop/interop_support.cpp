#include "interop_support.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace ondrel::docs::interop {

std::filesystem::path scratch_dir(std::string_view name) {
    const auto dir = std::filesystem::path(ONDREL_BINARY_DIR) / "docs-interop" / std::string(name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quote(std::string_view argument) {
    std::string out = "'";
    for (const char c : argument) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

CommandResult run(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> buffer{};
    while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) {
        result.output.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::size_t common_subsequence(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::size_t> row(b.size() + 1, 0);
    for (const std::string& x : a) {
        std::size_t diagonal = 0;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = x == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return row[b.size()];
}

CommandResult run_python(const std::filesystem::path& dir, std::string_view script,
                         const std::vector<std::string>& arguments) {
    const auto path = dir / "script.py";
    write_file(path, script);
    std::string command = "cd " + quote(dir.string()) + " && /usr/bin/python3 " + quote(path.string());
    for (const auto& a : arguments) command += " " + quote(a);
    return run(command);
}

CommandResult soffice_convert(const std::filesystem::path& dir,
                              const std::vector<std::filesystem::path>& files,
                              std::string_view format, const std::filesystem::path& out_dir) {
    // A hung conversion must not hold the test run: LibreOffice gets five minutes at most.
    std::string command = "timeout 300 soffice -env:UserInstallation=file://" + (dir / "lo-profile").string() +
                          " --headless --norestore --convert-to " + quote(format) + " --outdir " +
                          quote(out_dir.string());
    for (const auto& f : files) command += " " + quote(f.string());
    return run(command);
}

}  // namespace ondrel::docs::interop
