#include "core/zip/entry_path.hpp"

#include <algorithm>

namespace ondrel::zip {

bool is_safe_entry_name(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    // A drive letter makes the name absolute on Windows even without a separator.
    if (name.size() >= 2 && name[1] == ':') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        if (name.substr(start, slash - start) == "..") return false;
        start = slash + 1;
    }
    return true;
}

std::optional<std::filesystem::path> entry_path_under(const std::filesystem::path& root,
                                                      std::string_view name) {
    if (!is_safe_entry_name(name)) return std::nullopt;
    return root / std::filesystem::path(name);
}

}  // namespace ondrel::zip
