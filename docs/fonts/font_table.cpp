#include "docs/fonts/font_table.hpp"

#include <algorithm>
#include <span>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "ooxml/fontes_embutidas/font_key.hpp"

namespace ondrel::docs::fonts {
namespace {

struct EmbedElement {
    std::string_view element;
    std::string_view style;
};
constexpr std::array<EmbedElement, 4> kEmbedElements = {{
    {"w:embedRegular", "regular"},
    {"w:embedBold", "bold"},
    {"w:embedItalic", "italic"},
    {"w:embedBoldItalic", "bolditalic"},
}};

bool ends_name(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/' || c == '>'; }

void scan_embeds(std::string_view content, const std::string& font_name, std::vector<FontTableEmbed>& out) {
    for (const EmbedElement& embed : kEmbedElements) {
        const std::string open = "<" + std::string(embed.element);
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = content.find(open, from);
            if (at == std::string_view::npos) break;
            const std::size_t after = at + open.size();
            if (after >= content.size() || !ends_name(content[after])) {
                from = after;
                continue;
            }
            const std::size_t close = content.find('>', after);
            if (close == std::string_view::npos) break;
            const std::string_view tag = content.substr(at, close - at + 1);
            if (auto id = fonts_quoted_attr_value(tag, "r:id")) {
                out.push_back({font_name, std::string(embed.style), std::move(*id), fonts_quoted_attr_value(tag, "w:fontKey")});
            }
            from = close + 1;
        }
    }
}

bool is_font_signature(std::string_view data) {
    return data.starts_with(std::string_view("\x00\x01\x00\x00", 4)) || data.starts_with("true") ||
           data.starts_with("OTTO") || data.starts_with("ttcf");
}

}  // namespace

std::optional<std::string> fonts_quoted_attr_value(std::string_view tag, std::string_view name) {
    const std::string pattern = std::string(name) + "=";
    const std::size_t at = tag.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t quote_at = at + pattern.size();
    if (quote_at >= tag.size() || (tag[quote_at] != '"' && tag[quote_at] != '\'')) return std::nullopt;
    const std::size_t end = tag.find(tag[quote_at], quote_at + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(tag.substr(quote_at + 1, end - quote_at - 1));
}

std::vector<FontTableEmbed> parse_font_table(std::string_view font_table_xml) {
    const std::string text = text::to_utf8_lossy(font_table_xml);
    const std::string_view xml(text);
    std::vector<FontTableEmbed> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = xml.find("<w:font", from);
        if (at == std::string_view::npos) break;
        const std::size_t close = xml.find('>', at);
        if (close == std::string_view::npos) break;
        const std::string_view tag = xml.substr(at, close - at + 1);
        from = close + 1;
        if (xml[close - 1] == '/') continue;
        const auto name = fonts_quoted_attr_value(tag, "w:name");
        if (!name) continue;
        const std::size_t end = xml.find("</w:font>", from);
        const std::string_view content = xml.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        scan_embeds(content, *name, out);
        if (end == std::string_view::npos) break;
        from = end + std::string_view("</w:font>").size();
    }
    return out;
}

std::map<std::string, std::string> font_table_relationships(std::string_view rels_xml) {
    const std::string text = text::to_utf8_lossy(rels_xml);
    const std::string_view xml(text);
    std::map<std::string, std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = xml.find("<Relationship", from);
        if (at == std::string_view::npos) break;
        const std::size_t close = xml.find('>', at);
        if (close == std::string_view::npos) break;
        const std::string_view tag = xml.substr(at, close - at + 1);
        auto id = fonts_quoted_attr_value(tag, "Id");
        auto target = fonts_quoted_attr_value(tag, "Target");
        if (id && target) out[std::move(*id)] = std::move(*target);
        from = close + 1;
    }
    return out;
}

std::string font_part_path(std::string_view target) {
    if (target.starts_with('/')) return std::string(target.substr(1));
    return "word/" + std::string(target);
}

EmbeddedFontParts embedded_font_part_paths(std::string_view font_table_xml, std::optional<std::string_view> rels_xml) {
    const auto relationships = rels_xml ? font_table_relationships(*rels_xml) : std::map<std::string, std::string>{};
    EmbeddedFontParts out;
    const auto add_once = [](std::vector<std::string>& list, std::string value) {
        if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
    };
    for (const FontTableEmbed& embed : parse_font_table(font_table_xml)) {
        const auto found = relationships.find(embed.r_id);
        if (found != relationships.end()) {
            add_once(out.paths, font_part_path(found->second));
        } else {
            add_once(out.unresolved_ids, embed.r_id);
        }
    }
    return out;
}

std::optional<std::array<std::uint8_t, 16>> parse_font_key(std::string_view key) {
    std::string digits;
    for (const char c : key) {
        if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')) {
            digits.push_back(c);
        } else if (c != ' ' && c != '-' && c != '{' && c != '}') {
            return std::nullopt;
        }
    }
    if (digits.size() != 32) return std::nullopt;
    const auto nibble = [](char c) -> std::uint8_t {
        return static_cast<std::uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    };
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(nibble(digits[2 * i]) << 4 | nibble(digits[2 * i + 1]));
    return bytes;
}

std::optional<std::string> deobfuscate_embedded_font(std::string_view data, std::string_view key) {
    const auto bytes = parse_font_key(key);
    if (!bytes || data.size() < 32) return std::nullopt;
    const auto restored = ooxml::obfuscate_embedded_font(
        std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), *bytes);
    std::string out(restored.begin(), restored.end());
    if (!is_font_signature(out)) return std::nullopt;
    return out;
}

FontFormat font_format_from_extension(std::string_view extension) {
    if (text::equals_ignoring_ascii_case(extension, "ttf")) return FontFormat::TrueType;
    if (text::equals_ignoring_ascii_case(extension, "otf")) return FontFormat::OpenType;
    return FontFormat::Other;
}

}  // namespace ondrel::docs::fonts
