#pragma once
// Which importer a file needs, told from its content alone: a ZIP package (OOXML or OpenDocument,
// by its entries), RTF by its header, HTML by a tag near the start, Markdown by a line with
// Markdown structure, plain text otherwise. The file is streamed: a ZIP is judged by its central
// directory and one small entry, the text tests read line by line and stop at the first match.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace ondrel::docs::api {

enum class DocumentFormat : std::uint8_t { Ooxml, OpenDocument, Rtf, Html, Markdown, PlainText };

std::string_view document_format_name(DocumentFormat format);

// Fails only when the file cannot be read: "ler {path}: {system text}".
Result<DocumentFormat, std::string> detect_document_format(const std::filesystem::path& path);

// One line of text with Markdown structure (a heading, a bullet, "**", an ordered-list item).
bool is_markdown_line(std::string_view line);

}  // namespace ondrel::docs::api
