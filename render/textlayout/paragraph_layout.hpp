#pragma once
// Paragraph layout: one render-input paragraph becomes positioned glyphs, line boxes, filled
// rectangles (highlights, underlines, strikethroughs, bar tabs, borders), shading, bidi visual
// runs, inline images and column-break marks. Callers lay out several paragraphs by calling it
// once per paragraph with one shared context and stacking the results themselves.
//
// Lengths are pixels, y grows downward, the origin is the top-left of the paragraph's box (above
// its space before). Positions inside the layout are UTF-8 byte offsets; positions in the result
// are UTF-16 offsets of the paragraph's text, no_char_index for glyphs that stand for no text.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "render/input/text_input.hpp"
#include "render/resources.hpp"
#include "render/rgba.hpp"
#include "render/textlayout/fonts.hpp"
#include "render/textlayout/run_shaping.hpp"
#include "render/wrap_spans.hpp"

namespace ondrel::render {

struct FillRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    Rgba color;

    bool operator==(const FillRect&) const = default;
};

struct LineBox {
    double y = 0;  // top
    double height = 0;
    double x = 0;      // left end of the content after alignment
    double x_end = 0;  // x plus the pen width (trailing spaces included) plus justification
    std::uint64_t glyph_start = 0;
    std::uint64_t glyph_end = 0;
    std::uint32_t char_start = 0;
    std::uint32_t char_end = 0;
};

struct VisualRun {
    std::uint64_t glyph_start = 0;
    std::uint64_t glyph_end = 0;
    std::uint8_t level = 0;

    bool operator==(const VisualRun&) const = default;
};

struct PlacedImage {
    std::string image_id;
    std::string mime_type;
    double x = 0;
    double y = 0;  // top
    double width = 0;
    double height = 0;
    std::uint64_t line_index = 0;
    std::uint32_t char_index = 0;
};

struct ParagraphLayout {
    std::vector<PositionedGlyph> glyphs;
    std::vector<LineBox> lines;
    std::vector<FillRect> rects;
    std::vector<FillRect> shading_rects;  // at most one
    std::vector<VisualRun> visual_runs;   // only for paragraphs laid out with bidi levels
    std::vector<PlacedImage> images;
    std::vector<ParagraphLayout> nested;  // filled by page layout, never here
    std::vector<std::uint64_t> column_breaks;
    double height = 0;
};

// What every paragraph of one rendering shares; the caches and tables grow as paragraphs are
// laid out. The font list's bytes must outlive the face cache.
struct TextLayoutContext {
    const FontList& fonts;
    FaceCache& faces;
    GlyphTable& glyphs;
    UsedFonts& used_fonts;
    ColorTable& colors;
};

// Never fails: missing fonts skip runs, a box of no width puts one cluster on each line.
ParagraphLayout layout_paragraphs(const ParagraphInput& paragraph, TextLayoutContext& context,
                                  double width, std::span<const TextExclusion> exclusions);

// Cuts a laid-out paragraph at line indices into pieces whose coordinates start at their own
// top. Indices of 0, at or beyond the line count, and repeats are ignored.
std::vector<ParagraphLayout> split_paragraph_layout(ParagraphLayout layout,
                                                    std::span<const std::uint64_t> line_indices);

// The parts of the rectangles inside the band [top, bottom], moved up so the band starts at 0.
std::vector<FillRect> clip_rects_to_band(std::span<const FillRect> rects, double top,
                                         double bottom);

// One text in one font, size and colour on a single line that never wraps (watermarks).
ParagraphLayout layout_single_line_text(std::string_view text, std::string_view font_family,
                                        Rgba color, double size_px, TextLayoutContext& context);

}  // namespace ondrel::render
