#pragma once
// The built-in set of eleven slide layouts in the standard PresentationML kinds, with placeholder
// boxes laid out on twelve equal columns across the slide: horizontal positions and widths are
// whole columns, vertical positions and heights fixed fractions of the slide height. The theme
// and template writers turn each layout into a layout part; inserting a slide fills its
// placeholders from one of them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::slides {

struct ColumnScheme {
    std::int64_t slide_width = 0;
    std::int64_t slide_height = 0;
    std::int64_t margin = 0;  // left edge of the first column
    std::int64_t gutter = 0;  // space between two columns
    std::int64_t column = 0;  // width of one column
};

enum class DefaultPlaceholderKind : std::uint8_t { Title, CtrTitle, SubTitle, Body, Obj, Pic, Dt, Ftr, SldNum };

struct DefaultPlaceholder {
    std::optional<std::uint32_t> idx;  // absent for titles
    std::optional<std::string> size;   // "half" or "quarter"
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    std::optional<std::string> anchor;  // "t" or "b"
    bool vertical = false;
    DefaultPlaceholderKind kind = DefaultPlaceholderKind::Body;

    bool operator==(const DefaultPlaceholder&) const = default;
};

struct DefaultLayout {
    std::vector<DefaultPlaceholder> placeholders;  // z order, first at the back
    std::string layout_type;
    std::string name;
    bool tinted_background = false;  // a background of its own in bg2

    bool operator==(const DefaultLayout&) const = default;
};

// Title Slide, Title and Content, Section Header, Two Content, Comparison, Title Only, Blank,
// Content with Caption, Picture with Caption, Title and Vertical Text, Vertical Title and Text.
std::vector<DefaultLayout> default_slide_layouts(const ColumnScheme& scheme);
// The layout at `index` (from 0) of that list, or nothing from 11 on.
std::optional<DefaultLayout> default_slide_layout(const ColumnScheme& scheme, unsigned index);

}  // namespace ondrel::slides
