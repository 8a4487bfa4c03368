#pragma once
// The text of a shape or of a table cell put into its box: insets, columns, the text width
// (wrapped or natural), the autofit scales (shrinking the font and the line spacing, or growing
// the box), the distribution of the lines over the columns and the vertical anchoring.
#include <cstdint>
#include <span>
#include <vector>

#include "render/display_list.hpp"
#include "render/geometry/custom_geometry.hpp"
#include "render/input/text_input.hpp"
#include "render/render_context.hpp"
#include "render/textlayout/paragraph_layout.hpp"

namespace ondrel::render {

// One laid-out line, relative to the top of the text body.
struct TextLine {
    std::vector<PositionedGlyph> items;
    std::vector<FillRect> rects;  // highlights, underlines and strikethroughs drawn with the line
    double top = 0;
    double height = 0;
    double width = 0;
};

// Lays the paragraphs out one below the other. A font scale or line factor other than 1 lays out
// scaled copies; the paragraphs given are never changed.
std::vector<TextLine> stack_paragraphs(RenderContext& context, std::span<const ParagraphInput> paragraphs,
                                       double width, double font_scale, double line_factor);

// One column index per line: a line moves to the next column when the current one already holds
// a line and this one would end below the available height; the last column takes the rest.
std::vector<std::uint32_t> assign_lines_to_columns(std::span<const TextLine> lines, std::uint32_t columns,
                                                   double available_height);

// Trial layouts for a shrinking autofit: 1, 0.95, ... 0.25, at most this many; the first scale at
// which every column fits wins, else the last one tried.
inline constexpr int max_shrink_trials = 16;

double find_shrink_scale(RenderContext& context, std::span<const ParagraphInput> paragraphs, double text_width,
                         double available_height, std::uint32_t columns, double line_factor);

struct PlacedText {
    bool grown = false;             // a shape autofit found the text taller than the box
    double needed_height_px = 0;    // insets plus text height; meaningful when grown
    std::vector<GlyphPlacement> items;  // slide pixels
    std::vector<FillRect> rects;        // slide pixels
};

PlacedText place_text_body(RenderContext& context, const TextBody& body, const BoxF& box, double dpi);

}  // namespace ondrel::render
