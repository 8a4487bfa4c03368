#pragma once
// Save-as under another name and format: a workbook's first sheet as CSV, or a byte-for-byte copy
// for the package formats (the source's real format is not examined and nothing is converted).
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ondrel::app::pdf_engine {

std::expected<void, std::string> save_as_export(const std::filesystem::path& source,
                                                const std::filesystem::path& destination, std::string_view format);

}  // namespace ondrel::app::pdf_engine
