#include "slides/reader/background.hpp"

#include "core/text/utf8.hpp"
#include "core/xml/reader.hpp"
#include "slides/reader/numbers.hpp"

namespace ondrel::slides {
namespace {

constexpr std::string_view no_fill_background = "<p:bg><p:bgPr><a:noFill/><a:effectLst/></p:bgPr></p:bg>";

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// The value after `prefix` (which ends with a double quote) up to the next double quote.
std::optional<std::string_view> quoted_after(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    const std::size_t end = text.find('"', prefix.size());
    if (end == std::string_view::npos) return std::nullopt;
    return text.substr(prefix.size(), end - prefix.size());
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Every a:schemeClr of value phClr becomes an a:srgbClr of `rgb`, its end tag included.
std::string scheme_placeholders_to_rgb(std::string_view fill, std::string_view rgb) {
    constexpr std::string_view open = "<a:schemeClr val=\"phClr\"";
    constexpr std::string_view close = "</a:schemeClr>";
    std::string out;
    std::size_t pos = 0;
    for (std::size_t at = fill.find(open); at != std::string_view::npos; at = fill.find(open, pos)) {
        out.append(fill.substr(pos, at - pos));
        out.append("<a:srgbClr val=\"").append(rgb).append("\"");
        pos = at + open.size();
        const std::size_t tag_end = fill.find('>', pos);
        if (tag_end == std::string_view::npos) break;
        const bool empty = tag_end > 0 && fill[tag_end - 1] == '/';
        out.append(fill.substr(pos, tag_end + 1 - pos));
        pos = tag_end + 1;
        if (empty) continue;
        const std::size_t end_tag = fill.find(close, pos);
        if (end_tag == std::string_view::npos) continue;
        out.append(fill.substr(pos, end_tag - pos)).append("</a:srgbClr>");
        pos = end_tag + close.size();
    }
    out.append(fill.substr(pos));
    return out;
}

std::optional<std::string> theme_fill_style(std::string_view theme, std::uint32_t idx) {
    const std::string_view list = idx >= 1001 ? "bgFillStyleLst" : "fillStyleLst";
    const std::size_t position = idx >= 1001 ? idx - 1001 : idx - 1;
    const std::string open = "<a:" + std::string(list) + ">";
    const std::size_t begin = theme.find(open);
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t content = begin + open.size();
    const std::size_t end = theme.find("</a:" + std::string(list) + ">", content);
    if (end == std::string_view::npos) return std::nullopt;
    return nth_top_level_element_xml(theme.substr(content, end - content), position);
}

}  // namespace

std::optional<std::string> resolve_background_xml(std::string_view part, std::optional<std::string_view> theme) {
    if (!text::is_valid_utf8(part)) return std::nullopt;
    const std::size_t bg_begin = part.find("<p:bg>");
    if (bg_begin == std::string_view::npos) return std::nullopt;
    constexpr std::string_view bg_close = "</p:bg>";
    const std::size_t bg_end = part.find(bg_close, bg_begin);
    if (bg_end == std::string_view::npos) return std::nullopt;
    const std::string_view fragment = part.substr(bg_begin, bg_end + bg_close.size() - bg_begin);

    const std::size_t ref = fragment.find("<p:bgRef");
    if (ref == std::string_view::npos) return std::string(fragment);
    const std::size_t ref_end = fragment.find('>', ref);
    if (ref_end == std::string_view::npos) return std::nullopt;
    const std::string_view ref_tag = fragment.substr(ref, ref_end - ref);
    const std::size_t idx_at = ref_tag.find("idx=\"");
    if (idx_at == std::string_view::npos) return std::nullopt;
    const std::size_t idx_close = ref_tag.find('"', idx_at + 5);
    if (idx_close == std::string_view::npos) return std::nullopt;
    const auto idx = parse_owned_u32(ref_tag.substr(idx_at + 5, idx_close - idx_at - 5));
    if (!idx) return std::nullopt;
    const std::size_t content_end = fragment.find("</p:bgRef>", ref_end + 1);
    if (content_end == std::string_view::npos) return std::nullopt;
    const std::string_view colour = trim_blanks(fragment.substr(ref_end + 1, content_end - ref_end - 1));

    if (!theme || !text::is_valid_utf8(*theme)) return std::nullopt;
    if (*idx == 0) return std::string(no_fill_background);
    auto fill = theme_fill_style(*theme, *idx);
    if (!fill) return std::nullopt;

    if (auto scheme = quoted_after(colour, "<a:schemeClr val=\"")) {
        replace_all(*fill, "val=\"phClr\"", "val=\"" + std::string(*scheme) + "\"");
    } else if (auto rgb = quoted_after(colour, "<a:srgbClr val=\"")) {
        *fill = scheme_placeholders_to_rgb(*fill, *rgb);
    } else {
        return std::string(fragment);
    }
    return "<p:bg><p:bgPr>" + *fill + "<a:effectLst/></p:bgPr></p:bg>";
}

std::optional<std::string> nth_top_level_element_xml(std::string_view xml_text, std::size_t n) {
    xml::Reader reader(xml_text, xml::ReaderOptions{.check_end_names = false, .validate_utf8 = false});
    std::size_t depth = 0;
    std::size_t count = 0;
    std::optional<std::size_t> wanted_begin;
    for (;;) {
        auto event = reader.next();
        if (!event || event->kind == xml::EventKind::EndOfInput) return std::nullopt;
        switch (event->kind) {
        case xml::EventKind::StartTag:
            if (depth == 0) {
                if (count == n) wanted_begin = event->begin;
                ++count;
            }
            ++depth;
            break;
        case xml::EventKind::EndTag:
            if (depth == 0) return std::nullopt;
            if (--depth == 0 && wanted_begin) return std::string(xml_text.substr(*wanted_begin, event->end - *wanted_begin));
            break;
        case xml::EventKind::EmptyTag:
            if (depth != 0) break;
            if (count == n) return std::string(event->markup(xml_text));
            ++count;
            break;
        default:
            break;
        }
    }
}

std::optional<std::string> master_style_level1_latin_typeface(std::string_view xml_text, std::string_view style_name) {
    const std::string open = "<p:" + std::string(style_name) + ">";
    const std::size_t begin = xml_text.find(open);
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t end = xml_text.find("</p:" + std::string(style_name) + ">", begin);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view block = xml_text.substr(begin, end - begin);
    const std::size_t level = block.find("<a:lvl1pPr");
    if (level == std::string_view::npos) return std::nullopt;
    const std::size_t level_end = block.find("</a:lvl1pPr>", level);
    if (level_end == std::string_view::npos) return std::nullopt;
    const std::string_view level_block = block.substr(level, level_end - level);
    const std::size_t latin = level_block.find("<a:latin ");
    if (latin == std::string_view::npos) return std::nullopt;
    constexpr std::string_view key = "typeface=\"";
    const std::size_t value = level_block.find(key, latin);
    if (value == std::string_view::npos) return std::nullopt;
    const std::size_t close = level_block.find('"', value + key.size());
    if (close == std::string_view::npos || close == value + key.size()) return std::nullopt;
    return std::string(level_block.substr(value + key.size(), close - value - key.size()));
}

}  // namespace ondrel::slides
