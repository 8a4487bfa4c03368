#pragma once
// Markdown text as a word-processor document: headings, paragraphs, block quotes, bullet, numbered
// and task lists (nested lists flattened into levels), fenced and indented code, "---" front
// matter, pipe tables with column alignment, thematic breaks, emphasis, strike-through, code spans,
// links, line breaks and images. Local and data-URI pictures are embedded; the others become a
// text run linking to the destination and a warning. Every text converts, except one whose
// structure would cost more than the limits allow.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/markdown/conversion_keys.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::markdown {

enum class MarkdownWarningKind : std::uint8_t { ImagemRemota, ImagemAusente };

struct MarkdownImportWarning {
    MarkdownWarningKind kind = MarkdownWarningKind::ImagemAusente;
    std::string source;  // the destination as the Markdown gives it
    bool operator==(const MarkdownImportWarning&) const = default;
};

struct MarkdownImport {
    Document document;
    std::vector<MarkdownImportWarning> warnings;
    // What the images' bytes were linked as, by content key (the first destination wins).
    KnownDestinations known_destinations;
};

inline constexpr std::string_view kMarkdownTooComplex = "o Markdown é complexo demais para converter";
// The code-block and quote styles the import gives and the export recognises.
inline constexpr std::string_view kCodeBlockStyle = "HTMLPreformatted";
inline constexpr std::string_view kQuoteStyle = "Quote";
// A code block's language travels as a bookmark named with this prefix.
inline constexpr std::string_view kCodeBookmarkPrefix = "_md_codigo_";
inline constexpr std::string_view kFrontMatterLanguage = "_frontmatter";
inline constexpr std::uint32_t kCodeBookmarkFirstId = 910000;

// Pictures read from files: regular files only, at most this size.
inline constexpr std::uint64_t kMarkdownImageMaxBytes = std::uint64_t{32} << 20;

// The parser takes time quadratic in the brackets of one paragraph and pads every table row to the
// header's width (a 27 KB text can ask for ten million cells), so hostile text is bounded: brackets
// of a paragraph holding more than `bracket_escape_threshold` are taken literally before parsing,
// and the conversion gives up past `max_table_cells` cells or after `time_budget`. A cell costs
// about 2.3 KB of model, so the cell limit also bounds memory near 600 MB.
struct MarkdownLimits {
    std::size_t bracket_escape_threshold = 10'000;
    std::size_t max_table_cells = 250'000;
    std::chrono::milliseconds time_budget{9'000};
};

// `base_folder`: where relative picture paths are read (none: they are not read at all).
// `document_path`: the document the pictures are registered for; when not empty, the picture
// links are recorded for it (record_markdown_destinations). Fails only with kMarkdownTooComplex.
Result<MarkdownImport, TextError> markdown_to_document(std::string_view text,
                                                       const std::optional<std::filesystem::path>& base_folder,
                                                       std::string_view document_path,
                                                       const MarkdownLimits& limits = {});

// The text with "[" and "]" escaped in every paragraph (lines between blank lines) that holds
// more than `threshold` of them.
std::string escape_dense_brackets(std::string_view text, std::size_t threshold);

// The characters of an HTML5 named character reference ("amp" for "&amp;"), or nothing.
std::optional<std::string_view> html_entity(std::string_view name);

}  // namespace ondrel::docs::markdown
