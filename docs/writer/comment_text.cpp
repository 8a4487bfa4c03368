#include "docs/writer/comment_text.hpp"

#include <array>

#include "core/text/utf8.hpp"

namespace ondrel::docs::writer {
namespace {

constexpr std::array<std::string_view, 5> kWriterMarkers = {"__TABSTOP:", "__PSHD:", "__RSHD:", "__RPRX:", "__DROPCAP:"};

bool is_unit_digit(char c) { return c >= '0' && c <= '9'; }
bool is_unit_hex(char c) { return is_unit_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_unit_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<std::size_t> prefixed_marker_len(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    std::size_t at = prefix.size();
    while (at < text.size() && is_unit_digit(text[at])) ++at;
    if (at == prefix.size() || !text.substr(at).starts_with("__")) return std::nullopt;
    return at + 2;
}

bool all_unit_chars(std::string_view text, bool (*pred)(char)) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!pred(c)) return false;
    }
    return true;
}

bool is_entity_name(std::string_view name) {
    if (name == "lt" || name == "gt" || name == "amp" || name == "quot" || name == "apos") return true;
    if (name.starts_with("#x")) return all_unit_chars(name.substr(2), is_unit_hex);
    if (name.starts_with('#')) return all_unit_chars(name.substr(1), is_unit_digit);
    return false;
}

std::size_t unit_utf8_length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t len = 1;
    if (lead >= 0xF0) {
        len = 4;
    } else if (lead >= 0xE0) {
        len = 3;
    } else if (lead >= 0xC0) {
        len = 2;
    }
    return std::min(len, text.size());
}

bool is_char_start(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

std::optional<std::size_t> writer_marker_len(std::string_view text) {
    for (std::string_view prefix : kWriterMarkers) {
        if (auto len = prefixed_marker_len(text, prefix)) return len;
    }
    return std::nullopt;
}

std::optional<std::size_t> inline_drawing_marker_len(std::string_view text) { return prefixed_marker_len(text, "__IDRW:"); }

TextUnit measure_text_unit(std::string_view content) {
    if (const auto len = writer_marker_len(content)) return {*len, 0};
    if (const auto len = inline_drawing_marker_len(content)) return {*len, 1};
    if (content[0] == '&') {
        const std::size_t window_end = content.size() >= 12 && is_char_start(content[11]) ? 12 : content.size();
        const auto semicolon = content.substr(0, window_end).find(';', 1);
        if (semicolon != std::string_view::npos && is_entity_name(content.substr(1, semicolon - 1))) {
            return {semicolon + 1, 1};
        }
    }
    return {unit_utf8_length(content), 1};
}

std::size_t text_element_chars(std::string_view content) {
    std::size_t chars = 0;
    for (std::size_t at = 0; at < content.size();) {
        const TextUnit unit = measure_text_unit(content.substr(at));
        at += unit.bytes;
        chars += unit.chars;
    }
    return chars;
}

std::optional<std::size_t> comment_tag_end(std::string_view xml, std::size_t lt) {
    bool quoted = false;
    for (std::size_t i = lt + 1; i < xml.size(); ++i) {
        if (xml[i] == '"') {
            quoted = !quoted;
        } else if (xml[i] == '>' && !quoted) {
            return i;
        }
    }
    return std::nullopt;
}

bool tag_self_closing(std::string_view tag) {
    while (!tag.empty() && tag.back() == '>') tag.remove_suffix(1);
    tag = text::trim_end(tag);
    return tag.ends_with('/');
}

bool is_text_start_tag(std::string_view tag) {
    return tag.starts_with("<w:t") && tag.size() > 4 && (is_unit_space(tag[4]) || tag[4] == '>');
}

std::size_t visible_char_count(std::string_view xml) {
    std::size_t chars = 0;
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const auto gt = comment_tag_end(xml, at);
        if (!gt) break;
        const std::string_view tag = xml.substr(at, *gt - at + 1);
        if (is_text_start_tag(tag) && !tag_self_closing(tag)) {
            const auto close = xml.find("</w:t>", *gt + 1);
            if (close != std::string_view::npos) {
                chars += text_element_chars(xml.substr(*gt + 1, close - *gt - 1));
                at = close + 6;
                continue;
            }
        } else if (tag.starts_with("<w:drawing") && !tag.ends_with("/>")) {
            const auto end = xml.find("</w:drawing>", *gt);
            const std::string_view inner = xml.substr(*gt, end == std::string_view::npos ? std::string_view::npos : end - *gt);
            if (inner.find("<wp:inline") != std::string_view::npos) ++chars;
        }
        at = *gt + 1;
    }
    return chars;
}

std::string escape_xml_entities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&apos;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace ondrel::docs::writer
