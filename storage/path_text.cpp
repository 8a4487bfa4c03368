#include "storage/path_text.hpp"

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::storage {

std::string path_text(const std::filesystem::path& path) { return text::to_utf8_lossy(path.native()); }

std::optional<std::string> lower_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().native();
    if (name.empty() || name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    std::string extension = name.substr(dot + 1);
    if (!text::is_valid_utf8(extension)) return std::nullopt;
    return text::ascii_lower(extension);
}

}  // namespace ondrel::storage
