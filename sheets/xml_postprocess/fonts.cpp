#include "sheets/xml_postprocess/fonts.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/writer/package_entries.hpp"
#include "sheets/xml_postprocess/sheet_links.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <fmt/format.h>

namespace ondrel::sheets::xml_postprocess {

namespace {


std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string size_text(double size) {
    const double whole = std::round(size);
    if (std::fabs(size - whole) <= std::numeric_limits<double>::epsilon() && std::fabs(whole) < 1e15)
        return fmt::format("{}", static_cast<long long>(whole));
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, size, std::chars_format::fixed);
    return ec == std::errc{} ? std::string(buffer, end) : fmt::format("{}", size);
}

std::optional<std::string_view> quoted_after(std::string_view text, std::string_view opening) {
    const auto at = text.find(opening);
    if (at == std::string_view::npos) return std::nullopt;
    const auto start = at + opening.size();
    const auto close = text.find('"', start);
    if (close == std::string_view::npos) return std::nullopt;
    return text.substr(start, close - start);
}

bool contains_tag(std::string_view font, std::string_view name) {
    return font.find(fmt::format("<{}/>", name)) != std::string_view::npos ||
           font.find(fmt::format("<{} ", name)) != std::string_view::npos;
}

std::optional<std::uint8_t> charset_of(std::string_view v) {
    if (v.starts_with('+')) v.remove_prefix(1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || ec != std::errc{} || end != v.data() + v.size() || value > 255) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::string rewrite_font(std::string_view font, const FontMap& map) {
    const FontKey key = written_font_key(font);
    const auto it = map.find(key);
    if (it == map.end()) return std::string(font);
    const FontSetFlags& flags = it->second;
    std::string out(font);
    if (key.name == "Calibri" && !flags.name_set) out = remove_first_tag(out, "name");
    if (key.size == "11" && !flags.size_set) out = remove_first_tag(out, "sz");
    if (key.color == "T1" && !flags.color_set) out = remove_first_tag(out, "color");
    if (key.family == "2" && !flags.family_set) out = remove_first_tag(out, "family");
    if (key.scheme == "minor" && !flags.scheme_set) out = remove_first_tag(out, "scheme");
    return out;
}

}  // namespace

std::string font_color_key(std::string_view colour) {
    colour = text::trim(colour);
    if (colour.starts_with("theme:")) return fmt::format("T{}", colour.substr(6));
    while (colour.starts_with('#')) colour.remove_prefix(1);
    if (colour.size() == 8) colour.remove_prefix(2);
    return upper(colour);
}

void add_font_key(FontMap& map, const CellFormat& f) {
    FontKey key;
    if (f.color) key.color = font_color_key(*f.color);
    if (f.font_family) key.name = *f.font_family;
    if (f.font_size) key.size = size_text(*f.font_size);
    if (f.font_family_id) key.family = std::to_string(*f.font_family_id);
    if (f.font_scheme) key.scheme = *f.font_scheme;
    if (f.underline) {
        static constexpr std::string_view kNames[] = {"single", "double", "singleaccounting", "doubleaccounting"};
        key.underline = std::string(kNames[static_cast<std::size_t>(*f.underline)]);
    }
    key.vert_align = f.vert_align;
    key.charset = f.font_charset;
    key.bold = f.bold;
    key.italic = f.italic;
    key.strike = f.strike;
    FontSetFlags& flags = map[key];
    flags.name_set |= f.font_family.has_value();
    flags.size_set |= f.font_size.has_value();
    flags.color_set |= f.color.has_value();
    flags.family_set |= f.font_family_id.has_value();
    flags.scheme_set |= f.font_scheme.has_value();
}

std::optional<std::string_view> element_val_attr(std::string_view fragment, std::string_view name) {
    return quoted_after(fragment, fmt::format("<{} val=\"", name));
}

std::string remove_first_tag(std::string_view fragment, std::string_view name) {
    const std::string opening = fmt::format("<{}", name);
    const auto at = fragment.find(opening);
    if (at == std::string_view::npos) return std::string(fragment);
    const auto close = fragment.find('>', at);
    if (close == std::string_view::npos) return std::string(fragment);
    return std::string(fragment.substr(0, at)) + std::string(fragment.substr(close + 1));
}

FontKey written_font_key(std::string_view font) {
    FontKey key;
    if (const auto v = element_val_attr(font, "color")) key.color = font_color_key(*v);
    else if (const auto theme = quoted_after(font, "<color theme=\"")) key.color = fmt::format("T{}", *theme);
    else if (const auto rgb = quoted_after(font, "<color rgb=\"")) key.color = font_color_key(*rgb);
    if (const auto v = element_val_attr(font, "name")) key.name = *v;
    if (const auto v = element_val_attr(font, "sz")) key.size = *v;
    if (const auto v = element_val_attr(font, "family")) key.family = *v;
    if (const auto v = element_val_attr(font, "scheme")) key.scheme = *v;
    if (font.find("<u/>") != std::string_view::npos) key.underline = "single";
    else if (const auto v = element_val_attr(font, "u")) key.underline = detail::ascii_lower_copy(*v);
    if (const auto v = element_val_attr(font, "vertAlign")) key.vert_align = std::string(*v);
    if (const auto v = element_val_attr(font, "charset")) key.charset = charset_of(*v);
    key.bold = contains_tag(font, "b");
    key.italic = contains_tag(font, "i");
    key.strike = contains_tag(font, "strike");
    return key;
}

std::string trim_written_fonts(std::string_view text, const FontMap& map) {
    const auto start = text.find("<fonts");
    if (start == std::string_view::npos) return std::string(text);
    const auto close = text.find("</fonts>", start);
    if (close == std::string_view::npos) return std::string(text);
    const std::size_t block_end = close + 8;
    std::string out(text.substr(0, start));
    std::size_t cursor = start;
    bool first_font = true;
    while (true) {
        const auto at = text.find("<font", cursor);
        if (at == std::string_view::npos || at >= block_end) break;
        if (at + 5 < text.size() && text[at + 5] == 's') {
            out.append(text.substr(cursor, at + 5 - cursor));
            cursor = at + 5;
            continue;
        }
        const auto gt = text.find('>', at);
        if (gt == std::string_view::npos || gt >= block_end) break;
        std::size_t end = 0;
        if (text[gt - 1] == '/') {
            end = gt + 1;
        } else {
            const auto end_tag = text.find("</font>", gt);
            if (end_tag == std::string_view::npos || end_tag >= block_end) break;
            end = end_tag + 7;
        }
        out.append(text.substr(cursor, at - cursor));
        const std::string_view font = text.substr(at, end - at);
        if (first_font) {
            out.append(font);
            first_font = false;
        } else {
            out += rewrite_font(font, map);
        }
        cursor = end;
    }
    out.append(text.substr(cursor));
    return out;
}

std::expected<void, PostProcessError> inject_fonts(writer::PackageEntries& entries, const Workbook& workbook) {
    FontMap map;
    // Cells mostly share their format records: each record is keyed once.
    std::unordered_set<const void*> seen;
    for (const Sheet& sheet : workbook.sheets) {
        for (const Row& row : sheet.rows.get())
            for (const Cell& cell : row.cells)
                if (cell.format && seen.insert(cell.format.get()).second) add_font_key(map, cell.format->format);
        for (const ColumnFormatRange& range : sheet.column_formats) add_font_key(map, range.format);
        for (const auto& [row, format] : sheet.row_formats) add_font_key(map, format);
    }
    if (map.empty()) return {};
    auto text = entries.text(kStylesPart);
    if (!text) return std::unexpected(text.error());
    if (*text == nullptr) return {};
    **text = trim_written_fonts(**text, map);
    return {};
}

}  // namespace ondrel::sheets::xml_postprocess
