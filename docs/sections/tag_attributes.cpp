// Start-tag attribute utilities; the rules are in tag_attributes.hpp.
#include "docs/sections/tag_attributes.hpp"

#include "core/text/utf8.hpp"

namespace ondrel::docs::sections {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trim_spaces(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::string> start_tag_attrs_text(std::string_view tag, std::string_view name) {
    const auto at = tag.find(name);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = tag.substr(at + name.size());
    while (!rest.empty() && rest.back() == '>') rest.remove_suffix(1);
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    return std::string(trim_spaces(rest));
}

std::vector<std::pair<std::string, std::string>> parse_tag_attributes(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = 0;
    const auto skip_space = [&] {
        while (i < text.size() && is_space(text[i])) ++i;
    };
    while (true) {
        skip_space();
        if (i >= text.size()) return out;
        const std::size_t name_start = i;
        while (i < text.size() && !is_space(text[i]) && text[i] != '=') ++i;
        const std::string_view name = text.substr(name_start, i - name_start);
        skip_space();
        if (i >= text.size()) return out;
        if (text[i] != '=') continue;  // the name is dropped; this character starts the next one
        ++i;
        skip_space();
        if (i >= text.size()) return out;
        const char quote = text[i];
        if (quote != '"' && quote != '\'') continue;
        const auto close = text.find(quote, i + 1);
        const std::size_t value_end = close == std::string_view::npos ? text.size() : close;
        if (!name.empty()) out.emplace_back(std::string(name), std::string(text.substr(i + 1, value_end - i - 1)));
        i = close == std::string_view::npos ? text.size() : close + 1;
    }
}

std::optional<std::string> vml_attr_value(std::string_view xml, std::string_view name) {
    std::string pattern(" ");
    pattern.append(name).append("=\"");
    const auto at = xml.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    const auto start = at + pattern.size();
    const auto close = xml.find('"', start);
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(xml.substr(start, close - start));
}

std::vector<std::uint8_t> utf16le_bytes(std::string_view text) {
    std::vector<std::uint8_t> out;
    const std::string valid = text::to_utf8_lossy(text);
    const auto unit = [&](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < valid.size();) {
        const auto b = static_cast<unsigned char>(valid[i]);
        const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        std::uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
        i += len;
        if (c < 0x10000) {
            unit(c);
        } else {
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

std::string set_tag_attr(std::string_view tag, std::string_view name, std::string_view value) {
    for (const char separator : {' ', '\t', '\n', '\r'}) {
        std::string pattern(1, separator);
        pattern.append(name).append("=\"");
        const auto at = tag.find(pattern);
        if (at == std::string_view::npos) continue;
        const auto start = at + pattern.size();
        const auto close = tag.find('"', start);
        if (close == std::string_view::npos) continue;
        return std::string(tag.substr(0, start)) + std::string(value) + std::string(tag.substr(close));
    }
    std::size_t insert_at = tag.ends_with("/>") ? tag.size() - 2 : (tag.empty() ? 0 : tag.size() - 1);
    std::size_t keep = insert_at;
    while (keep > 0 && is_space(tag[keep - 1])) --keep;
    std::string out(tag.substr(0, keep));
    out.append(" ").append(name).append("=\"").append(value).append("\"");
    out.append(tag.substr(insert_at));
    return out;
}

}  // namespace ondrel::docs::sections
