// Tab characters: the choice of stop, the pending shift of centre, right and decimal stops, the
// decimal separator, and leaders across the gap a tab leaves.
#include <cmath>
#include <compare>

#include "core/float.hpp"
#include "render/textlayout/line_builder.hpp"

namespace ondrel::render::textlayout {
namespace {

struct LeaderChoice {
    const char* character;
    const char* fallback;
};

std::optional<LeaderChoice> leader_characters(TabStopLeader leader) {
    switch (leader) {
        case TabStopLeader::Dot: return LeaderChoice{".", "."};
        case TabStopLeader::Hyphen: return LeaderChoice{"-", "."};
        case TabStopLeader::MiddleDot: return LeaderChoice{"\xC2\xB7", "."};
        case TabStopLeader::Underscore:
        case TabStopLeader::Heavy: return LeaderChoice{"_", "-"};
        case TabStopLeader::None: break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PositionedGlyph> single_glyph_of(RunShaper& shaper, std::string_view text,
                                               double& advance) {
    const double size = shaped_size(shaper.run);
    std::vector<ShapedGlyph> probe;
    shape_cached(shaper.faces, shaper.primary, text, size, Direction::None, probe);
    if (probe.size() != 1 || probe[0].glyph_id == 0 || !(probe[0].x_advance >= 0.25)) {
        return std::nullopt;
    }
    // Shaped again through the run's piece shaping, from the cache, to enter the glyph with
    // its text in the glyph table.
    Utf16Cursor cursor{.text = text};
    double pen = 0;
    std::vector<PositionedGlyph> placed;
    std::vector<ShapedGlyph> shaped;
    shape_run_piece(shaper.faces, shaper.glyphs, shaper.primary, shaper.font_index,
                    shaper.color_index, shaper.run, text, Direction::None, 0, cursor, 0, pen,
                    placed, shaped);
    if (placed.size() != 1) return std::nullopt;
    advance = probe[0].x_advance;
    placed[0].char_index = PositionedGlyph::no_char_index;
    return placed[0];
}

void resolve_pending_tab(LineBuilder& line) {
    if (!line.pending_tab) return;
    const PendingTab tab = *line.pending_tab;
    line.pending_tab.reset();
    const std::optional<double> decimal_x =
        tab.decimal_fixed ? std::optional<double>(tab.decimal_x) : std::nullopt;
    const double shift = pending_tab_shift(tab, line.pen, decimal_x);
    if (tab.leader_index) {
        LeaderFill& leader = line.leaders[*tab.leader_index];
        leader.x_end = nan_max(leader.x_start, tab.tab_x + shift);
    }
    if (!(shift < 0)) return;
    for (std::size_t i = tab.glyph_position; i < line.glyphs.size(); ++i) line.glyphs[i].x += shift;
    for (LineSegment& s : line.segments) {
        if (s.x_start >= tab.tab_x) s.x_start += shift;
        if (s.x_end >= tab.tab_x) s.x_end += shift;
    }
    for (InlineImageItem& image : line.images) {
        if (image.x >= tab.tab_x) image.x += shift;
    }
    for (DecorationSpan& span : line.spans) {
        if (span.first_glyph >= tab.glyph_position) span.x_start += shift;
        if (span.last_glyph >= tab.glyph_position) span.x_end += shift;
    }
    line.pen += shift;
}

void handle_tab(ParagraphState& state, TabRun& run) {
    LineBuilder& line = state.line;
    const ParagraphInput& paragraph = state.paragraph;
    resolve_pending_tab(line);
    const double start = nan_max(
        (state.first_line ? paragraph.indent_first_line_px : 0.0) + paragraph.indent_left_px, 0.0);
    const double absolute = start + line.pen;
    const TabStop* stop = nullptr;
    for (const TabStop& candidate : paragraph.tab_stops) {
        if (candidate.align == TabStopAlign::Bar || candidate.align == TabStopAlign::Other) continue;
        if (total_cmp(candidate.pos_px, absolute) != std::strong_ordering::greater) continue;
        if (!stop || total_cmp(candidate.pos_px, stop->pos_px) == std::strong_ordering::less) {
            stop = &candidate;
        }
    }
    double stop_x = 0;
    TabStopAlign align = TabStopAlign::Left;
    TabStopLeader leader = TabStopLeader::None;
    if (stop) {
        stop_x = stop->pos_px - start;
        align = stop->align;
        leader = stop->leader;
    } else {
        const double d = paragraph.default_tab_interval_px;
        const double next = d > 0 ? (std::floor(absolute / d) + 1) * d : absolute;
        stop_x = next - start;
    }
    if (!(line.pen < stop_x)) return;
    const double pen_before = line.pen;
    line.pen = stop_x;
    if (line.bidi) {
        line.add_segment(line.glyphs.size(), line.glyphs.size(), stop_x, line.paragraph_level);
    }
    std::optional<std::size_t> leader_index;
    if (const std::optional<LeaderChoice> choice = leader_characters(leader)) {
        double advance = 0;
        std::optional<PositionedGlyph> glyph = single_glyph_of(run.shaper, choice->character, advance);
        if (!glyph) glyph = single_glyph_of(run.shaper, choice->fallback, advance);
        if (glyph) {
            leader_index = line.leaders.size();
            line.leaders.push_back({pen_before, stop_x, line.glyphs.size(), advance,
                                    glyph->glyph_index, run.shaper.color_index});
        }
    }
    if (align == TabStopAlign::Left) return;
    PendingTab tab;
    tab.leader_index = leader_index;
    tab.start_x = pen_before;
    tab.tab_x = stop_x;
    tab.glyph_position = line.glyphs.size();
    tab.align = align == TabStopAlign::Center  ? PendingTabAlign::Center
                : align == TabStopAlign::Right ? PendingTabAlign::Right
                                               : PendingTabAlign::Decimal;
    line.pending_tab = tab;
}

void find_decimal_separator(LineBuilder& line, std::string_view segment,
                            std::span<const ShapedGlyph> shaped) {
    if (!line.pending_tab) return;
    PendingTab& tab = *line.pending_tab;
    if (tab.align != PendingTabAlign::Decimal || tab.separator_found || tab.decimal_fixed ||
        segment.size() <= 1) {
        return;
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::optional<std::size_t> found;
    for (std::size_t i = 1; i + 1 < segment.size(); ++i) {
        if ((segment[i] == '.' || segment[i] == ',') && digit(segment[i - 1]) &&
            digit(segment[i + 1])) {
            found = i;
        }
    }
    if (!found) return;
    double offset = 0;
    for (const ShapedGlyph& g : shaped) {
        if (g.cluster < *found) offset += g.x_advance;
    }
    tab.decimal_offset = offset;
    tab.separator_found = true;
}

void draw_leader(const LeaderFill& leader, double origin, double shift, double baseline,
                 double band_from, double band_to, std::vector<PositionedGlyph>& out) {
    const double span = leader.x_end - leader.x_start;
    if (!(span > 0) || !(leader.advance > 0)) return;
    const double n = std::floor(span / leader.advance);
    if (!(n >= 1)) return;
    const double first = leader.x_end - n * leader.advance;
    // Only the copies that can show inside the line's band are drawn: a stop far beyond the
    // box would otherwise ask for more copies than memory holds.
    const double k_from = std::max(0.0, std::ceil((band_from - leader.advance - first) / leader.advance));
    const double k_to = std::min(n - 1, std::floor((band_to - first) / leader.advance));
    if (!(k_from <= k_to)) return;
    const auto count = static_cast<std::uint64_t>(k_to - k_from) + 1;
    for (std::uint64_t i = 0; i < count; ++i) {
        PositionedGlyph g;
        g.x = origin + first + (k_from + static_cast<double>(i)) * leader.advance + shift;
        g.y = baseline;
        g.glyph_index = leader.glyph_index;
        g.color_index = leader.color_index;
        g.char_index = PositionedGlyph::no_char_index;
        out.push_back(g);
    }
}

}  // namespace ondrel::render::textlayout
