#include "sheets/styles/cell_format.hpp"

#include "core/text/utf8.hpp"
#include "core/xml/escape.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/styles/color.hpp"

#include <cmath>

namespace ondrel::sheets::styles {
namespace {

using detail::ascii_iequals;

// Font sizes closer than this are one size.
constexpr double kSizeEpsilon = 2.220446049250313e-16;

std::optional<std::string> font_color(const RawFont& f, const std::vector<std::string>& theme_colors) {
    if (f.rgb) return f.rgb;
    return resolve_style_color(f.theme, f.tint, f.indexed, theme_colors);
}

void apply_font(const RawXf& xf, const RawFont& f, const RawFont& d, const std::vector<std::string>& theme_colors,
                CellFormat& out) {
    const bool applied = xf.apply_font;
    if (auto color = font_color(f, theme_colors)) {
        const auto default_color = font_color(d, theme_colors);
        if (applied || !default_color || *color != *default_color) out.color = std::move(color);
    }
    out.bold = f.bold;
    out.italic = f.italic;
    out.strike = f.strike;
    out.underline = f.underline;
    if (f.scheme && (applied || !ascii_iequals(*f.scheme, d.scheme.value_or("minor")))) out.font_scheme = f.scheme;
    if (f.name && (applied || !d.name || !ascii_iequals(*f.name, *d.name))) out.font_family = f.name;
    if (f.size && (applied || !d.size || !(std::fabs(*f.size - *d.size) <= kSizeEpsilon))) out.font_size = f.size;
    out.vert_align = f.vert_align;
    if (f.family && (applied || *f.family != d.family.value_or(2))) out.font_family_id = f.family;
    out.font_charset = f.charset;
}

std::optional<std::string> border_summary(const RawBorder& b) {
    for (const RawBorderEdge* e : {&b.left, &b.right, &b.top, &b.bottom}) {
        if (!e->style) continue;
        if (e->style->empty()) return std::nullopt;
        const std::string style = detail::ascii_lower_copy(*e->style);
        if (style == "double" || style == "thick") return style;
        if (style == "none") return std::nullopt;
        return "all";
    }
    return std::nullopt;
}

// The stop whose colour stands for the gradient on the grid: the only one, else the one at the
// smallest position (an absent or unparsable position counts as 0; the earliest wins ties).
const RawGradientStop& anchor_stop(const RawGradient& g) {
    const RawGradientStop* best = &g.stops.front();
    if (g.stops.size() == 1) return *best;
    const auto position = [](const RawGradientStop& s) {
        const auto p = s.position ? detail::parse_f64(*s.position) : std::nullopt;
        return p.value_or(0.0);
    };
    double best_pos = position(*best);
    for (const RawGradientStop& s : g.stops) {
        const double p = position(s);
        if (p < best_pos) {
            best = &s;
            best_pos = p;
        }
    }
    return *best;
}

std::optional<std::string> stop_color(const RawGradientStop& s, const std::vector<std::string>& theme_colors) {
    if (s.rgb) return normalize_rgb(*s.rgb);
    const auto theme = s.theme ? detail::parse_u32(*s.theme) : std::nullopt;
    const auto tint = s.tint ? detail::parse_f64(*s.tint) : std::nullopt;
    const auto indexed = s.indexed ? detail::parse_u32(*s.indexed) : std::nullopt;
    return resolve_style_color(theme, tint, indexed, theme_colors);
}

void apply_fill(const RawFill& g, const std::vector<std::string>& theme_colors, CellFormat& out) {
    out.bg_color = g.fg_rgb ? g.fg_rgb : resolve_style_color(g.fg_theme, g.fg_tint, g.fg_indexed, theme_colors);
    out.pattern_type = g.pattern_type;
    if (!g.gradient) return;
    out.gradient_fill_xml = rebuild_gradient_xml(*g.gradient);
    if (!out.bg_color && !g.gradient->stops.empty()) out.bg_color = stop_color(anchor_stop(*g.gradient), theme_colors);
}

}  // namespace

CellFormat xf_to_cell_format(const RawXf& xf, const StylesParseState& t, const std::vector<std::string>& theme_colors) {
    CellFormat out;
    if (xf.font_id < t.fonts.size()) apply_font(xf, t.fonts[xf.font_id], t.fonts[0], theme_colors, out);
    if (xf.border_id > 0 && xf.border_id < t.borders.size()) {
        const RawBorder& b = t.borders[xf.border_id];
        out.border = border_summary(b);
        CellBorders borders = cell_borders_from_raw(b);
        if (has_edge(borders)) out.borders = std::move(borders);
    }
    // Fills 0 and 1 are the reserved none and gray125 fills of every styles part.
    if (xf.fill_id > 1 && xf.fill_id < t.fills.size()) apply_fill(t.fills[xf.fill_id], theme_colors, out);
    out.num_format = xf_num_format(xf.num_fmt_id, t.num_formats);
    out.align = xf.horizontal;
    out.valign = xf.vertical;
    out.wrap_text = xf.wrap_text;
    out.text_rotation = xf.text_rotation;
    out.indent = xf.indent;
    out.shrink_to_fit = xf.shrink_to_fit;
    out.quote_prefix = xf.quote_prefix;
    out.locked = xf.locked;
    out.formula_hidden = xf.hidden;
    return out;
}

CellBorders cell_borders_from_raw(const RawBorder& raw) {
    CellBorders b;
    b.top = border_edge_from_raw(raw.top);
    b.right = border_edge_from_raw(raw.right);
    b.bottom = border_edge_from_raw(raw.bottom);
    b.left = border_edge_from_raw(raw.left);
    b.diagonal = border_edge_from_raw(raw.diagonal);
    b.diagonal_up = raw.diagonal_up;
    b.diagonal_down = raw.diagonal_down;
    return b;
}

bool has_edge(const CellBorders& b) { return b.top || b.right || b.bottom || b.left || b.diagonal; }

std::optional<BorderEdge> border_edge_from_raw(const RawBorderEdge& edge) {
    if (!edge.style || edge.style->empty() || ascii_iequals(*edge.style, "none")) return std::nullopt;
    BorderEdge out;
    out.style = *edge.style;
    if (edge.color) {
        const std::string_view c = *edge.color;
        out.color = normalize_rgb(text::is_valid_utf8(c) ? text::trim(c) : c);
    }
    return out;
}

std::optional<CellFormat> cell_format_at(const std::vector<CellFormat>& formats, std::size_t index) {
    if (index >= formats.size() || cell_format_is_default(formats[index])) return std::nullopt;
    return formats[index];
}

void push_xml_attr(std::string& buffer, std::string_view name, std::string_view value) {
    buffer.push_back(' ');
    buffer.append(name);
    buffer.append("=\"");
    xml::append_escaped_attribute(buffer, value);
    buffer.push_back('"');
}

std::string rebuild_gradient_xml(const RawGradient& g) {
    std::string out = "<gradientFill";
    const auto attr = [&out](std::string_view name, const std::optional<std::string>& v) {
        if (v) push_xml_attr(out, name, *v);
    };
    attr("type", g.type);
    attr("degree", g.degree);
    attr("left", g.left);
    attr("right", g.right);
    attr("top", g.top);
    attr("bottom", g.bottom);
    out.push_back('>');
    for (const RawGradientStop& s : g.stops) {
        out.append("<stop");
        attr("position", s.position);
        out.append("><color");
        attr("auto", s.auto_);
        attr("indexed", s.indexed);
        attr("rgb", s.rgb);
        attr("theme", s.theme);
        attr("tint", s.tint);
        out.append("/></stop>");
    }
    out.append("</gradientFill>");
    return out;
}

}  // namespace ondrel::sheets::styles
