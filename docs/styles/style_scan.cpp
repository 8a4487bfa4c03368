#include "docs/styles/style_scan.hpp"

#include <limits>

#include "docs/preservation/drawing_scans.hpp"

namespace ondrel::docs::styles {
namespace {

bool is_boundary(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>'; }

// The ">" that closes the tag opened at `from`; a ">" inside a double-quoted value does not.
std::optional<std::size_t> closing_bracket(std::string_view xml, std::size_t from) {
    bool quoted = false;
    for (std::size_t i = from; i < xml.size(); ++i) {
        if (xml[i] == '"') quoted = !quoted;
        if (xml[i] == '>' && !quoted) return i;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> parse_digits(std::string_view text, std::uint64_t max) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > max) return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::string_view> find_start_tag(std::string_view xml, std::string_view name) {
    const std::string pattern = "<" + std::string(name);
    for (std::size_t at = xml.find(pattern); at != std::string_view::npos; at = xml.find(pattern, at + pattern.size())) {
        const std::size_t after = at + pattern.size();
        if (after < xml.size() && !is_boundary(xml[after])) continue;
        const auto close = closing_bracket(xml, after);
        if (!close) return std::nullopt;
        return xml.substr(at, *close - at + 1);
    }
    return std::nullopt;
}

std::optional<std::string> xml_attr_value(std::string_view tag, std::string_view name) {
    const std::string pattern = std::string(name) + "=\"";
    const std::size_t at = tag.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + pattern.size();
    const std::size_t end = tag.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return preservation::unescape_docx_xml(tag.substr(start, end - start));
}

std::optional<std::uint32_t> parse_style_u32(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto value = parse_digits(text, std::numeric_limits<std::uint32_t>::max());
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::int32_t> parse_style_i32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : std::numeric_limits<std::int32_t>::max();
    const auto value = parse_digits(text, limit);
    if (!value) return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(*value)) : static_cast<std::int32_t>(*value);
}

}  // namespace ondrel::docs::styles
