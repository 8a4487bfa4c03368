#pragma once
// The rich-text part of a render request: paragraphs of runs as the text layout takes them.
// Fields are in the order of the request's array form; member initialisers are what a missing
// key gives. Lengths are pixels of the layout.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/rgba.hpp"

namespace ondrel::render {

// A picture laid out inside a line.
struct CellImageInput {
    std::string image_id;
    std::string mime_type = "image/png";
    double width_px = 0.0;
    double height_px = 0.0;

    bool operator==(const CellImageInput&) const = default;
};

// A run that shows the current page number or the number of pages.
enum class RunFieldKind : std::uint8_t { Page, NumPages };
using PageField = RunFieldKind;

struct RunInput {
    std::string text;
    std::string font_family = "Calibri";
    double size_px = 16.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    Rgba color = opaque_black;
    std::optional<Rgba> background;  // highlight behind the run
    std::optional<RunFieldKind> field;
    std::optional<std::string> vert_align;  // "superscript"/"subscript" in any letter case
    std::optional<bool> rtl;                // absent differs from false
    bool line_break = false;
    bool column_break = false;
    std::optional<CellImageInput> inline_image;

    bool operator==(const RunInput&) const = default;
};

enum class ParagraphAlign : std::uint8_t { Left, Center, Right, Justify };

// Any name other than the known ones reads as Other, which the layout passes over.
enum class TabStopAlign : std::uint8_t { Left, Center, Right, Decimal, Bar, Other };

// Any name other than the known ones reads as None.
enum class TabStopLeader : std::uint8_t { Dot, Hyphen, Underscore, Heavy, MiddleDot, None };

struct TabStop {
    double pos_px = 0.0;  // from the left edge of the text area
    TabStopAlign align = TabStopAlign::Left;
    TabStopLeader leader = TabStopLeader::None;

    bool operator==(const TabStop&) const = default;
};

struct ParagraphBorderSideInput {
    std::optional<Rgba> color;
    std::optional<double> width_px;  // drawn at least 1 pixel wide
    std::optional<double> space_px;  // used as at least 0

    bool operator==(const ParagraphBorderSideInput&) const = default;
};

struct ParagraphBordersInput {
    std::optional<ParagraphBorderSideInput> top;
    std::optional<ParagraphBorderSideInput> bottom;
    std::optional<ParagraphBorderSideInput> left;
    std::optional<ParagraphBorderSideInput> right;

    bool operator==(const ParagraphBordersInput&) const = default;
};

struct ParagraphInput {
    ParagraphAlign align = ParagraphAlign::Left;
    std::vector<RunInput> runs;
    double line_height_mult = 1.0;
    double space_before_px = 0.0;
    double space_after_px = 0.0;
    double indent_left_px = 0.0;
    double indent_right_px = 0.0;
    double indent_first_line_px = 0.0;  // added on the first line; negative hangs
    bool keep_with_next = false;
    std::vector<TabStop> tab_stops;
    double default_tab_interval_px = 48.0;
    std::optional<RunInput> bullet;
    std::optional<bool> rtl;
    std::optional<ParagraphBordersInput> borders;
    std::optional<Rgba> shading;

    bool operator==(const ParagraphInput&) const = default;
};

// Where a shape's text sits between its top and bottom insets; absent is laid out as Top, and
// Justify and Distribute are placed as Top.
enum class TextAnchor : std::uint8_t { Top, Middle, Bottom, Justify, Distribute };
enum class TextVert : std::uint8_t { Vert, Vert270 };
enum class TextWrap : std::uint8_t { Square, None };

namespace autofit {
struct NoAutofit {
    bool operator==(const NoAutofit&) const = default;
};
// Both in thousandths of a percent: 62500 is 62.5 %.
struct NormalAutofit {
    std::optional<double> font_scale_x1000;
    std::optional<double> line_spacing_reduction_x1000;
    bool operator==(const NormalAutofit&) const = default;
};
struct ShapeAutofit {
    bool operator==(const ShapeAutofit&) const = default;
};
}  // namespace autofit

using Autofit = std::variant<autofit::NoAutofit, autofit::NormalAutofit, autofit::ShapeAutofit>;

// The text of a shape or a table cell. Insets are EMU (914400 to the inch).
struct TextBody {
    std::vector<ParagraphInput> paragraphs;
    std::int64_t l_ins_emu = 91440;
    std::int64_t t_ins_emu = 45720;
    std::int64_t r_ins_emu = 91440;
    std::int64_t b_ins_emu = 45720;
    std::optional<TextAnchor> anchor;
    std::optional<Autofit> autofit;
    std::optional<std::uint32_t> column_count;
    std::optional<std::int64_t> column_spacing_emu;
    std::optional<TextVert> vert;
    std::optional<TextWrap> wrap;

    bool operator==(const TextBody&) const = default;
};

}  // namespace ondrel::render
