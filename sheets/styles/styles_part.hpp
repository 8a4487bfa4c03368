#pragma once
// The styles part (xl/styles.xml) read into raw tables: number formats, fonts, fills, borders,
// the cell and cell-style xf lists, named cell styles and differential formats. Each table keeps
// file order so that the file's numeric ids (fontId, fillId, borderId, a cell's style index,
// dxfId) index it directly. Nothing is converted into model formats here and no colour is
// resolved: colours are kept as their parts (rgb, theme, tint, indexed) until the theme is known.
//
// The reader is driven one element at a time: styles_start_element for a start tag,
// styles_end_element for an end tag, both for an empty tag. It trusts nothing in the file: count
// attributes are never read (list lengths come from the elements present), unparsable numbers
// become none or 0, values that are not UTF-8 count as absent, unknown elements are skipped, and
// a record still open at the end of input is not kept.
#include "core/result.hpp"
#include "core/xml/reader.hpp"
#include "sheets/model/format.hpp"
#include "sheets/styles/num_format.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::styles {

struct RawFont {
    std::optional<double> size;
    std::optional<std::string> name;
    std::optional<std::string> scheme;
    std::optional<std::string> vert_align;
    std::optional<std::string> rgb;  // normalised
    std::optional<std::uint32_t> theme;
    std::optional<double> tint;
    std::optional<std::uint32_t> indexed;
    std::optional<std::uint8_t> family;
    std::optional<std::uint8_t> charset;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    std::optional<UnderlineStyle> underline;
    bool operator==(const RawFont&) const = default;
};

// Texts exactly as written (entities resolved): a gradient is rebuilt from them for the save.
struct RawGradientStop {
    std::optional<std::string> position;
    std::optional<std::string> rgb;
    std::optional<std::string> theme;
    std::optional<std::string> tint;
    std::optional<std::string> indexed;
    std::optional<std::string> auto_;
    bool operator==(const RawGradientStop&) const = default;
};

struct RawGradient {
    std::optional<std::string> type;
    std::optional<std::string> degree;
    std::optional<std::string> left;
    std::optional<std::string> right;
    std::optional<std::string> top;
    std::optional<std::string> bottom;
    std::vector<RawGradientStop> stops;
    bool operator==(const RawGradient&) const = default;
};

struct RawFill {
    std::optional<std::string> fg_rgb;  // normalised
    std::optional<std::uint32_t> fg_theme;
    std::optional<double> fg_tint;
    std::optional<std::uint32_t> fg_indexed;
    std::optional<std::string> pattern_type;  // only patterns other than solid, gray125 and none
    std::optional<RawGradient> gradient;
    bool operator==(const RawFill&) const = default;
};

struct RawBorderEdge {
    std::optional<std::string> style;  // as written
    std::optional<std::string> color;  // the rgb attribute as written
    bool operator==(const RawBorderEdge&) const = default;
};

struct RawBorder {
    RawBorderEdge left;
    RawBorderEdge right;
    RawBorderEdge top;
    RawBorderEdge bottom;
    RawBorderEdge diagonal;
    bool diagonal_up = false;
    bool diagonal_down = false;
    bool operator==(const RawBorder&) const = default;
};

struct RawXf {
    std::uint32_t num_fmt_id = 0;
    std::uint32_t font_id = 0;
    std::uint32_t fill_id = 0;
    std::uint32_t border_id = 0;
    std::optional<std::uint32_t> xf_id;
    bool apply_font = false;
    bool quote_prefix = false;
    std::optional<std::string> horizontal;
    std::optional<std::string> vertical;
    std::optional<std::int16_t> text_rotation;
    std::optional<std::uint8_t> indent;
    bool wrap_text = false;
    bool shrink_to_fit = false;
    std::optional<bool> locked;
    std::optional<bool> hidden;
    bool operator==(const RawXf&) const = default;
};

struct RawCellStyle {
    std::string name;  // empty when the attribute is absent
    std::optional<std::uint32_t> builtin_id;
    std::uint32_t xf_id = 0;
    bool custom_builtin = false;
    bool hidden = false;
    bool operator==(const RawCellStyle&) const = default;
};

// A differential format as read. Only the left, right, top and bottom edges of its border are
// ever filled; a fill given only as a theme colour waits in DxfThemeColor until the theme is known.
struct RawDxf {
    std::optional<std::string> font_color;
    std::optional<std::string> fill_color;
    std::optional<std::string> num_format;
    std::optional<std::string> align_horizontal;
    std::optional<std::string> align_vertical;
    std::optional<RawBorder> border;
    std::optional<bool> bold;
    std::optional<bool> italic;
    bool operator==(const RawDxf&) const = default;
};

struct DxfThemeColor {
    std::optional<std::uint32_t> theme;
    std::optional<double> tint;
    bool operator==(const DxfThemeColor&) const = default;
};

struct StylesParseState {
    // Tables, in file order.
    std::vector<RawFont> fonts;
    std::vector<RawFill> fills;
    std::vector<RawBorder> borders;
    std::vector<RawXf> cell_xfs;
    std::vector<RawXf> cell_style_xfs;
    std::vector<RawCellStyle> cell_styles;
    std::vector<RawDxf> dxfs;
    std::vector<DxfThemeColor> dxf_theme_colors;  // one per dxf, parallel to dxfs
    NumFormatMap num_formats;                     // a later numFmt of the same id replaces
    // xfId of the first cellStyle with builtinId 0 whose xfId parses.
    std::optional<std::uint32_t> normal_style_xf;

    // Records open between their start and end elements, and where the reader stands.
    std::optional<RawFont> open_font;
    std::optional<RawFill> open_fill;
    std::optional<RawGradient> open_gradient;
    std::optional<RawBorder> open_border;
    std::optional<RawXf> open_xf;
    std::optional<RawDxf> open_dxf;
    std::string edge_name;
    std::string dxf_edge_name;
    DxfThemeColor pending_dxf_theme;
    bool in_cell_style_xfs = false;
    bool in_fonts = false;
    bool in_fills = false;
    bool in_cell_xfs = false;
    bool in_num_fmts = false;
    bool in_dxfs = false;
    bool in_borders = false;
    bool in_stop = false;
    bool fill_is_solid = false;
    bool in_dxf_font = false;
    bool in_dxf_fill = false;
    bool in_dxf_border = false;
};

// The text after the last ':' of a qualified name (all of it without one); empty when the bytes
// are not UTF-8.
std::string qualified_local_name(std::string_view name);

// The `val` attribute of `u`: no attribute, or one that is not UTF-8, is single; "none" is none.
std::optional<UnderlineStyle> underline_val_attr(const xml::Event& tag);

// True for "1", "on" or "true" after trimming white space.
bool parse_diagonal_flag(std::string_view text);

void styles_start_element(const xml::Event& tag, std::string_view local_name, StylesParseState& state);
void styles_end_element(std::string_view local_name, StylesParseState& state);

// Runs the two steps over a whole part with the pull reader (end tags must match their start
// tags); the XML reader's error when the part is not well-formed.
Result<StylesParseState, xml::XmlError> read_styles_part(std::string_view bytes);

}  // namespace ondrel::sheets::styles
