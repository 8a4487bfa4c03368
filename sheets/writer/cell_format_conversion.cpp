#include "sheets/writer/cell_format_conversion.hpp"

#include "sheets/detail/ascii.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace ondrel::sheets::writer {

namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

template <class T, std::size_t N>
std::optional<T> lookup(const std::array<std::pair<std::string_view, T>, N>& table, std::string_view name) {
    if (name.empty()) return std::nullopt;
    const std::string lower = detail::ascii_lower_copy(name);
    for (const auto& [key, value] : table)
        if (key == lower) return value;
    return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, HAlign>, 10> kHAlign{{
    {"general", HAlign::none}, {"left", HAlign::left}, {"center", HAlign::center}, {"centre", HAlign::center},
    {"right", HAlign::right}, {"fill", HAlign::fill}, {"justify", HAlign::justify},
    {"centeracross", HAlign::center_across}, {"centercontinuous", HAlign::center_across},
    {"distributed", HAlign::distributed},
}};

constexpr std::array<std::pair<std::string_view, VAlign>, 7> kVAlign{{
    {"top", VAlign::top}, {"center", VAlign::center}, {"centre", VAlign::center}, {"middle", VAlign::center},
    {"bottom", VAlign::bottom}, {"justify", VAlign::justify}, {"distributed", VAlign::distributed},
}};

constexpr std::array<std::pair<std::string_view, BorderStyle>, 13> kBorder{{
    {"thin", BorderStyle::thin}, {"medium", BorderStyle::medium}, {"dashed", BorderStyle::dashed},
    {"dotted", BorderStyle::dotted}, {"thick", BorderStyle::thick}, {"double", BorderStyle::double_},
    {"hair", BorderStyle::hair}, {"mediumdashed", BorderStyle::medium_dashed}, {"dashdot", BorderStyle::dash_dot},
    {"mediumdashdot", BorderStyle::medium_dash_dot}, {"dashdotdot", BorderStyle::dash_dot_dot},
    {"mediumdashdotdot", BorderStyle::medium_dash_dot_dot}, {"slantdashdot", BorderStyle::slant_dash_dot},
}};

constexpr std::array<std::pair<std::string_view, FillPattern>, 19> kPattern{{
    {"none", FillPattern::none}, {"solid", FillPattern::solid}, {"mediumgray", FillPattern::medium_gray},
    {"darkgray", FillPattern::dark_gray}, {"lightgray", FillPattern::light_gray},
    {"darkhorizontal", FillPattern::dark_horizontal}, {"darkvertical", FillPattern::dark_vertical},
    {"darkdown", FillPattern::dark_down}, {"darkup", FillPattern::dark_up}, {"darkgrid", FillPattern::dark_grid},
    {"darktrellis", FillPattern::dark_trellis}, {"lighthorizontal", FillPattern::light_horizontal},
    {"lightvertical", FillPattern::light_vertical}, {"lightdown", FillPattern::light_down},
    {"lightup", FillPattern::light_up}, {"lightgrid", FillPattern::light_grid},
    {"lighttrellis", FillPattern::light_trellis}, {"gray125", FillPattern::gray_125},
    {"gray0625", FillPattern::gray_0625},
}};

void apply_edge(Side& side, const std::optional<BorderEdge>& edge) {
    if (!edge) return;
    const auto style = border_style_from_name(edge->style);
    if (!style) return;
    side.style = *style;
    if (edge->color) {
        if (const auto rgb = parse_color_rgb(*edge->color)) side.color = *rgb;
    }
}

Underline underline_of(UnderlineStyle u) {
    switch (u) {
        case UnderlineStyle::single: return Underline::single;
        case UnderlineStyle::double_: return Underline::double_;
        case UnderlineStyle::single_accounting: return Underline::single_accounting;
        case UnderlineStyle::double_accounting: return Underline::double_accounting;
    }
    return Underline::none;
}

bool has_edge(const CellBorders& b) { return b.top || b.right || b.bottom || b.left || b.diagonal; }

}  // namespace

std::optional<std::uint32_t> parse_color_rgb(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() == 8) text.remove_prefix(2);
    if (text.size() != 6) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

Script script_from_vert_align(std::string_view text) {
    const std::string lower = detail::ascii_lower_copy(trim(text));
    if (lower == "superscript") return Script::superscript;
    if (lower == "subscript") return Script::subscript;
    return Script::none;
}

std::optional<HAlign> align_from_name(std::string_view text) { return lookup(kHAlign, text); }

std::optional<VAlign> valign_from_name(std::string_view text) { return lookup(kVAlign, text); }

std::optional<BorderStyle> border_style_from_name(std::string_view text) { return lookup(kBorder, trim(text)); }

LibFormat apply_cell_borders(LibFormat format, const CellBorders& borders) {
    apply_edge(format.top, borders.top);
    apply_edge(format.right, borders.right);
    apply_edge(format.bottom, borders.bottom);
    apply_edge(format.left, borders.left);
    if (!borders.diagonal_up && !borders.diagonal_down) return format;
    format.diagonal_type = borders.diagonal_up && borders.diagonal_down ? DiagonalType::up_down
                           : borders.diagonal_up                       ? DiagonalType::up
                                                                       : DiagonalType::down;
    apply_edge(format.diagonal, borders.diagonal);
    return format;
}

LibFormat cell_format_to_writer_format(const CellFormat& f) {
    LibFormat out;
    out.bold = f.bold;
    out.italic = f.italic;
    if (f.underline) out.underline = underline_of(*f.underline);
    out.strike = f.strike;
    out.font_scheme = f.font_scheme;
    if (f.vert_align) out.script = script_from_vert_align(*f.vert_align);
    out.font_family = f.font_family_id;
    out.font_charset = f.font_charset;
    if (f.color) out.font_color = parse_color_rgb(*f.color);
    if (f.bg_color) out.bg_color = parse_color_rgb(*f.bg_color);
    // A pattern other than solid goes to the library with the format's colour as the pattern's
    // foreground, where the reader took it from; each format so keeps its own fill.
    if (f.pattern_type) {
        const auto pattern = lookup(kPattern, *f.pattern_type);
        if (pattern && *pattern != FillPattern::none && *pattern != FillPattern::solid) {
            out.pattern = *pattern;
            out.fg_color = std::exchange(out.bg_color, std::nullopt);
        }
    }
    if (f.align) {
        if (const auto a = align_from_name(*f.align)) {
            out.align = *a;
            out.align_general = *a == HAlign::none;
        }
    }
    out.num_format = f.num_format;
    out.font_name = f.font_family;
    out.font_size = f.font_size;
    if (f.borders) out = apply_cell_borders(std::move(out), *f.borders);
    if ((!f.borders || !has_edge(*f.borders)) && f.border) {
        const std::string lower = detail::ascii_lower_copy(*f.border);
        BorderStyle style = BorderStyle::none;
        if (lower == "all" || lower == "outside") style = BorderStyle::thin;
        else if (lower == "thick") style = BorderStyle::thick;
        else if (lower == "double") style = BorderStyle::double_;
        if (style != BorderStyle::none) out.top.style = out.right.style = out.bottom.style = out.left.style = style;
    }
    if (f.valign) {
        if (const auto v = valign_from_name(*f.valign)) out.valign = *v;
    }
    out.text_wrap = f.wrap_text;
    if (f.text_rotation) {
        const auto v = static_cast<std::uint16_t>(*f.text_rotation);
        if (v <= 90) out.rotation = static_cast<std::int16_t>(v);
        else if (v <= 180) out.rotation = static_cast<std::int16_t>(90 - static_cast<int>(v));
        else if (v == 255) out.rotation = 270;
    }
    if (f.indent) out.indent = *f.indent;
    out.shrink = f.shrink_to_fit;
    out.quote_prefix = f.quote_prefix;
    out.unlocked = f.locked.has_value() && !*f.locked;
    out.hidden = f.formula_hidden.value_or(false);
    return out;
}

std::size_t CellFormatHash::operator()(const CellFormat& f) const noexcept {
    // Equality compares every field; the hash only needs the ones that tell formats apart most.
    std::size_t h = std::hash<bool>{}(f.bold) * 31 + std::hash<bool>{}(f.italic);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    const auto text = [&mix](const std::optional<std::string>& s) { mix(s ? std::hash<std::string>{}(*s) : 1); };
    text(f.num_format);
    text(f.color);
    text(f.bg_color);
    text(f.font_family);
    text(f.align);
    text(f.valign);
    mix(f.font_size ? std::hash<double>{}(*f.font_size == 0 ? 0.0 : *f.font_size) : 2);
    mix(f.style_xf_id ? *f.style_xf_id : 0xffffffffULL);
    mix(f.borders.has_value());
    return h;
}

FormatId WriterFormatCache::get(const CellFormat& format) {
    if (const auto it = by_value_.find(format); it != by_value_.end()) return it->second;
    const FormatId id = book_.format(cell_format_to_writer_format(format));
    by_value_.emplace(format, id);
    return id;
}

FormatId WriterFormatCache::get(const FormatHandle& handle) {
    if (const auto it = by_handle_.find(handle.get()); it != by_handle_.end() && it->second) return *it->second;
    const FormatId id = get(handle->format);
    by_handle_[handle.get()] = id;
    return id;
}

std::optional<FormatId> WriterFormatCache::get_if_set(const FormatHandle& handle) {
    if (!handle) return std::nullopt;
    if (const auto it = by_handle_.find(handle.get()); it != by_handle_.end()) return it->second;
    std::optional<FormatId> id;
    if (!cell_format_is_default(handle->format)) id = get(handle->format);
    by_handle_.emplace(handle.get(), id);
    return id;
}

FormatId WriterFormatCache::date_format(const FormatHandle& handle, std::string_view default_num_format) {
    if (const auto it = dates_.find(handle.get()); it != dates_.end()) return it->second;
    FormatId id;
    if (handle && handle->format.num_format) {
        id = get(handle->format);
    } else {
        CellFormat copy = handle ? handle->format : CellFormat{};
        copy.num_format = std::string(default_num_format);
        id = get(copy);
    }
    dates_.emplace(handle.get(), id);
    return id;
}

}  // namespace ondrel::sheets::writer
