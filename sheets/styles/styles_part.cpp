#include "sheets/styles/styles_part.hpp"

#include "core/text/utf8.hpp"
#include "sheets/detail/decimal.hpp"
#include "sheets/detail/xml_attr.hpp"
#include "sheets/styles/color.hpp"
#include "sheets/xml_entities.hpp"

namespace ondrel::sheets::styles {
namespace {

using detail::attr_f64;
using detail::attr_text;
using detail::attr_u32;
using detail::parse_f64;
using detail::parse_u32;

std::optional<std::uint8_t> attr_trimmed_u8(const xml::Event& tag, std::string_view name) {
    const auto v = attr_text(tag, name);
    return v ? detail::parse_u8(text::trim(*v)) : std::nullopt;
}
std::optional<std::string> attr_rgb(const xml::Event& tag) {
    const auto v = attr_text(tag, "rgb");
    if (!v) return std::nullopt;
    return normalize_rgb(*v);
}

bool is_true_or_one(const std::optional<std::string>& v) { return v && (*v == "true" || *v == "1"); }

// An attribute that, when present, replaces its field with its parsed value (none when it does
// not parse); a missing attribute leaves the field alone.
template <class T, class Parse>
void replace_if_present(const xml::Event& tag, std::string_view name, std::optional<T>& field, Parse parse) {
    const auto raw = detail::raw_attr(tag, name);
    if (!raw) return;
    const auto v = detail::decode_attr_value(*raw);
    field = v ? parse(*v) : std::nullopt;
}

void replace_text_if_present(const xml::Event& tag, std::string_view name, std::optional<std::string>& field) {
    if (const auto raw = detail::raw_attr(tag, name)) field = detail::decode_attr_value(*raw);
}

RawBorderEdge* edge_named(RawBorder& border, std::string_view name) {
    if (name == "left") return &border.left;
    if (name == "right") return &border.right;
    if (name == "top") return &border.top;
    if (name == "bottom") return &border.bottom;
    if (name == "diagonal") return &border.diagonal;
    return nullptr;
}

bool is_side(std::string_view name) {
    return name == "left" || name == "right" || name == "top" || name == "bottom";
}

// One pass over the attributes: cell formats are by far the most numerous elements of the part.
RawXf xf_from_attributes(const xml::Event& tag) {
    static constexpr std::array<std::string_view, 7> kNames{"numFmtId", "fontId", "fillId",     "borderId",
                                                            "xfId",     "applyFont", "quotePrefix"};
    const auto [num_fmt, font, fill, border, xf_id, apply_font, quote] = detail::raw_attrs(tag, kNames);
    const auto text = [](std::optional<std::string_view> raw) {
        return raw ? detail::decode_attr_value(*raw) : std::nullopt;
    };
    const auto number = [&text](std::optional<std::string_view> raw) {
        const auto v = text(raw);
        return v ? parse_u32(*v) : std::nullopt;
    };
    RawXf xf;
    xf.num_fmt_id = number(num_fmt).value_or(0);
    xf.font_id = number(font).value_or(0);
    xf.fill_id = number(fill).value_or(0);
    xf.border_id = number(border).value_or(0);
    xf.xf_id = number(xf_id);
    xf.apply_font = text(apply_font) == "1";
    xf.quote_prefix = is_true_or_one(text(quote));
    return xf;
}

// ----- differential formats ------------------------------------------------------------------

// True when the element belongs to the differential-format rules (whatever its effect).
bool dxf_start_element(const xml::Event& tag, std::string_view name, StylesParseState& s) {
    if (name == "dxf") {
        s.open_dxf = RawDxf{};
        s.in_dxf_font = s.in_dxf_fill = s.in_dxf_border = false;
        s.dxf_edge_name.clear();
        s.pending_dxf_theme = DxfThemeColor{};
        return true;
    }
    if (name == "font") {
        s.in_dxf_font = true;
        return true;
    }
    if (name == "fill") {
        s.in_dxf_fill = true;
        return true;
    }
    if (name == "border") {
        s.in_dxf_border = true;
        s.dxf_edge_name.clear();
        if (s.open_dxf && !s.open_dxf->border) s.open_dxf->border = RawBorder{};
        return true;
    }
    if (name == "b" || name == "i") {
        if (s.in_dxf_font && s.open_dxf) {
            (name == "b" ? s.open_dxf->bold : s.open_dxf->italic) = read_bool_val_attr(tag).value_or(true);
        }
        return true;
    }
    if (name == "color") {
        if (s.in_dxf_border && !s.dxf_edge_name.empty()) {
            const auto rgb = attr_text(tag, "rgb");
            if (s.open_dxf && s.open_dxf->border && rgb) {
                if (RawBorderEdge* e = edge_named(*s.open_dxf->border, s.dxf_edge_name)) e->color = rgb;
            }
        } else if (s.in_dxf_font && s.open_dxf) {
            s.open_dxf->font_color = attr_rgb(tag);
        }
        return true;
    }
    if (is_side(name)) {
        if (s.in_dxf_border) {
            if (s.open_dxf && s.open_dxf->border) {
                edge_named(*s.open_dxf->border, name)->style = attr_text(tag, "style");
            }
            s.dxf_edge_name = name;
        }
        return true;
    }
    if (name == "fgColor" || name == "bgColor") {
        if (s.in_dxf_fill && s.open_dxf && !s.open_dxf->fill_color) {
            if (auto rgb = attr_rgb(tag)) s.open_dxf->fill_color = std::move(rgb);
            if (!s.open_dxf->fill_color && !s.pending_dxf_theme.theme) {
                if (const auto theme = attr_u32(tag, "theme")) s.pending_dxf_theme = {theme, attr_f64(tag, "tint")};
            }
        }
        return true;
    }
    if (name == "numFmt") {
        const auto code_text = attr_text(tag, "formatCode");
        std::optional<std::string_view> code;
        if (code_text) code = *code_text;
        auto resolved = resolve_num_format_code(code, attr_u32(tag, "numFmtId"), s.num_formats);
        if (s.open_dxf && resolved) s.open_dxf->num_format = std::move(resolved);
        return true;
    }
    if (name == "alignment") {
        if (s.open_dxf) {
            replace_text_if_present(tag, "horizontal", s.open_dxf->align_horizontal);
            replace_text_if_present(tag, "vertical", s.open_dxf->align_vertical);
        }
        return true;
    }
    // A dxf's pattern type changes nothing: its colour alone is kept.
    return name == "patternFill";
}

void dxf_end_element(std::string_view name, StylesParseState& s) {
    if (name == "dxf") {
        if (s.open_dxf) {
            s.dxfs.push_back(std::move(*s.open_dxf));
            s.dxf_theme_colors.push_back(s.pending_dxf_theme);
        }
        s.open_dxf.reset();
        s.in_dxf_font = s.in_dxf_fill = s.in_dxf_border = false;
        s.dxf_edge_name.clear();
        s.pending_dxf_theme = DxfThemeColor{};
    } else if (name == "dxfs") {
        s.in_dxfs = false;
    } else if (name == "font") {
        s.in_dxf_font = false;
    } else if (name == "fill") {
        s.in_dxf_fill = false;
    } else if (name == "border") {
        s.in_dxf_border = false;
        s.dxf_edge_name.clear();
    } else if (is_side(name) && s.in_dxf_border) {
        s.dxf_edge_name.clear();
    }
}

// ----- general rules, by section -------------------------------------------------------------

bool is_font_child(std::string_view name) {
    return name == "b" || name == "i" || name == "strike" || name == "u" || name == "sz" || name == "name" ||
           name == "scheme" || name == "vertAlign" || name == "family" || name == "charset";
}

void font_child(const xml::Event& tag, std::string_view name, RawFont& f) {
    if (name == "b" || name == "i" || name == "strike") {
        const bool v = read_bool_val_attr(tag).value_or(true);
        (name == "b" ? f.bold : name == "i" ? f.italic : f.strike) = v;
    } else if (name == "u") {
        f.underline = underline_val_attr(tag);
    } else if (name == "sz") {
        f.size = attr_f64(tag, "val");
    } else if (name == "name") {
        f.name = attr_text(tag, "val");
    } else if (name == "scheme") {
        f.scheme = attr_text(tag, "val");
    } else if (name == "vertAlign") {
        f.vert_align = attr_text(tag, "val");
    } else if (name == "family") {
        f.family = attr_trimmed_u8(tag, "val");
    } else if (name == "charset") {
        f.charset = attr_trimmed_u8(tag, "val");
    }
}

void color_element(const xml::Event& tag, StylesParseState& s) {
    if (s.in_fills && s.in_stop && s.open_gradient && !s.open_gradient->stops.empty()) {
        RawGradientStop& stop = s.open_gradient->stops.back();
        replace_text_if_present(tag, "rgb", stop.rgb);
        replace_text_if_present(tag, "theme", stop.theme);
        replace_text_if_present(tag, "tint", stop.tint);
        replace_text_if_present(tag, "indexed", stop.indexed);
        replace_text_if_present(tag, "auto", stop.auto_);
        return;
    }
    if (s.in_fonts && s.open_font) {
        RawFont& f = *s.open_font;
        f.rgb = attr_rgb(tag);
        replace_if_present(tag, "tint", f.tint, parse_f64);
        replace_if_present(tag, "theme", f.theme, parse_u32);
        replace_if_present(tag, "indexed", f.indexed, parse_u32);
        return;
    }
    if (s.in_borders && !s.edge_name.empty()) {
        const auto rgb = attr_text(tag, "rgb");
        if (s.open_border && rgb) {
            if (RawBorderEdge* e = edge_named(*s.open_border, s.edge_name)) e->color = rgb;
        }
    }
}

void pattern_fill(const xml::Event& tag, StylesParseState& s) {
    const auto raw = detail::raw_attr(tag, "patternType");
    if (!raw) return;
    const auto v = detail::decode_attr_value(*raw);
    if (v && *v == "solid") {
        s.fill_is_solid = true;
        return;
    }
    s.fill_is_solid = false;
    if (!v || v->empty() || *v == "gray125" || *v == "none") return;
    if (s.open_fill) s.open_fill->pattern_type = *v;
}

void fill_color(const xml::Event& tag, std::string_view name, StylesParseState& s) {
    if (!s.open_fill) return;
    RawFill& f = *s.open_fill;
    if (name == "fgColor") {
        if (s.fill_is_solid) {
            f.fg_rgb = attr_rgb(tag);
            replace_if_present(tag, "tint", f.fg_tint, parse_f64);
            replace_if_present(tag, "theme", f.fg_theme, parse_u32);
            replace_if_present(tag, "indexed", f.fg_indexed, parse_u32);
        } else if (f.pattern_type && !f.fg_rgb) {
            f.fg_rgb = attr_rgb(tag);
        }
        return;
    }
    // bgColor: in a solid fill, the colour when the foreground gave no rgb.
    if (s.fill_is_solid && !f.fg_rgb) f.fg_rgb = attr_rgb(tag);
}

void gradient_fill(const xml::Event& tag, StylesParseState& s) {
    RawGradient g;
    g.type = attr_text(tag, "type");
    g.degree = attr_text(tag, "degree");
    g.left = attr_text(tag, "left");
    g.right = attr_text(tag, "right");
    g.top = attr_text(tag, "top");
    g.bottom = attr_text(tag, "bottom");
    s.open_gradient = std::move(g);
}

void alignment(const xml::Event& tag, RawXf& xf) {
    replace_text_if_present(tag, "horizontal", xf.horizontal);
    replace_text_if_present(tag, "vertical", xf.vertical);
    if (detail::raw_attr(tag, "wrapText")) xf.wrap_text = is_true_or_one(attr_text(tag, "wrapText"));
    if (detail::raw_attr(tag, "shrinkToFit")) xf.shrink_to_fit = is_true_or_one(attr_text(tag, "shrinkToFit"));
    if (const auto v = attr_text(tag, "textRotation")) {
        if (const auto r = detail::parse_i16(*v)) xf.text_rotation = r;
    }
    if (const auto v = attr_text(tag, "indent")) {
        if (const auto n = detail::parse_u8(*v)) xf.indent = n;
    }
}

void protection(const xml::Event& tag, RawXf& xf) {
    if (detail::raw_attr(tag, "locked")) xf.locked = is_true_or_one(attr_text(tag, "locked"));
    if (detail::raw_attr(tag, "hidden")) xf.hidden = is_true_or_one(attr_text(tag, "hidden"));
}

void cell_style(const xml::Event& tag, StylesParseState& s) {
    const auto xf_id = attr_u32(tag, "xfId");
    const auto builtin_id = attr_u32(tag, "builtinId");
    if (builtin_id == 0u && !s.normal_style_xf) s.normal_style_xf = xf_id;
    if (!xf_id) return;
    RawCellStyle style;
    style.name = attr_text(tag, "name").value_or("");
    style.builtin_id = builtin_id;
    style.xf_id = *xf_id;
    style.custom_builtin = is_true_or_one(attr_text(tag, "customBuiltin"));
    style.hidden = is_true_or_one(attr_text(tag, "hidden"));
    s.cell_styles.push_back(std::move(style));
}

// qualified_local_name without the copy.
std::string_view local_name_view(std::string_view name) {
    if (!text::is_valid_utf8(name)) return {};
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

std::string qualified_local_name(std::string_view name) { return std::string(local_name_view(name)); }

std::optional<UnderlineStyle> underline_val_attr(const xml::Event& tag) {
    const auto v = attr_text(tag, "val");
    if (!v) return UnderlineStyle::single;
    return parse_underline(*v);
}

bool parse_diagonal_flag(std::string_view text) {
    const std::string_view t = text::is_valid_utf8(text) ? text::trim(text) : text;
    return t == "1" || t == "on" || t == "true";
}

void styles_start_element(const xml::Event& tag, std::string_view name, StylesParseState& s) {
    if (s.in_dxfs && dxf_start_element(tag, name, s)) return;

    if (name == "numFmts") {
        s.in_num_fmts = true;
    } else if (name == "numFmt") {
        if (!s.in_num_fmts) return;
        auto code = attr_text(tag, "formatCode");
        const auto id = attr_u32(tag, "numFmtId");
        if (code && id) s.num_formats[*id] = std::move(*code);
    } else if (name == "fonts") {
        s.in_fonts = true;
    } else if (name == "font") {
        if (s.in_fonts) s.open_font = RawFont{};
    } else if (is_font_child(name)) {
        if (s.in_fonts && s.open_font) font_child(tag, name, *s.open_font);
    } else if (name == "color") {
        color_element(tag, s);
    } else if (name == "fills") {
        s.in_fills = true;
    } else if (name == "fill") {
        if (!s.in_fills) return;
        s.open_fill = RawFill{};
        s.fill_is_solid = false;
    } else if (name == "patternFill") {
        if (s.in_fills) pattern_fill(tag, s);
    } else if (name == "fgColor" || name == "bgColor") {
        if (s.in_fills) fill_color(tag, name, s);
    } else if (name == "gradientFill") {
        if (s.in_fills) gradient_fill(tag, s);
    } else if (name == "stop") {
        if (!s.in_fills || !s.open_gradient) return;
        RawGradientStop stop;
        stop.position = attr_text(tag, "position");
        s.open_gradient->stops.push_back(std::move(stop));
        s.in_stop = true;
    } else if (name == "borders") {
        s.in_borders = true;
    } else if (name == "border") {
        if (!s.in_borders) return;
        RawBorder b;
        b.diagonal_up = parse_diagonal_flag(attr_text(tag, "diagonalUp").value_or(""));
        b.diagonal_down = parse_diagonal_flag(attr_text(tag, "diagonalDown").value_or(""));
        s.open_border = std::move(b);
    } else if (is_side(name) || name == "diagonal") {
        if (!s.in_borders || !s.open_border) return;
        edge_named(*s.open_border, name)->style = attr_text(tag, "style");
        s.edge_name = name;
    } else if (name == "cellXfs") {
        s.in_cell_xfs = true;
    } else if (name == "cellStyleXfs") {
        s.in_cell_style_xfs = true;
    } else if (name == "xf") {
        if (s.in_cell_xfs || s.in_cell_style_xfs) s.open_xf = xf_from_attributes(tag);
    } else if (name == "alignment") {
        if ((s.in_cell_xfs || s.in_cell_style_xfs) && s.open_xf) alignment(tag, *s.open_xf);
    } else if (name == "protection") {
        if ((s.in_cell_xfs || s.in_cell_style_xfs) && s.open_xf) protection(tag, *s.open_xf);
    } else if (name == "cellStyle") {
        cell_style(tag, s);
    } else if (name == "dxfs") {
        s.in_dxfs = true;
    }
}

void styles_end_element(std::string_view name, StylesParseState& s) {
    if (s.in_dxfs) {
        dxf_end_element(name, s);
        return;
    }
    if (name == "font") {
        if (s.open_font) s.fonts.push_back(std::move(*s.open_font));
        s.open_font.reset();
    } else if (name == "fill") {
        s.open_gradient.reset();
        s.in_stop = false;
        if (s.open_fill) s.fills.push_back(std::move(*s.open_fill));
        s.open_fill.reset();
        s.fill_is_solid = false;
    } else if (name == "gradientFill") {
        if (!s.in_fills) return;
        if (s.open_fill && s.open_gradient) s.open_fill->gradient = std::move(s.open_gradient);
        s.open_gradient.reset();
        s.in_stop = false;
    } else if (name == "stop") {
        if (s.in_fills) s.in_stop = false;
    } else if (name == "fonts") {
        s.in_fonts = false;
    } else if (name == "fills") {
        s.in_fills = false;
    } else if (name == "borders") {
        s.in_borders = false;
    } else if (name == "numFmts") {
        s.in_num_fmts = false;
    } else if (name == "cellXfs") {
        s.in_cell_xfs = false;
    } else if (name == "cellStyleXfs") {
        s.in_cell_style_xfs = false;
    } else if (name == "border") {
        if (!s.in_borders) return;
        if (s.open_border) s.borders.push_back(std::move(*s.open_border));
        s.open_border.reset();
        s.edge_name.clear();
    } else if (is_side(name) || name == "diagonal") {
        if (s.in_borders) s.edge_name.clear();
    } else if (name == "xf") {
        if (s.open_xf) {
            if (s.in_cell_xfs) {
                s.cell_xfs.push_back(std::move(*s.open_xf));
            } else if (s.in_cell_style_xfs) {
                s.cell_style_xfs.push_back(std::move(*s.open_xf));
            }
        }
        s.open_xf.reset();
    }
}

Result<StylesParseState, xml::XmlError> read_styles_part(std::string_view bytes) {
    StylesParseState state;
    // Values that are not UTF-8 count as absent attribute by attribute; they do not end the read.
    xml::Reader reader(bytes, xml::ReaderOptions{.check_end_names = true, .validate_utf8 = false});
    for (;;) {
        auto ev = reader.next();
        if (!ev) return std::unexpected(ev.error());
        switch (ev->kind) {
        case xml::EventKind::EndOfInput: return state;
        case xml::EventKind::StartTag: styles_start_element(*ev, local_name_view(ev->name), state); break;
        case xml::EventKind::EmptyTag: {
            const std::string_view name = local_name_view(ev->name);
            styles_start_element(*ev, name, state);
            styles_end_element(name, state);
            break;
        }
        case xml::EventKind::EndTag: styles_end_element(local_name_view(ev->name), state); break;
        default: break;
        }
    }
}

}  // namespace ondrel::sheets::styles
