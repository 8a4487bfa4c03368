#pragma once
// What the save writes into the document property parts: the author named in the settings as
// last modifier, and the statistics of the body's text for docProps/app.xml.
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "docs/errors.hpp"
#include "docs/model/document.hpp"
#include "ooxml/app_properties.hpp"

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::docs::passes {

inline constexpr std::string_view kAuthorSetting = "core_properties_author_name";

// The stored author trimmed of white space; none when nothing or only blanks are stored. A read
// error comes back as its message.
Result<std::optional<std::string>, std::string> author_from_settings(storage::sqlite::Connection& db);

struct CorePropertiesOutcome {
    std::string package;
    std::optional<std::string> update_failure;  // the date and modifier could not be written
};
// The modification date and last modifier, then the removal of personal data and the document's
// own properties. Only the last two fail the save, with "falha ao ler arquivo {key}: ...": a
// document that asks for its personal data to be removed is never written with it.
Result<CorePropertiesOutcome, DocsError> core_properties_pass(std::string package, const Document& document,
                                                              const std::optional<std::string>& author,
                                                              std::string_view document_key);

// One line per paragraph: paragraphs and headings, list items, and the paragraphs of table cells
// (other blocks of a cell are skipped); other blocks add nothing.
std::string body_statistics_text(const std::vector<Block>& blocks);
// The statistics of that text; the paragraph count becomes the number of top-level paragraphs,
// headings and lists (a list counts once) when there is any.
ooxml::AppProperties body_statistics(const std::vector<Block>& blocks);

}  // namespace ondrel::docs::passes
