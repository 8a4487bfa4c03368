#include "docs/compare/compare_files.hpp"

#include "core/text/utf8.hpp"
#include "core/time/format.hpp"
#include "docs/api/open_docx.hpp"
#include "docs/compare/document_comparison.hpp"

namespace ondrel::docs::compare {

std::string comparison_author(std::optional<std::string_view> author) {
    const std::string_view trimmed = author ? text::trim(*author) : std::string_view();
    return std::string(trimmed.empty() ? kDefaultComparisonAuthor : trimmed);
}

Result<Document, DocsError> compare_docx_files(const std::filesystem::path& base_path,
                                               const std::filesystem::path& revised_path,
                                               std::optional<std::string_view> author,
                                               storage::sqlite::Connection* db, const time::Clock& clock) {
    auto base = api::open_docx(base_path, db);
    if (!base) return std::unexpected(std::move(base.error()));
    auto revised = api::open_docx(revised_path, db);
    if (!revised) return std::unexpected(std::move(revised.error()));
    const std::string stamp = time::format_utc(clock.now(), "%Y-%m-%dT%H:%M:%SZ");
    return compare_documents(*base, *revised, comparison_author(author), stamp);
}

}  // namespace ondrel::docs::compare
