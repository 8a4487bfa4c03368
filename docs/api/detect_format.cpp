#include "docs/api/detect_format.hpp"

#include <cerrno>
#include <fstream>

#include "core/fs/file_robustness.hpp"
#include "core/os_error.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/archive.hpp"

namespace ondrel::docs::api {
namespace {

constexpr std::size_t kHtmlWindow = 1024;
// A line longer than this is judged by its first part (plus "**" anywhere in it): no line of a
// real Markdown file is that long, and a file without line feeds must not be held whole.
constexpr std::size_t kLineWindow = 1 << 20;
constexpr std::string_view kOpenDocumentType = "application/vnd.oasis.opendocument";

std::string read_error(const std::filesystem::path& path, int error) {
    return "ler " + fs::display_path(path) + ": " + os_error_text(error);
}

DocumentFormat classify_zip(const std::filesystem::path& path) {
    auto archive = zip::Archive::open_file(path);
    if (!archive) return DocumentFormat::PlainText;
    if (const auto mimetype = archive->find("mimetype")) {
        auto head = archive->read_up_to(*mimetype, 4096);
        if (head && head->bytes.size() >= kOpenDocumentType.size() && head->bytes.starts_with(kOpenDocumentType)) {
            return DocumentFormat::OpenDocument;
        }
    }
    if (archive->find("[Content_Types].xml")) return DocumentFormat::Ooxml;
    return DocumentFormat::PlainText;
}

bool looks_like_html(std::string_view head) {
    std::string lowered = text::to_utf8_lossy(head);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered.find("<!doctype html") != std::string::npos || lowered.find("<html") != std::string::npos ||
           lowered.find("<body") != std::string::npos;
}

// Reads the rest of the file line by line; true at the first Markdown line.
bool has_markdown_line(std::ifstream& in) {
    std::string line;
    bool overlong = false;  // past the window: only "**" is still looked for
    char previous = '\0';
    const auto finish_line = [&]() {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool found = !overlong && is_markdown_line(text::to_utf8_lossy(line));
        line.clear();
        overlong = false;
        previous = '\0';
        return found;
    };
    std::string chunk(64 * 1024, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                if (finish_line()) return true;
                continue;
            }
            if (overlong) {
                if (c == '*' && previous == '*') return true;
                previous = c;
                continue;
            }
            line.push_back(c);
            if (line.size() == kLineWindow) {
                if (is_markdown_line(text::to_utf8_lossy(line))) return true;
                overlong = true;
                previous = line.back();
                line.clear();
            }
        }
    }
    return !line.empty() && finish_line();
}

}  // namespace

std::string_view document_format_name(DocumentFormat format) {
    switch (format) {
        case DocumentFormat::Ooxml: return "ooxml";
        case DocumentFormat::OpenDocument: return "opendocument";
        case DocumentFormat::Rtf: return "rtf";
        case DocumentFormat::Html: return "html";
        case DocumentFormat::Markdown: return "markdown";
        case DocumentFormat::PlainText: return "plaintext";
    }
    return "plaintext";
}

bool is_markdown_line(std::string_view line) {
    const std::string_view trimmed = text::trim_start(line);
    for (const std::string_view prefix : {"# ", "## ", "### ", "- ", "* ", "+ "}) {
        if (trimmed.starts_with(prefix)) return true;
    }
    if (trimmed.find("**") != std::string_view::npos) return true;
    const std::size_t dot = trimmed.find(". ");
    if (dot == std::string_view::npos || dot == 0) return false;
    for (std::size_t i = 0; i < dot; ++i) {
        if (trimmed[i] < '0' || trimmed[i] > '9') return false;
    }
    return true;
}

Result<DocumentFormat, std::string> detect_document_format(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(read_error(path, errno));
    std::string head(kHtmlWindow, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in.bad()) return std::unexpected(read_error(path, errno));
    head.resize(static_cast<std::size_t>(in.gcount()));

    if (head.size() >= 4 && head.starts_with(std::string_view("PK\x03\x04", 4))) return classify_zip(path);
    if (head.size() >= 5 && head.starts_with("{\\rtf")) return DocumentFormat::Rtf;
    if (looks_like_html(head)) return DocumentFormat::Html;

    in.clear();
    in.seekg(0);
    if (!in) return std::unexpected(read_error(path, errno));
    const bool markdown = has_markdown_line(in);
    if (in.bad()) return std::unexpected(read_error(path, errno));
    return markdown ? DocumentFormat::Markdown : DocumentFormat::PlainText;
}

}  // namespace ondrel::docs::api
