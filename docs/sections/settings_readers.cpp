// Document-wide settings read from package text; the rules are in settings_readers.hpp.
#include "docs/sections/settings_readers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"
#include "core/zip/package.hpp"
#include "docs/package/value_parsers.hpp"
#include "docs/protection/read_protection.hpp"
#include "docs/sections/sect_pr_splice.hpp"
#include "docs/sections/sections_reader.hpp"
#include "docs/sections/tag_attributes.hpp"

namespace ondrel::docs::sections {
namespace {

bool ends_element_name(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '/' || c == '>';
}

// The start tag from `at` through the first ">", absent without one.
std::optional<std::string_view> start_tag_at(std::string_view xml, std::size_t at) {
    const std::size_t close = xml.find('>', at);
    if (close == std::string_view::npos) return std::nullopt;
    return xml.substr(at, close - at + 1);
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// The header parts, by position in the central directory.
std::vector<std::string> header_entry_names(const zip::Archive& archive) {
    std::vector<std::string> names;
    for (const zip::Entry& entry : archive.entries()) {
        if (entry.name.starts_with("word/header") && entry.name.ends_with(".xml")) names.push_back(entry.name);
    }
    return names;
}

std::optional<double> parse_decimal(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The fill opacity in percent: 100 without a fill or its opacity; absent when it does not parse.
std::optional<int> shape_opacity_pct(std::string_view shape) {
    const std::size_t fill = shape.find("<v:fill");
    if (fill == std::string_view::npos) return 100;
    const std::size_t close = shape.find('>', fill);
    const std::string_view tag = close == std::string_view::npos ? std::string_view() : shape.substr(fill, close - fill);
    const auto value = vml_attr_value(tag, "opacity");
    if (!value) return 100;
    const std::string_view trimmed = text::trim(*value);
    std::optional<double> fraction;
    if (trimmed.ends_with('f')) {
        if (const auto fixed = parse_decimal(trimmed.substr(0, trimmed.size() - 1))) fraction = *fixed / 65536.0;
    } else {
        fraction = parse_decimal(trimmed);
    }
    if (!fraction || std::isnan(*fraction)) return std::nullopt;
    return static_cast<int>(std::round(std::clamp(*fraction, 0.0, 1.0) * 100.0));
}

std::optional<std::string> shape_font(std::string_view shape, std::size_t text_path) {
    constexpr std::string_view kFont = "font-family:";
    const std::size_t at = shape.find(kFont, text_path);
    if (at == std::string_view::npos) return std::nullopt;
    std::string rest(shape.substr(at + kFont.size()));
    for (std::size_t q = rest.find("&quot;"); q != std::string::npos; q = rest.find("&quot;", q + 1)) {
        rest.replace(q, 6, "\"");
    }
    std::string_view value = text::trim_start(rest);
    std::string_view name;
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
        value.remove_prefix(1);
        name = value.substr(0, value.find_first_of("\"'"));
    } else {
        name = value.substr(0, value.find_first_of("\";>"));
    }
    name = text::trim(name);
    if (name.empty() || text::equals_ignoring_ascii_case(name, "calibri")) return std::nullopt;
    return std::string(name);
}

std::optional<WatermarkStyle> shape_style(std::string_view shape, std::size_t text_path) {
    const std::string_view start_tag = shape.substr(0, shape.find('>'));
    WatermarkStyle style;
    if (const auto fill = vml_attr_value(start_tag, "fillcolor")) {
        std::string_view colour = *fill;
        while (colour.starts_with('#')) colour.remove_prefix(1);
        if (auto hex = hex_colour_upper(colour); hex && *hex != "C0C0C0") style.color = std::move(*hex);
    }
    if (const auto pct = shape_opacity_pct(shape); pct && *pct != 50) style.opacity_pct = static_cast<std::uint8_t>(*pct);
    const auto css = vml_attr_value(start_tag, "style");
    style.horizontal = !css || (css->find("rotation:315") == std::string::npos &&
                                css->find("rotation:-45") == std::string::npos);
    style.font_family = shape_font(shape, text_path);
    if (!style.color && !style.horizontal && !style.font_family && !style.opacity_pct) return std::nullopt;
    return style;
}

// The first text path that carries a string, with its enclosing shape.
struct WatermarkShape {
    std::size_t text_path = 0;  // within the header text
    std::optional<std::size_t> shape;
};

std::optional<WatermarkShape> find_text_path(std::string_view header) {
    for (std::size_t at = header.find("<v:textpath"); at != std::string_view::npos;
         at = header.find("<v:textpath", at + 1)) {
        const std::size_t close = header.find('>', at);
        const std::string_view tag = header.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
        if (tag.find(" string=\"") == std::string_view::npos) continue;
        const std::size_t shape = header.rfind("<v:shape ", at);
        return WatermarkShape{at, shape == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(shape)};
    }
    return std::nullopt;
}

// Runs `visit` on each readable header part in archive order until it answers; absent when an
// entry cannot be opened or no header answers.
template <class T, class Visit>
std::optional<T> first_header_answer(std::string_view package, Visit visit) {
    auto archive = zip::Archive::open_view(package);
    if (!archive) return std::nullopt;
    for (const std::string& name : header_entry_names(*archive)) {
        auto bytes = zip::read_zip_entry(*archive, name);
        if (!bytes) {
            if (bytes.error().kind == zip::PackageReadError::Kind::EntryIo) continue;
            return std::nullopt;
        }
        if (!text::is_valid_utf8(*bytes)) continue;
        if (auto answer = visit(std::string_view(*bytes))) return answer;
    }
    return std::nullopt;
}

}  // namespace

std::string decode_basic_entities(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool decoded = false;
        for (const auto& [entity, c] : kEntities) {
            if (text.substr(i).starts_with(entity)) {
                out.push_back(c);
                i += entity.size();
                decoded = true;
                break;
            }
        }
        if (!decoded) out.push_back(text[i++]);
    }
    return out;
}

std::optional<std::string> hex_colour_upper(std::string_view text) {
    const bool hex = text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
                         return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
                     });
    if (!hex) return std::nullopt;
    return ascii_upper(text);
}

std::optional<std::size_t> find_exact_element(std::string_view xml, std::string_view name, std::size_t from) {
    for (std::size_t at = xml.find(name, from); at != std::string_view::npos; at = xml.find(name, at + 1)) {
        const std::size_t after = at + name.size();
        if (after == xml.size() || ends_element_name(xml[after])) return at;
    }
    return std::nullopt;
}

std::optional<bool> on_off_element_value(std::string_view xml, std::string_view name) {
    const auto at = find_exact_element(xml, name);
    if (!at) return std::nullopt;
    const auto tag = start_tag_at(xml, *at);
    if (!tag) return false;
    const auto value = attr_text(*tag, "w:val");
    return !value || (*value != "0" && *value != "false");
}

std::uint32_t read_column_count(std::string_view document_xml) {
    const std::string_view section = last_sect_pr_text(document_xml);
    const std::size_t cols = section.find("<w:cols");
    if (cols == std::string_view::npos) return 1;
    constexpr std::string_view kNum = "w:num=\"";
    const std::size_t num = section.find(kNum, cols);
    if (num == std::string_view::npos) return 1;
    const std::size_t start = num + kNum.size();
    const std::size_t end = section.find('"', start);
    if (end == std::string_view::npos) return 1;
    const auto value = parse_plus_decimal(section.substr(start, end - start), UINT32_MAX);
    return value ? static_cast<std::uint32_t>(*value) : 1;
}

std::optional<std::string> page_background_color(std::string_view document_xml) {
    const std::size_t at = document_xml.find("<w:background");
    if (at == std::string_view::npos) return std::nullopt;
    const auto tag = start_tag_at(document_xml, at);
    if (!tag) return std::nullopt;
    const auto value = attr_text(*tag, "w:color");
    if (!value) return std::nullopt;
    const std::string_view colour = text::trim(*value);
    if (colour.empty() || text::equals_ignoring_ascii_case(colour, "auto")) return std::nullopt;
    return ascii_upper(colour);
}

std::optional<std::string> read_watermark_text(std::string_view package) {
    return first_header_answer<std::string>(package, [](std::string_view header) -> std::optional<std::string> {
        const std::size_t path = header.find("<v:textpath");
        if (path == std::string_view::npos) return std::nullopt;
        constexpr std::string_view kString = "string=\"";
        const std::size_t value = header.find(kString, path);
        if (value == std::string_view::npos) return std::nullopt;
        const std::size_t start = value + kString.size();
        const std::size_t end = header.find('"', start);
        if (end == std::string_view::npos) return std::nullopt;
        return decode_basic_entities(header.substr(start, end - start));
    });
}

std::optional<WatermarkStyle> parse_watermark_vml(std::string_view package) {
    // The first header with a shape decides, even when that shape matches the template.
    const auto found = first_header_answer<std::optional<WatermarkStyle>>(
        package, [](std::string_view header) -> std::optional<std::optional<WatermarkStyle>> {
            const auto path = find_text_path(header);
            if (!path || !path->shape) return std::nullopt;
            const std::size_t end = header.find("</v:shape>", path->text_path);
            const std::string_view shape =
                header.substr(*path->shape, end == std::string_view::npos ? std::string_view::npos : end - *path->shape);
            return shape_style(shape, path->text_path - *path->shape);
        });
    return found ? *found : std::nullopt;
}

std::optional<DocumentHyphenation> parse_hyphenation_settings(std::string_view settings_xml) {
    DocumentHyphenation out;
    const auto automatic = on_off_element_value(settings_xml, "<w:autoHyphenation");
    const auto caps = on_off_element_value(settings_xml, "<w:doNotHyphenateCaps");
    out.auto_hyphenation_present = automatic.has_value();
    out.do_not_hyphenate_caps_present = caps.has_value();
    out.auto_hyphenation = automatic.value_or(false);
    out.do_not_hyphenate_caps = caps.value_or(false);
    if (const auto zone = find_exact_element(settings_xml, "<w:hyphenationZone")) {
        if (const auto tag = start_tag_at(settings_xml, *zone)) out.hyphenation_zone_twips = attr_int(*tag, "w:val");
    }
    if (!out.auto_hyphenation_present && !out.do_not_hyphenate_caps_present && !out.hyphenation_zone_twips) {
        return std::nullopt;
    }
    return out;
}

bool write_protection_recommended(std::string_view settings_xml) {
    const auto at = find_exact_element(settings_xml, "<w:writeProtection");
    if (!at) return false;
    const auto tag = start_tag_at(settings_xml, *at);
    if (!tag) return false;
    const auto value = attr_text(*tag, "w:recommended");
    return value && (*value == "1" || *value == "on" || *value == "true");
}

bool even_and_odd_headers_on(std::string_view settings_xml) {
    return on_off_element_value(settings_xml, "<w:evenAndOddHeaders").value_or(false);
}

void read_document_settings(std::string_view package, const std::optional<std::string>& main_text,
                            Document& document) {
    document.protection = protection::read_document_protection(package);
    if (const auto settings = read_entry_text(package, "word/settings.xml")) {
        document.read_only_recommended = write_protection_recommended(*settings);
        document.hyphenation = parse_hyphenation_settings(*settings);
        document.even_and_odd_headers = even_and_odd_headers_on(*settings);
    }
    document.columns = main_text ? read_column_count(*main_text) : 1;
    document.page_background = main_text ? page_background_color(*main_text) : std::nullopt;
    document.watermark = read_watermark_text(package);
    document.watermark_style = document.watermark ? parse_watermark_vml(package) : std::nullopt;
}

}  // namespace ondrel::docs::sections
