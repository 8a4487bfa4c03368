// The inside of the Markdown blocks: runs with emphasis, code spans, links and hard breaks, the
// escaping of Markdown's syntax characters, and pictures with the choice of the file each is
// written to.
#include <algorithm>
#include <array>
#include <string_view>

#include "core/text/utf8.hpp"
#include "docs/markdown/markdown_export.hpp"
#include "docs/preservation/drawing_scans.hpp"

namespace ondrel::docs::markdown {
namespace {

constexpr std::string_view kMarkdownSyntax = "!#*<>[\\]_`|~";

std::string_view picture_extension(std::string_view mime) {
    if (mime == "image/gif") return "gif";
    if (mime == "image/bmp") return "bmp";
    if (mime == "image/jpeg") return "jpg";
    if (mime == "image/webp") return "webp";
    return "png";
}

bool needs_angle_brackets(std::string_view destination) {
    if (destination.empty()) return true;
    for (std::size_t at = 0; at < destination.size();) {
        const char32_t c = text::next_code_point(destination, at);
        if (text::is_white_space(c) || c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == '(' || c == ')' || c == '<' ||
            c == '>' || c == '\\') {
            return true;
        }
    }
    return false;
}

// "<folder>_arquivos/imagem-<n>.<ext>": a name this export gives a new picture file, always
// written in angle brackets; kept so, a file in this export's own form saves back unchanged.
bool is_generated_picture_name(std::string_view destination) {
    const std::size_t slash = destination.rfind('/');
    if (slash == std::string_view::npos || !destination.substr(0, slash).ends_with("_arquivos")) return false;
    std::string_view name = destination.substr(slash + 1);
    if (!name.starts_with("imagem-")) return false;
    name.remove_prefix(7);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view number = name.substr(0, dot);
    constexpr std::array<std::string_view, 5> kExtensions = {"png", "jpg", "gif", "bmp", "webp"};
    return std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; }) &&
           std::ranges::find(kExtensions, name.substr(dot + 1)) != kExtensions.end();
}

std::string format_known_destination(std::string_view destination) {
    if (!needs_angle_brackets(destination) && !is_generated_picture_name(destination)) return std::string(destination);
    std::string out = "<";
    for (const char c : destination) {
        if (c == '<' || c == '>' || c == '\\') out += '\\';
        out += c;
    }
    out += '>';
    return out;
}

// "&name;", "&#123;" or "&#x1F;" at `at`: Markdown would read it as the character it names.
bool starts_entity(std::string_view text, std::size_t at) {
    const auto is_alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    const auto is_hex = [](char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9'); };
    std::size_t i = at + 1;
    std::size_t digits = 0;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex) ++i;
        while (i < text.size() && (hex ? is_hex(text[i]) : text[i] >= '0' && text[i] <= '9')) ++i, ++digits;
    } else {
        while (i < text.size() && is_alnum(text[i])) ++i, ++digits;
    }
    return digits > 0 && i < text.size() && text[i] == ';';
}

}  // namespace

std::string escape_markdown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An ampersand that would start a character reference is escaped too, so that the text
        // "&copy;" stays six characters.
        if (kMarkdownSyntax.find(c) != std::string_view::npos || (c == '&' && starts_entity(text, i))) out += '\\';
        out += c;
    }
    return out;
}

namespace {

// A link destination between angle brackets: "<" and ">" would end it, so they travel
// percent-encoded, and a backslash would escape what follows it.
std::string link_destination(std::string_view href) {
    std::string out;
    for (const char c : href) {
        if (c == '<') {
            out += "%3C";
        } else if (c == '>') {
            out += "%3E";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n' || c == '\r') {
            out += c == '\n' ? "%0A" : "%0D";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string render_markdown_run(const Run& run) {
    if (run.text.empty()) return {};
    const std::string_view inner = text::trim(run.text);
    if (inner.empty()) return run.text;
    const std::size_t lead = static_cast<std::size_t>(inner.data() - run.text.data());
    const std::string_view leading = std::string_view(run.text).substr(0, lead);
    const std::string_view trailing = std::string_view(run.text).substr(lead + inner.size());

    std::string content;
    if (run.font_family && convert::is_monospace_font(*run.font_family)) {
        const std::string_view delimiter = inner.find('`') != std::string_view::npos ? "``" : "`";
        const std::string_view pad = inner.starts_with('`') || inner.ends_with('`') ? " " : "";
        content.append(delimiter).append(pad).append(inner).append(pad).append(delimiter);
    } else {
        content = escape_markdown(inner);
    }
    if (run.strike) content = "~~" + content + "~~";
    if (run.italic) content = "*" + content + "*";
    if (run.bold) content = "**" + content + "**";
    return std::string(leading) + content + std::string(trailing);
}

std::string MarkdownInlineWriter::runs(const std::vector<Run>& runs, bool in_table) {
    const std::string_view hard_break = in_table ? "<br>" : "\\\n";
    std::string out;
    for (std::size_t i = 0; i < runs.size();) {
        const Run& run = runs[i];
        if (run.line_break) {
            out += hard_break;
            ++i;
        } else if (run.inline_image) {
            if (!run.inline_image->alt && run.inline_drawing_xml) {
                if (auto description = preservation::docpr_description(*run.inline_drawing_xml)) {
                    Image described = *run.inline_image;
                    described.alt = std::move(description);
                    out += image(described);
                    ++i;
                    continue;
                }
            }
            out += image(*run.inline_image);
            ++i;
        } else if (run.href) {
            out += '[';
            std::size_t j = i;
            for (; j < runs.size() && runs[j].href == run.href && !runs[j].line_break; ++j) {
                out += render_markdown_run(runs[j]);
            }
            out += "](<" + link_destination(*run.href) + ">)";
            i = j;
        } else {
            out += render_markdown_run(run);
            ++i;
        }
    }
    if (in_table) std::ranges::replace(out, '\n', ' ');
    return out;
}

std::string MarkdownInlineWriter::image(const Image& image) {
    const std::string alt = image.alt ? escape_markdown(*image.alt) : std::string();
    std::optional<std::string> bytes = image_bytes_ ? image_bytes_(image.image_id) : std::nullopt;
    if (!bytes) return "![" + alt + "]()";
    if (mode_.known_destinations) {
        const auto known = mode_.known_destinations->find(image_content_key(*bytes));
        if (known != mode_.known_destinations->end()) {
            return "![" + alt + "](" + format_known_destination(known->second) + ")";
        }
    }
    const auto same = std::ranges::find(images_, *bytes, &MarkdownImageFile::bytes);
    if (same != images_.end()) return "![" + alt + "](<" + same->relative_path + ">)";
    std::string name = mode_.image_folder + "/imagem-" + std::to_string(images_.size() + 1) + "." +
                       std::string(picture_extension(image.mime_type));
    std::string link = "![" + alt + "](<" + name + ">)";
    images_.push_back({.relative_path = std::move(name), .bytes = std::move(*bytes)});
    return link;
}

}  // namespace ondrel::docs::markdown
