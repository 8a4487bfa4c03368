#include "sheets/package_entry_text.hpp"

#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"

namespace ondrel::sheets {

std::optional<std::string> read_zip_entry_text(const zip::Archive& package, std::string_view name) {
    const auto index = package.find(name);
    if (!index || package.entries()[*index].uncompressed_size > kEntryTextCeiling) return std::nullopt;
    // The declared size may lie: read no more than the ceiling and refuse an entry that goes on.
    auto read = zip::read_zip_entry_limited(package, name, kEntryTextCeiling);
    if (!read || !read->complete || !text::is_valid_utf8(read->bytes)) return std::nullopt;
    return std::move(read->bytes);
}

std::unordered_map<std::string, std::string> build_part_name_index(
    const std::vector<std::string>& names, const std::unordered_map<std::string, std::string>& aligned) {
    std::unordered_map<std::string, std::string> index;
    index.reserve(names.size());
    for (const std::string& name : names) {
        const auto renamed = aligned.find(name);
        const std::string& part = renamed == aligned.end() ? name : renamed->second;
        index.insert_or_assign(text::to_lower(part), part);
    }
    return index;
}

}  // namespace ondrel::sheets
