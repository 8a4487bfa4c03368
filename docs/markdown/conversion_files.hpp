#pragma once
// The files around the conversions: reading a source whole within a size limit, writing an
// imported document as a .docx through the save pipeline, loading a saved .docx for an export,
// and writing a Markdown file with its picture files. Every file is put on disk through the
// atomic writer, so a failure leaves the previous file whole.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/markdown/markdown_export.hpp"
#include "docs/model/document.hpp"
#include "docs/reader/parse_docx.hpp"

namespace ondrel::docs::markdown {

// Markdown sources above this size are refused before they are read.
inline constexpr std::uint64_t kMarkdownFileMaxBytes = std::uint64_t{64} << 20;

// Why a source could not be read: the system's errno, or its size past the limit.
struct ReadFailure {
    int errnum = 0;
    std::optional<std::uint64_t> too_large_bytes;
    // The system's text ("No such file or directory (os error 2)"), or the size refusal's text.
    std::string cause(std::uint64_t max_bytes) const;
};

// The whole file, refused when larger than `max_bytes` (checked again while reading, so a file
// that grows cannot pass) or when it is not a regular file (a FIFO would block).
Result<std::string, ReadFailure> read_file_bounded(const std::filesystem::path& path, std::uint64_t max_bytes);

// A text file as UTF-8: "ler {path}: {cause}", the cause "stream did not contain valid UTF-8" for
// bytes that are not.
Result<std::string, std::string> read_utf8_file(const std::string& path, std::uint64_t max_bytes);

// The document through the whole save pipeline, as an autosave builds it (no source file), put at
// `out_path` atomically: "gravar {out_path}: {cause}" when the file cannot be written.
Result<void, std::string> write_docx_file(const std::string& out_path, const Document& document);

// A saved .docx for an export, within the open size limit: "falha ao ler {path}: {cause}" or
// "parse {path}: {cause}".
Result<reader::ParsedDocx, std::string> load_docx_for_export(const std::string& path);

// The folder of a Markdown file's pictures: its stem ("documento" when it has none) + "_arquivos".
std::string markdown_image_folder(const std::filesystem::path& markdown_path);

// Writes the pictures (each atomically, folders created as needed), then the text; the first
// failure stops the writer, so no Markdown file names a picture that was not written. With
// `reuse_links`, pictures the file linked when it was opened keep their links. Answers the losses.
Result<std::vector<convert::MarkdownLoss>, std::string> write_markdown_file(const std::string& out_path,
                                                                           const Document& document,
                                                                           const ImageBytes& image_bytes,
                                                                           bool reuse_links);

}  // namespace ondrel::docs::markdown
