// Cutting a laid-out paragraph into pieces at line boundaries, cutting rectangles to a band, and
// the single-line text of watermarks.
#include <algorithm>
#include <cmath>

#include "render/textlayout/paragraph_layout.hpp"

namespace ondrel::render {

std::vector<FillRect> clip_rects_to_band(std::span<const FillRect> rects, double top,
                                         double bottom) {
    std::vector<FillRect> out;
    for (const FillRect& r : rects) {
        // std::max/min keep the band's bound when the rectangle's edge is not a number.
        const double from = std::isnan(r.y) ? top : std::max(top, r.y);
        const double to = std::isnan(r.y + r.height) ? bottom : std::min(bottom, r.y + r.height);
        if (to > from) out.push_back({r.x, from - top, r.width, to - from, r.color});
    }
    return out;
}

std::vector<ParagraphLayout> split_paragraph_layout(ParagraphLayout layout,
                                                    std::span<const std::uint64_t> line_indices) {
    const std::uint64_t count = layout.lines.size();
    std::vector<std::uint64_t> kept;
    for (const std::uint64_t b : line_indices) {
        if (b > 0 && b < count) kept.push_back(b);
    }
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    std::vector<ParagraphLayout> pieces;
    if (kept.empty()) {
        pieces.push_back(std::move(layout));
        return pieces;
    }
    std::vector<std::uint64_t> bounds{0};
    bounds.insert(bounds.end(), kept.begin(), kept.end());
    bounds.push_back(count);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::uint64_t o = bounds[i];
        const std::uint64_t m = bounds[i + 1];
        const double top = o > 0 ? layout.lines[o].y : 0.0;
        const double bottom = m != count ? layout.lines[m].y : layout.height;
        const std::uint64_t g0 = layout.lines[o].glyph_start;
        const std::uint64_t g1 = std::max(layout.lines[m - 1].glyph_end, g0);
        ParagraphLayout piece;
        for (std::uint64_t g = g0; g < g1 && g < layout.glyphs.size(); ++g) {
            PositionedGlyph glyph = layout.glyphs[g];
            glyph.y -= top;
            piece.glyphs.push_back(glyph);
        }
        for (std::uint64_t l = o; l < m; ++l) {
            LineBox line = layout.lines[l];
            line.y -= top;
            line.glyph_start -= g0;
            line.glyph_end -= g0;
            piece.lines.push_back(line);
        }
        piece.rects = clip_rects_to_band(layout.rects, top, bottom);
        piece.shading_rects = clip_rects_to_band(layout.shading_rects, top, bottom);
        for (const VisualRun& run : layout.visual_runs) {
            if (run.glyph_start >= g0 && run.glyph_end <= g1) {
                piece.visual_runs.push_back({run.glyph_start - g0, run.glyph_end - g0, run.level});
            }
        }
        for (const PlacedImage& image : layout.images) {
            if (image.line_index >= o && image.line_index < m) {
                PlacedImage moved = image;
                moved.y -= top;
                moved.line_index -= o;
                piece.images.push_back(std::move(moved));
            }
        }
        piece.height = bottom - top;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

ParagraphLayout layout_single_line_text(std::string_view text, std::string_view font_family,
                                        Rgba color, double size_px, TextLayoutContext& context) {
    ParagraphInput paragraph;
    RunInput run;
    run.text = std::string(text);
    run.font_family = std::string(font_family);
    run.color = color;
    run.size_px = size_px;
    paragraph.runs.push_back(std::move(run));
    // A quarter of the largest double: no text is that wide, and sums with it stay finite.
    constexpr double never_wraps = 4.4942328371557893e307;
    return layout_paragraphs(paragraph, context, never_wraps, {});
}

}  // namespace ondrel::render
