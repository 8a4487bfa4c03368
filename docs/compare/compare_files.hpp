#pragma once
// Comparing two .docx files as the word processor does: both opened through the document API
// (the revised file is not read when the base fails), every mark stamped with one author and the
// current time in UTC to the second.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/time/clock.hpp"
#include "docs/errors.hpp"
#include "docs/model/document.hpp"

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::docs::compare {

inline constexpr std::string_view kDefaultComparisonAuthor = "Comparação";

// The author trimmed, or "Comparação" when absent or blank.
std::string comparison_author(std::optional<std::string_view> author);

Result<Document, DocsError> compare_docx_files(const std::filesystem::path& base_path,
                                               const std::filesystem::path& revised_path,
                                               std::optional<std::string_view> author,
                                               storage::sqlite::Connection* db,
                                               const time::Clock& clock = time::system_clock());

}  // namespace ondrel::docs::compare
