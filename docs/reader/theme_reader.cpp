// Theme colour and font schemes; see theme_reader.hpp.
#include "docs/reader/theme_reader.hpp"

#include <array>

#include "docs/notes/tag_scan.hpp"
#include "docs/preservation/drawing_scans.hpp"

namespace ondrel::docs::reader {
namespace {

using preservation::unescape_docx_xml;

constexpr std::array<std::string_view, 12> kSlots = {"dk1",     "lt1",     "dk2",     "lt2",  "accent1", "accent2",
                                                      "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"};

bool is_theme_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim_theme_blank(std::string_view text) {
    while (!text.empty() && is_theme_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_theme_blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string name_of(std::string_view element) {
    const auto end = notes::quoted_tag_end(element, 0);
    const std::string_view tag = element.substr(0, end.value_or(element.size()));
    const auto span = theme_attr_span(tag, "name");
    return span ? unescape_docx_xml(tag.substr(span->first, span->second - span->first)) : std::string{};
}

std::optional<ThemeColorSlot> color_slot(std::string_view scheme, std::string_view slot) {
    const std::string open = "<a:" + std::string(slot);
    const auto at = scheme.find(open);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t after = at + open.size();
    if (after >= scheme.size() || !notes::is_tag_name_end(scheme[after])) return std::nullopt;
    const auto start_end = notes::quoted_tag_end(scheme, at);
    if (!start_end) return std::nullopt;
    const auto close = scheme.find("</a:" + std::string(slot) + ">", *start_end);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view content = scheme.substr(*start_end, close - *start_end);
    if (const auto srgb = content.find("<a:srgbClr"); srgb != std::string_view::npos) {
        if (const auto tag_end = notes::quoted_tag_end(content, srgb)) {
            const std::string_view tag = content.substr(srgb, *tag_end - srgb);
            std::string_view body = tag;
            while (!body.empty() && body.back() == '>') body.remove_suffix(1);
            body = trim_theme_blank(body);
            const auto val = theme_val_attr(tag);
            if (body.ends_with('/') && val && trim_theme_blank(content) == trim_theme_blank(tag)) return ThemeColorSlot{std::string(slot), ThemeSrgb{*val}};
        }
    }
    return ThemeColorSlot{std::string(slot), ThemeRawColor{std::string(content)}};
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> theme_attr_span(std::string_view tag, std::string_view name) {
    const std::string pattern = std::string(name) + "=\"";
    std::size_t at = 0;
    while ((at = tag.find(pattern, at)) != std::string_view::npos) {
        if (at == 0 || is_theme_blank(tag[at - 1])) {
            const std::size_t from = at + pattern.size();
            const auto quote = tag.find('"', from);
            if (quote == std::string_view::npos) return std::nullopt;
            return std::pair{from, quote};
        }
        at += pattern.size();
    }
    return std::nullopt;
}

std::optional<std::string> theme_val_attr(std::string_view tag) {
    const auto span = theme_attr_span(tag, "val");
    if (!span) return std::nullopt;
    return unescape_docx_xml(tag.substr(span->first, span->second - span->first));
}

ThemeFontParts theme_font_parts(std::string_view font_scheme, std::string_view name) {
    ThemeFontParts out;
    const auto at = font_scheme.find("<a:" + std::string(name));
    if (at == std::string_view::npos) return out;
    const auto start_end = notes::quoted_tag_end(font_scheme, at);
    if (!start_end) return out;
    const auto close = font_scheme.find("</a:" + std::string(name) + ">", *start_end);
    if (close == std::string_view::npos) return out;
    const std::string_view content = font_scheme.substr(*start_end, close - *start_end);
    const auto latin = content.find("<a:latin");
    const auto latin_end = latin == std::string_view::npos ? std::nullopt : notes::quoted_tag_end(content, latin);
    if (!latin_end) {
        out.after_latin = std::string(content);
        return out;
    }
    out.before_latin = std::string(content.substr(0, latin));
    out.latin_tag = std::string(content.substr(latin, *latin_end - latin));
    out.after_latin = std::string(content.substr(*latin_end));
    return out;
}

std::string theme_font_typeface(const ThemeFontParts& font) {
    const auto span = theme_attr_span(font.latin_tag, "typeface");
    if (!span) return {};
    return unescape_docx_xml(std::string_view(font.latin_tag).substr(span->first, span->second - span->first));
}

std::optional<ThemeParts> parse_theme(std::string_view xml) {
    constexpr std::string_view kColorEnd = "</a:clrScheme>";
    constexpr std::string_view kFontEnd = "</a:fontScheme>";
    const auto color = xml.find("<a:clrScheme");
    if (color == std::string_view::npos) return std::nullopt;
    const auto color_close = xml.find(kColorEnd, color);
    if (color_close == std::string_view::npos) return std::nullopt;
    const std::size_t color_end = color_close + kColorEnd.size();
    const auto font = xml.find("<a:fontScheme", color_end);
    if (font == std::string_view::npos) return std::nullopt;
    const auto font_close = xml.find(kFontEnd, font);
    if (font_close == std::string_view::npos) return std::nullopt;
    const std::size_t font_end = font_close + kFontEnd.size();
    const std::string_view color_scheme = xml.substr(color, color_end - color);
    const std::string_view font_scheme = xml.substr(font, font_end - font);
    ThemeParts out;
    out.before_color_scheme = std::string(xml.substr(0, color));
    out.color_scheme_name = name_of(color_scheme);
    for (const std::string_view slot : kSlots) {
        if (auto found = color_slot(color_scheme, slot)) out.colors.push_back(std::move(*found));
    }
    out.between_schemes = std::string(xml.substr(color_end, font - color_end));
    out.font_scheme_name = name_of(font_scheme);
    out.major_font = theme_font_parts(font_scheme, "majorFont");
    out.minor_font = theme_font_parts(font_scheme, "minorFont");
    out.after_font_scheme = std::string(xml.substr(font_end));
    return out;
}

}  // namespace ondrel::docs::reader
