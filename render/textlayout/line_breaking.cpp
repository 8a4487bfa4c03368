// Word pieces and how they go onto lines: the fit test, cutting a piece that cannot fit on an
// empty line, and the room a line has between the indents and around text exclusions.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/float.hpp"
#include "render/textlayout/line_builder.hpp"

namespace ondrel::render::textlayout {

void LineBuilder::raise(const LineMetrics& m) {
    ascent = nan_max(ascent, m.ascent);
    descent = nan_max(descent, m.descent);
    gap = nan_max(gap, m.gap);
}

void LineBuilder::add_segment(std::size_t glyph_start, std::size_t glyph_end, double x_end,
                              std::uint8_t level) {
    segments.push_back({glyph_start, glyph_end, last_segment_end(), x_end, level});
}

void LineBuilder::clear() {
    glyphs.clear();
    gap_marks.clear();
    spans.clear();
    leaders.clear();
    images.clear();
    segments.clear();
    pen = ascent = descent = gap = trailing_width = 0;
    trailing_runs = 0;
    pending_tab.reset();
    pending_hyphen.reset();
    pending_empty.reset();
}

void make_word_piece(WordPiece& piece, std::span<const PositionedGlyph> glyphs,
                     std::span<const ShapedGlyph> shaped, double start_x, double narrowest,
                     std::uint8_t level, const std::optional<LineMetrics>& extra) {
    piece.glyphs.assign(glyphs.begin(), glyphs.end());
    piece.trailing.clear();
    piece.space_width = 0;
    piece.break_points.clear();
    piece.width = 0;
    piece.glue = 0;
    piece.no_break = false;
    piece.hyphen.reset();
    piece.level = level;
    piece.extra_metrics = extra;
    for (PositionedGlyph& g : piece.glyphs) g.x -= start_x;
    for (const ShapedGlyph& s : shaped) piece.width += s.x_advance;
    const bool wider = !(narrowest >= piece.width);  // NaN on either side counts as wider
    if (wider && shaped.size() >= 2) {
        double x = shaped[0].x_advance;
        for (std::size_t i = 1; i < shaped.size(); ++i) {
            if (shaped[i].cluster != shaped[i - 1].cluster) piece.break_points.push_back({i, x});
            x += shaped[i].x_advance;
        }
    }
}

LineRoom line_band(const ParagraphInput& paragraph, double width, bool first_line,
                   std::span<const TextExclusion> exclusions, double top, double bottom) {
    const double left = nan_max(
        paragraph.indent_left_px + (first_line ? paragraph.indent_first_line_px : 0.0), 0.0);
    const double room = nan_max(width - paragraph.indent_right_px - left, 0.0);
    if (exclusions.empty()) return {left, room};
    const std::vector<FreeSpan> spans =
        free_spans(0.0, width, top, nan_max(top + 0.01, bottom), exclusions, 1.0);
    std::optional<LineRoom> best;
    double best_usable = 0;
    for (const FreeSpan& span : spans) {
        const double usable = std::min(span.end, left + room) - std::max(span.start, left);
        if (!best || usable > best_usable) {
            best = LineRoom{std::max(span.start, left), usable};
            best_usable = usable;
        }
    }
    if (!best || !(best_usable > 0)) return {left, 0.0};
    return *best;
}

double pending_tab_shift(const PendingTab& tab, double pen, std::optional<double> decimal_x) {
    const double w = pen - tab.tab_x;
    double shift = 0;
    if (w > 0) {
        switch (tab.align) {
            case PendingTabAlign::Center: shift = -w * 0.5; break;
            case PendingTabAlign::Right: shift = -w; break;
            case PendingTabAlign::Decimal:
                shift = decimal_x ? tab.tab_x - *decimal_x : -w;
                break;
        }
    }
    const double floor_shift = tab.start_x - tab.tab_x;  // never left of the tab character
    shift = std::isnan(shift) ? floor_shift : std::max(shift, floor_shift);
    return std::min(shift, 0.0);
}

bool fits_on_line(const LineBuilder& line, double extent, double available) {
    double end = line.pen + extent;
    if (line.pending_tab) {
        const PendingTab& tab = *line.pending_tab;
        std::optional<double> decimal_x;
        if (tab.decimal_fixed) {
            decimal_x = tab.decimal_x;
        } else if (tab.separator_found) {
            decimal_x = line.pen + tab.decimal_offset;
        }
        end += pending_tab_shift(tab, end, decimal_x);
    }
    return end <= available;
}

void append_word(LineBuilder& line, WordPiece& piece, std::span<const Decoration> decorations) {
    if (line.pending_tab) {
        PendingTab& tab = *line.pending_tab;
        if (tab.separator_found) {
            tab.decimal_x = line.pen + tab.decimal_offset;
            tab.decimal_fixed = true;
        }
        tab.separator_found = false;
    }
    const double pen_before = line.pen;
    const std::size_t first = line.glyphs.size();
    for (PositionedGlyph g : piece.glyphs) {
        g.x += line.pen;
        line.glyphs.push_back(g);
    }
    line.pen += piece.width;
    const double pen_after = line.pen;
    const bool has_glyphs = !piece.glyphs.empty();
    if (has_glyphs) {
        line.trailing_width = 0;
        line.trailing_runs = 0;
        if (line.bidi) line.add_segment(first, line.glyphs.size(), line.pen, piece.level);
    }
    line.pending_hyphen = piece.hyphen;
    const std::size_t last = line.glyphs.size() - (has_glyphs ? 1 : 0);
    if (!piece.trailing.empty()) {
        const std::size_t spaces = line.glyphs.size();
        line.gap_marks.push_back(spaces);
        for (PositionedGlyph g : piece.trailing) {
            g.x += line.pen;
            line.glyphs.push_back(g);
        }
        line.pen += piece.space_width;
        line.trailing_width += piece.space_width;
        line.trailing_runs += 1;
        if (line.bidi) line.add_segment(spaces, line.glyphs.size(), line.pen, piece.level);
    }
    if (!(piece.width > 0) || !has_glyphs) return;
    for (const Decoration& d : decorations) {
        auto span = std::find_if(line.spans.begin(), line.spans.end(),
                                 [&](const DecorationSpan& s) { return s.id == d.id; });
        if (span != line.spans.end()) {
            span->x_end = pen_after;
            span->last_glyph = last;
        } else {
            line.spans.push_back(
                {pen_before, pen_after, first, last, d.offset, d.thickness, d.id, d.color});
        }
    }
}

namespace {

// Moves y down past the exclusions until `needed` fits in the line's room, at most 64 times.
void search_room_below(ParagraphState& state, double needed, double height) {
    for (int step = 0; step < 64; ++step) {
        const double bottom = state.y + nan_max(height, 0.01);
        const LineRoom room = line_band(state.paragraph, state.width, state.first_line,
                                        state.exclusions, state.y, bottom);
        if (needed <= room.width) return;
        std::optional<double> next;
        for (const TextExclusion& e : state.exclusions) {
            const double e_bottom = e.y + e.height;
            if (e.y < bottom && e_bottom > state.y && (!next || e_bottom < *next)) next = e_bottom;
        }
        if (!next) return;
        state.y = *next;
    }
}

double full_line_width(const ParagraphState& state) {
    return line_band(state.paragraph, state.width, state.first_line, {}, 0, 0).width;
}

}  // namespace

void place_word(ParagraphState& state, WordPiece& piece, std::span<const Decoration> decorations,
                const LineMetrics& primary) {
    LineMetrics metrics = primary;
    if (piece.extra_metrics) {
        metrics.ascent = nan_max(metrics.ascent, piece.extra_metrics->ascent);
        metrics.descent = nan_max(metrics.descent, piece.extra_metrics->descent);
        metrics.gap = nan_max(metrics.gap, piece.extra_metrics->gap);
    }
    const double mult = state.paragraph.line_height_mult;
    const double piece_height = (metrics.ascent + metrics.descent + metrics.gap) * mult;
    const bool excluded = !state.exclusions.empty();
    for (;;) {
        LineBuilder& line = state.line;
        double height = (line.ascent + line.descent + line.gap) * mult;
        if (!(height > 0)) height = piece_height;
        if (excluded && line.empty()) {
            search_room_below(state, std::min(piece.width, full_line_width(state)), height);
        }
        const double available = line_band(state.paragraph, state.width, state.first_line,
                                           state.exclusions, state.y, state.y + height)
                                     .width +
                                 fit_allowance;
        const double hyphen = piece.hyphen ? piece.hyphen->advance : 0.0;
        if (!line.empty() && !piece.no_break) {
            if (!fits_on_line(line, hyphen + piece.width + piece.glue, available)) {
                finish_line(state, false);
                if (excluded) {
                    search_room_below(state, std::min(piece.width, full_line_width(state)),
                                      piece_height);
                }
                continue;
            }
        }
        const bool was_empty = line.empty();
        line.raise(metrics);
        if (!was_empty || fits_on_line(line, hyphen + piece.width, available) ||
            piece.break_points.empty()) {
            append_word(line, piece, decorations);
            return;
        }
        std::size_t k = 0;
        for (std::size_t i = piece.break_points.size(); i-- > 0;) {
            if (fits_on_line(line, piece.break_points[i].x, available)) {
                k = i;
                break;
            }
        }
        const BreakPoint cut = piece.break_points[k];
        WordPiece head;
        head.glyphs.assign(piece.glyphs.begin(), piece.glyphs.begin() + cut.glyph_index);
        head.width = cut.x;
        head.level = piece.level;
        head.extra_metrics = piece.extra_metrics;
        WordPiece tail = std::move(piece);
        tail.glyphs.erase(tail.glyphs.begin(), tail.glyphs.begin() + cut.glyph_index);
        for (PositionedGlyph& g : tail.glyphs) g.x -= cut.x;
        std::vector<BreakPoint> rest;
        for (std::size_t i = k + 1; i < tail.break_points.size(); ++i) {
            rest.push_back({tail.break_points[i].glyph_index - cut.glyph_index,
                            tail.break_points[i].x - cut.x});
        }
        tail.break_points = std::move(rest);
        tail.width -= cut.x;
        tail.no_break = false;
        append_word(line, head, decorations);
        finish_line(state, false);
        piece = std::move(tail);
    }
}

}  // namespace ondrel::render::textlayout
