#pragma once
// The pictures of a Markdown text: a data URI or a local file that holds a PNG, JPEG, GIF or WebP
// picture is registered with the document's image store and sized from its header; anything else
// (a web address, which is never fetched, a missing or unreadable file, another format) is left
// to the caller as a warning.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "docs/markdown/markdown_import.hpp"
#include "docs/model/image.hpp"

namespace ondrel::docs::markdown {

struct EmbeddedImage {
    Image image;
    std::string content_key;
};

// The picture for `source` (the destination as the parser gives it), or why there is none.
std::variant<EmbeddedImage, MarkdownWarningKind> load_markdown_image(
    std::string_view source, std::string_view alt, const std::optional<std::filesystem::path>& base_folder,
    std::string_view document_path);

// The bytes of a local picture: a regular file of at most kMarkdownImageMaxBytes (a FIFO or a
// device would never end or never stop); nothing otherwise.
std::optional<std::string> read_picture_file(const std::filesystem::path& path);

}  // namespace ondrel::docs::markdown
