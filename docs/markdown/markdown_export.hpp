#pragma once
// A word-processor document as Markdown text: headings, paragraphs, block quotes, fenced code and
// front matter, thematic breaks, bullet, numbered and task lists, pipe tables with an alignment
// row, and pictures. Pictures are not put into the text: each becomes a link to a file the caller
// writes beside the Markdown file, or to the destination the file already used for those bytes.
// What Markdown cannot hold is dropped and listed as losses. Nothing here fails or touches files.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "docs/convert/loss_report.hpp"
#include "docs/markdown/conversion_keys.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::markdown {

// Where pictures go: files under `image_folder` (a path relative to the Markdown file), except
// bytes found in `known_destinations`, which keep the destination the file already wrote.
struct MarkdownImageMode {
    std::string image_folder;
    std::optional<KnownDestinations> known_destinations;  // set for a save over an opened file
};

struct MarkdownImageFile {
    std::string relative_path;
    std::string bytes;
    bool operator==(const MarkdownImageFile&) const = default;
};

struct MarkdownExport {
    std::string markdown;
    std::vector<MarkdownImageFile> images;  // in the order first linked, no two with equal bytes
    std::vector<convert::MarkdownLoss> losses;
};

// The bytes of a picture by its image id, or nothing.
using ImageBytes = std::function<std::optional<std::string>(std::string_view image_id)>;

MarkdownExport document_to_markdown(const Document& document, const MarkdownImageMode& mode,
                                    const ImageBytes& image_bytes);

// A paragraph line with what would open a list, a rule or a setext heading escaped.
std::string escape_markdown_line_start(std::string_view line);

// Inline rendering, shared by every block of one export.
class MarkdownInlineWriter {
public:
    MarkdownInlineWriter(const MarkdownImageMode& mode, const ImageBytes& image_bytes)
        : mode_(mode), image_bytes_(image_bytes) {}

    // Hard breaks are "<br>" in a table cell and a backslash line end elsewhere.
    std::string runs(const std::vector<Run>& runs, bool in_table);
    std::string image(const Image& image);
    std::vector<MarkdownImageFile> take_images() { return std::move(images_); }

private:
    const MarkdownImageMode& mode_;
    const ImageBytes& image_bytes_;
    std::vector<MarkdownImageFile> images_;
};

// One run's text: escaped, or a code span in a monospace font, inside its emphasis markers.
std::string render_markdown_run(const Run& run);
// A backslash before each character that Markdown could read as syntax.
std::string escape_markdown(std::string_view text);

}  // namespace ondrel::docs::markdown
