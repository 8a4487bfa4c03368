#pragma once
// Whether a file is a legacy compound-file Office document (.doc, .xls, .ppt): the compound-file
// signature in its first 8 bytes, then the extension names which one.
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/result.hpp"

namespace ondrel::storage {

enum class LegacyOfficeFormat { Doc, Xls, Ppt, Unknown };

// "doc", "xls", "ppt" or "unknown".
std::string_view legacy_format_text(LegacyOfficeFormat format);

// None when the file cannot be opened, is shorter than 8 bytes or lacks the signature; the
// format (Unknown for another or no extension) when it has it; the system error when reading
// fails.
Result<std::optional<LegacyOfficeFormat>, std::error_code> detect_legacy_office_format(
    const std::filesystem::path& path);

// The text of an empty JSON array column.
inline std::string_view default_json_array() { return "[]"; }

}  // namespace ondrel::storage
