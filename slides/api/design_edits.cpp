#include "slides/api/design_edits.hpp"

#include <algorithm>

#include "core/text/utf8.hpp"
#include "slides/writer/xml_text.hpp"

namespace ondrel::slides::api {
namespace {

// Without a leading "#", upper-cased.
std::string normalized_color(std::string_view color) {
    if (color.starts_with('#')) color.remove_prefix(1);
    std::string out(color);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool is_hex_color(std::string_view color) {
    return color.size() == 6 &&
           std::ranges::all_of(color, [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// The text with the typeface of the first "<a:latin " inside the named section replaced.
void replace_latin_typeface(std::string& theme, std::string_view section, std::string_view font) {
    if (font.empty()) return;
    const std::string open = "<a:" + std::string(section) + ">";
    const std::string close = "</a:" + std::string(section) + ">";
    const std::size_t begin = theme.find(open);
    if (begin == std::string::npos) return;
    const std::size_t end = theme.find(close, begin);
    if (end == std::string::npos) return;
    const std::size_t latin = theme.find("<a:latin ", begin);
    if (latin == std::string::npos || latin > end) return;
    const std::size_t tag_end = theme.find('>', latin);
    constexpr std::string_view key = "typeface=\"";
    const std::size_t value = theme.find(key, latin);
    if (value == std::string::npos || value > tag_end) return;
    const std::size_t value_begin = value + key.size();
    const std::size_t value_end = theme.find('"', value_begin);
    if (value_end == std::string::npos || value_end > tag_end) return;
    theme.replace(value_begin, value_end - value_begin, xml_escape(font));
}

}  // namespace

std::string apply_theme_color_edit(std::string_view theme, const std::vector<std::pair<std::string, std::string>>& colors) {
    std::string out(theme);
    for (const auto& [slot, color] : colors) {
        const std::string value = normalized_color(color);
        if (value.size() != 6) continue;
        const std::string open = "<a:" + slot + ">";
        const std::string close = "</a:" + slot + ">";
        const std::size_t begin = out.find(open);
        if (begin == std::string::npos) continue;
        const std::size_t content = begin + open.size();
        const std::size_t end = out.find(close, content);
        if (end == std::string::npos) continue;
        out.replace(content, end - content, "<a:srgbClr val=\"" + xml_escape(value) + "\"/>");
    }
    return out;
}

std::string apply_theme_font_edit(std::string_view theme, std::string_view major_font, std::string_view minor_font) {
    std::string out(theme);
    replace_latin_typeface(out, "majorFont", major_font);
    replace_latin_typeface(out, "minorFont", minor_font);
    return out;
}

std::string apply_master_background_edit(std::string_view master, std::string_view color) {
    const std::string value = normalized_color(color);
    if (!is_hex_color(value)) return std::string(master);
    const std::string background = "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"" + value +
                                   "\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
    std::string out(master);
    std::size_t begin = out.find("<p:bg>");
    if (begin == std::string::npos) begin = out.find("<p:bg ");
    if (begin != std::string::npos) {
        const std::size_t close = out.find("</p:bg>", begin);
        const std::size_t tag_end = out.find('>', begin);
        const bool empty_element = tag_end != std::string::npos && out[tag_end - 1] == '/';
        const std::size_t end = empty_element ? tag_end + 1
                                : close == std::string::npos ? std::string::npos
                                                             : close + std::string_view("</p:bg>").size();
        if (end != std::string::npos) {
            out.replace(begin, end - begin, background);
            return out;
        }
    }
    std::size_t csld = out.find("<p:cSld>");
    if (csld == std::string::npos) csld = out.find("<p:cSld ");
    if (csld == std::string::npos) return out;
    const std::size_t tag_end = out.find('>', csld);
    if (tag_end == std::string::npos || out[tag_end - 1] == '/') return out;
    out.insert(tag_end + 1, background);
    return out;
}

std::optional<std::string> first_part_with_prefix(const std::map<std::string, std::string>& parts,
                                                  std::string_view prefix) {
    for (auto it = parts.lower_bound(std::string(prefix)); it != parts.end() && it->first.starts_with(prefix); ++it) {
        if (it->first.ends_with(".xml")) return it->first;
    }
    return std::nullopt;
}

void apply_master_theme_edit(const Presentation& presentation, std::map<std::string, std::string>& parts) {
    if (!presentation.master_theme_edit) return;
    const MasterThemeEdit& edit = *presentation.master_theme_edit;
    if (!edit.colors.empty() || !edit.major_font.empty() || !edit.minor_font.empty()) {
        const auto theme = first_part_with_prefix(parts, "ppt/theme/");
        if (theme && text::is_valid_utf8(parts[*theme])) {
            std::string text = parts[*theme];
            if (!edit.colors.empty()) text = apply_theme_color_edit(text, edit.colors);
            if (!edit.major_font.empty() || !edit.minor_font.empty()) {
                text = apply_theme_font_edit(text, edit.major_font, edit.minor_font);
            }
            parts[*theme] = std::move(text);
        }
    }
    if (edit.background_color) {
        const auto master = first_part_with_prefix(parts, "ppt/slideMasters/");
        if (master && text::is_valid_utf8(parts[*master])) {
            parts[*master] = apply_master_background_edit(parts[*master], *edit.background_color);
        }
    }
}

}  // namespace ondrel::slides::api
