#pragma once
// Whole-package reading steps of the open: small text entries (relationships parts and the
// content types) read under a ceiling, and the index that looks part names up without regard to
// letter case.
#include "core/zip/archive.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ondrel::sheets {

// Relationships and content types are a few kilobytes; 16 MiB is far beyond any real one and
// keeps a hostile declared size from costing memory.
inline constexpr std::uint64_t kEntryTextCeiling = 16u << 20;

// The entry (exact name) as text; absent when it is missing, declares more than 16 MiB (refused
// without reading), cannot be read or is not UTF-8.
std::optional<std::string> read_zip_entry_text(const zip::Archive& package, std::string_view name);

// Lower-cased name (full Unicode rules) to name, for each entry in archive order under its
// aligned name when `aligned` gives one; a later entry wins a shared key.
std::unordered_map<std::string, std::string> build_part_name_index(
    const std::vector<std::string>& names, const std::unordered_map<std::string, std::string>& aligned);

}  // namespace ondrel::sheets
