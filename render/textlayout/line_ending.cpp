// Ending a line: a pending tab and soft hyphen are settled, the line box is sized, aligned and
// justified in the room it has at its height, bidi segments go into visual order, and glyphs,
// leaders, images and rectangles move into the paragraph's result.
#include <algorithm>
#include <cmath>

#include "core/float.hpp"
#include "render/textlayout/line_builder.hpp"

namespace ondrel::render::textlayout {
namespace {

void show_pending_hyphen(LineBuilder& line) {
    if (!line.pending_hyphen) return;
    const HyphenGlyph hyphen = *line.pending_hyphen;
    line.pending_hyphen.reset();
    PositionedGlyph glyph = hyphen.glyph;
    glyph.x += line.pen;
    const std::size_t index = line.glyphs.size();
    line.glyphs.push_back(glyph);
    for (DecorationSpan& span : line.spans) {
        if (std::abs(span.x_end - line.pen) <= 1e-6) {
            span.x_end += hyphen.advance;
            span.last_glyph = index;
        }
    }
    if (line.bidi) {
        const std::uint8_t level =
            line.segments.empty() ? line.paragraph_level : line.segments.back().level;
        line.add_segment(index, index + 1, line.pen + hyphen.advance, level);
    }
    line.pen += hyphen.advance;
    line.trailing_width = 0;
    line.trailing_runs = 0;
}

// Counts of the justified gap marks at or before (or strictly before) a glyph index.
struct Justification {
    double extra = 0;
    std::span<const std::size_t> marks;  // the first `gaps` marks, ascending

    double shift_at(std::size_t glyph) const {
        if (extra == 0) return 0;
        const auto n = std::upper_bound(marks.begin(), marks.end(), glyph) - marks.begin();
        return extra * static_cast<double>(n);
    }
    double shift_below(std::size_t glyph) const {
        if (extra == 0) return 0;
        const auto n = std::lower_bound(marks.begin(), marks.end(), glyph) - marks.begin();
        return extra * static_cast<double>(n);
    }
};

// Justifies in logical order, before the segments are reordered.
void justify_logically(LineBuilder& line, const Justification& j) {
    for (std::size_t i = 0; i < line.glyphs.size(); ++i) line.glyphs[i].x += j.shift_at(i);
    for (InlineImageItem& image : line.images) image.x += j.shift_at(image.glyph_position);
    for (LeaderFill& leader : line.leaders) {
        const double shift = j.shift_at(leader.glyph_position);
        leader.x_start += shift;
        leader.x_end += shift;
    }
    for (DecorationSpan& span : line.spans) {
        span.x_start += j.shift_at(span.first_glyph);
        span.x_end += j.shift_at(span.last_glyph);
    }
    for (LineSegment& s : line.segments) {
        s.x_start += j.shift_below(s.glyph_start);
        s.x_end += j.shift_below(s.glyph_end);
    }
}

// Lays the segments side by side in visual order and records the line's visual runs.
void reorder_segments(LineBuilder& line, std::size_t base, std::vector<VisualRun>& visual_runs) {
    std::vector<std::uint8_t> levels;
    levels.reserve(line.segments.size());
    for (const LineSegment& s : line.segments) levels.push_back(s.level);
    const std::vector<std::size_t> order = visual_order(levels);
    std::vector<double> offsets(line.segments.size(), 0.0);
    double sum = 0;
    for (const std::size_t i : order) {
        const LineSegment& s = line.segments[i];
        offsets[i] = sum - s.x_start;
        sum += s.x_end - s.x_start;
    }
    for (std::size_t i = 0; i < line.segments.size(); ++i) {
        if (offsets[i] == 0) continue;
        const LineSegment& s = line.segments[i];
        for (std::size_t g = s.glyph_start; g < s.glyph_end && g < line.glyphs.size(); ++g) {
            line.glyphs[g].x += offsets[i];
        }
    }
    const auto offset_at = [&](double x) {
        for (std::size_t i = 0; i < line.segments.size(); ++i) {
            if (line.segments[i].x_start <= x && x < line.segments[i].x_end) return offsets[i];
        }
        return 0.0;
    };
    for (InlineImageItem& image : line.images) image.x += offset_at(image.x);
    for (LeaderFill& leader : line.leaders) {
        const double offset = offset_at(leader.x_start);
        leader.x_start += offset;
        leader.x_end += offset;
    }
    std::vector<DecorationSpan> cut;
    for (const DecorationSpan& span : line.spans) {
        for (std::size_t i = 0; i < line.segments.size(); ++i) {
            const LineSegment& s = line.segments[i];
            const double from = std::max(span.x_start, s.x_start);
            const double to = std::min(span.x_end, s.x_end);
            if (!(from < to)) continue;
            DecorationSpan piece = span;
            piece.x_start = from + offsets[i];
            piece.x_end = to + offsets[i];
            cut.push_back(piece);
        }
    }
    line.spans = std::move(cut);
    for (const std::size_t i : order) {
        const LineSegment& s = line.segments[i];
        visual_runs.push_back({s.glyph_start + base, s.glyph_end + base, s.level});
    }
}

}  // namespace

void finish_line(ParagraphState& state, bool last_line) {
    LineBuilder& line = state.line;
    const ParagraphInput& paragraph = state.paragraph;
    ParagraphLayout& out = state.out;
    resolve_pending_tab(line);
    show_pending_hyphen(line);
    const std::optional<PendingEmpty> pending_empty = line.pending_empty;
    line.pending_empty.reset();
    if (line.empty()) {
        if (!pending_empty) {
            line.clear();
            return;
        }
        line.raise(pending_empty->metrics);
    }

    const double top = state.y;
    const double height = (line.ascent + line.descent + line.gap) * paragraph.line_height_mult;
    const double baseline = top + line.ascent;
    const LineRoom room = line_band(paragraph, state.width, state.first_line, state.exclusions,
                                    top, top + height);
    const double free = nan_max(room.width - (line.pen - line.trailing_width), 0.0);
    double offset = 0;
    if (line.bidi && paragraph.align == ParagraphAlign::Left && line.paragraph_level % 2 == 1) {
        offset = free;
    } else if (paragraph.align == ParagraphAlign::Center) {
        offset = 0.5 * free;
    } else if (paragraph.align == ParagraphAlign::Right) {
        offset = free;
    }
    const std::size_t gaps =
        line.gap_marks.size() > line.trailing_runs ? line.gap_marks.size() - line.trailing_runs : 0;
    Justification j;
    j.marks = std::span<const std::size_t>(line.gap_marks.data(), gaps);
    if (paragraph.align == ParagraphAlign::Justify && !last_line && gaps > 0) {
        j.extra = free / static_cast<double>(gaps);
    }

    const std::size_t base = out.glyphs.size();
    if (line.bidi && !line.segments.empty()) {
        if (j.extra > 0) justify_logically(line, j);
        j.extra = 0;
        reorder_segments(line, base, out.visual_runs);
    }

    const double origin = room.x + offset;
    std::uint32_t char_start = PositionedGlyph::no_char_index;
    for (std::size_t i = 0; i < line.glyphs.size(); ++i) {
        PositionedGlyph g = line.glyphs[i];
        g.x = origin + g.x + j.shift_at(i);
        g.y = baseline + g.y;
        if (g.char_index != PositionedGlyph::no_char_index) char_start = std::min(char_start, g.char_index);
        out.glyphs.push_back(g);
    }
    for (const LeaderFill& leader : line.leaders) {
        draw_leader(leader, origin, j.shift_at(leader.glyph_position), baseline, 0.0, room.width,
                    out.glyphs);
    }
    for (const InlineImageItem& image : line.images) {
        out.images.push_back({image.image_id, image.mime_type,
                              origin + image.x + j.shift_at(image.glyph_position),
                              baseline - image.height, image.width, image.height,
                              out.lines.size(), image.char_index});
        char_start = std::min(char_start, image.char_index);
    }
    for (const DecorationSpan& span : line.spans) {
        if (!(span.x_start < span.x_end)) continue;
        const double left = origin + span.x_start + j.shift_at(span.first_glyph);
        const double right = origin + span.x_end + j.shift_at(span.last_glyph);
        out.rects.push_back({left, baseline + span.offset, right - left,
                             nan_max(span.thickness, 0.5), span.color});
    }
    const Rgba bar_color = paragraph.runs.empty() ? opaque_black : paragraph.runs.front().color;
    for (const TabStop& stop : paragraph.tab_stops) {
        if (stop.align == TabStopAlign::Bar) out.rects.push_back({stop.pos_px, top, 1.0, height, bar_color});
    }
    if (char_start == PositionedGlyph::no_char_index && pending_empty) {
        char_start = pending_empty->utf16_start;
    }
    out.lines.push_back({top, height, origin,
                         origin + line.pen + j.extra * static_cast<double>(gaps), base,
                         out.glyphs.size(), char_start, char_start});
    state.y += height;
    line.clear();
    state.first_line = false;
}

}  // namespace ondrel::render::textlayout
