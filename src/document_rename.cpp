#include "src/document_rename.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>
#include <thread>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::app {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 22> kReservedDeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool refused_char(unsigned char c) {
    return c < 0x20 || c == 0x7f || std::string_view("\"*:<>?|").find(static_cast<char>(c)) != std::string_view::npos;
}

// The path's components, with `\` taken as a separator as well as `/`; empty components (double
// separators) do not count.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The folder part of the path text (less its last component), or none when the path has no
// parent: empty, or only a root.
std::optional<std::string> parent_text(std::string_view path) {
    const auto parts = components(path);
    if (parts.empty()) return std::nullopt;
    const std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string_view::npos) return std::string();  // a bare file name: the current folder
    std::string_view folder = path.substr(0, cut);
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\') && folder.size() > 1) folder.remove_suffix(1);
    if (folder.empty()) folder = path.substr(0, 1);  // the root itself
    return std::string(folder);
}

std::string file_name_of(std::string_view path) {
    const auto parts = components(path);
    return parts.empty() ? std::string() : std::string(parts.back());
}

bool retryable(int error) { return error == EACCES || error == EPERM || error == EAGAIN || error == EWOULDBLOCK || error == EBUSY; }

bool same_file(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool same_path_text(std::string_view a, std::string_view b) {
    const bool a_rooted = !a.empty() && (a.front() == '/' || a.front() == '\\');
    const bool b_rooted = !b.empty() && (b.front() == '/' || b.front() == '\\');
    return a_rooted == b_rooted && components(a) == components(b);
}

std::expected<fs::path, std::string> document_rename_target(std::string_view current_path, std::string_view new_name) {
    const auto folder = parent_text(current_path);
    if (!folder) return std::unexpected("Caminho atual não tem diretório pai.");

    std::string name(text::trim(new_name));
    if (name.empty()) return std::unexpected("O nome do documento não pode ficar vazio.");
    if (name.find_first_of("/\\") != std::string::npos) return std::unexpected("O nome não pode conter separadores de pasta.");
    if (name == "." || name == "..") return std::unexpected("Nome de documento inválido.");
    if (std::ranges::any_of(name, [](char c) { return refused_char(static_cast<unsigned char>(c)); })) {
        return std::unexpected("O nome contém caracteres não permitidos.");
    }

    const std::string current_name = file_name_of(current_path);
    const std::size_t dot = current_name.rfind('.');
    const bool has_extension = dot != std::string::npos && dot != 0 && current_name != "..";
    const std::string extension = has_extension ? text::ascii_lower(std::string_view(current_name).substr(dot + 1)) : "";
    if (has_extension) {
        const std::string suffix = "." + extension;
        if (name.size() > suffix.size() && text::ascii_lower(name).ends_with(suffix)) name.resize(name.size() - suffix.size());
    }

    const std::string stem(text::trim(name));
    if (stem.empty()) return std::unexpected("O nome do documento não pode ficar vazio.");
    if (stem.back() == '.' || stem.back() == ' ') return std::unexpected("O nome não pode terminar com ponto ou espaço.");
    if (std::ranges::find(kReservedDeviceNames, ascii_upper(stem)) != kReservedDeviceNames.end()) {
        return std::unexpected("Esse nome é reservado pelo sistema e não pode ser usado.");
    }

    const std::string new_file_name = has_extension ? stem + "." + extension : stem;
    return folder->empty() ? fs::path(new_file_name) : fs::path(*folder) / new_file_name;
}

std::expected<void, std::string> move_document_file(const fs::path& current, const fs::path& target) {
    const bool to_itself = same_file(current, target);
    int error = 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(60 * (attempt - 1)));
        // The same file under another letter case may only be reached by a plain rename; any other
        // existing target is refused by the kernel itself, so a file created there between a check
        // and the move survives.
        const int rc = to_itself ? ::rename(current.c_str(), target.c_str())
                                 : ::renameat2(AT_FDCWD, current.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (rc == 0) return {};
        error = errno;
        if (error == EEXIST) return std::unexpected("Já existe um arquivo com esse nome nesta pasta.");
        if (!retryable(error)) break;
    }
    return std::unexpected(std::string("Falha ao renomear o arquivo: ") + std::strerror(error));
}

}  // namespace ondrel::app
