#pragma once
// The macro project of a workbook package follows the target's extension: an .xlsm keeps it and
// declares its workbook part macro-enabled; any other target loses the project, its content-type
// overrides and its relationship, and declares the plain workbook type.
#include "sheets/errors.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace ondrel::sheets {

namespace writer {
class PackageEntries;
}

inline constexpr std::string_view kMacroEnabledWorkbookType = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
inline constexpr std::string_view kPlainWorkbookType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";

// The package to save: a copy of the input when nothing had to change.
std::expected<std::string, PostProcessError> apply_macro_enabled_parts(std::string_view bytes, bool macro_enabled);

// Every occurrence of `from` in "[Content_Types].xml" replaced by `to`; false when the entry is
// missing or does not hold `from` (the entry is then left as it was).
std::expected<bool, PostProcessError> replace_in_content_types(writer::PackageEntries& entries, std::string_view from,
                                                               std::string_view to);

}  // namespace ondrel::sheets
