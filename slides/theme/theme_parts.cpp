#include "slides/theme/theme_parts.hpp"

#include <span>
#include <vector>

#include "core/text/utf8.hpp"
#include "slides/theme/builtin_themes.hpp"

namespace ondrel::slides {
namespace {

std::optional<std::string> first_latin_typeface(std::string_view text, std::string_view open, std::string_view close) {
    const std::size_t begin = text.find(open);
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t end = text.find(close, begin);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view block = text.substr(begin, end - begin);
    const std::size_t latin = block.find("<a:latin ");
    if (latin == std::string_view::npos) return std::nullopt;
    const std::string_view tag = block.substr(latin, block.find('>', latin) - latin);
    constexpr std::string_view key = "typeface=\"";
    const std::size_t value = tag.find(key);
    if (value == std::string_view::npos) return std::nullopt;
    const std::size_t quote = tag.find('"', value + key.size());
    if (quote == std::string_view::npos || quote == value + key.size()) return std::nullopt;
    return std::string(tag.substr(value + key.size(), quote - value - key.size()));
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

std::string apply_clr_map(const ClrMap& map, std::string_view slot) {
    if (slot == "dk1" || slot == "lt1" || slot == "dk2" || slot == "lt2") return std::string(slot);
    if (const auto found = map.find(slot); found != map.end()) return found->second;
    if (slot == "bg1") return "lt1";
    if (slot == "tx1") return "dk1";
    if (slot == "bg2") return "lt2";
    if (slot == "tx2") return "dk2";
    return std::string(slot);
}

ThemeFonts read_theme_fonts(std::string_view theme_xml) {
    if (!text::is_valid_utf8(theme_xml)) return {};
    return ThemeFonts{first_latin_typeface(theme_xml, "<a:majorFont>", "</a:majorFont>"),
                      first_latin_typeface(theme_xml, "<a:minorFont>", "</a:minorFont>")};
}

std::optional<std::string> start_tag_name_attr(std::string_view xml_text, std::string_view tag_prefix) {
    const std::size_t begin = xml_text.find(tag_prefix);
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t end = xml_text.find('>', begin);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view tag = xml_text.substr(begin, end - begin);
    constexpr std::string_view key = " name=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t quote = tag.find('"', at + key.size());
    if (quote == std::string_view::npos) return std::nullopt;
    std::string value(tag.substr(at + key.size(), quote - at - key.size()));
    replace_all(value, "&quot;", "\"");
    replace_all(value, "&lt;", "<");
    replace_all(value, "&gt;", ">");
    replace_all(value, "&amp;", "&");
    return value;
}

std::optional<std::pair<std::string, std::size_t>> match_builtin_theme(std::string_view theme_name,
                                                                       std::string_view color_scheme_name) {
    for (const auto& theme : builtin_theme_catalogue()) {
        const std::string full = "Ondrel " + std::string(theme.name);
        if (full != theme_name) continue;
        for (std::size_t i = 0; i < theme.variants.size(); ++i) {
            if (full + " " + theme.variants[i].id == color_scheme_name) return std::pair{theme.id, i};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace ondrel::slides
