#pragma once
// The working records of the paragraph layout: shaped word pieces waiting for a line, the line
// being filled, and the per-call state that word breaking, tab stops and line ending share.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/text/bidi.hpp"
#include "render/textlayout/paragraph_layout.hpp"

namespace ondrel::render::textlayout {

// Fit tests allow this much overshoot, so that a word measured to exactly the width still fits.
inline constexpr double fit_allowance = 1e-6;

struct BreakPoint {
    std::uint64_t glyph_index = 0;
    double x = 0;  // offset of that glyph in the piece

    bool operator==(const BreakPoint&) const = default;
};

// A soft hyphen's visible glyph, shown only when the line ends right after its piece.
struct HyphenGlyph {
    PositionedGlyph glyph;
    double advance = 0;
};

struct WordPiece {
    // x relative to the piece's start; the shaped glyphs are needed only for the break points
    // and are not kept.
    std::vector<PositionedGlyph> glyphs;
    std::vector<PositionedGlyph> trailing;  // spaces after the piece, x relative to their start
    double space_width = 0;
    std::vector<BreakPoint> break_points;  // only for pieces wider than the narrowest line
    double width = 0;
    double glue = 0;  // what must fit after it on the same line (the rest of a bidi word)
    bool no_break = false;
    std::uint8_t level = 0;
    std::optional<LineMetrics> extra_metrics;  // of fallback faces
    std::optional<HyphenGlyph> hyphen;
};

struct DecorationSpan {
    double x_start = 0;
    double x_end = 0;
    std::size_t first_glyph = 0;
    std::size_t last_glyph = 0;
    double offset = 0;
    double thickness = 0;
    std::uint32_t id = 0;
    Rgba color;
};

struct LeaderFill {
    double x_start = 0;
    double x_end = 0;
    std::size_t glyph_position = 0;
    double advance = 0;
    std::uint32_t glyph_index = 0;
    std::uint32_t color_index = 0;
};

struct InlineImageItem {
    std::string image_id;
    std::string mime_type;
    double x = 0;
    double width = 0;
    double height = 0;
    std::size_t glyph_position = 0;
    std::uint32_t char_index = 0;
};

struct LineSegment {
    std::size_t glyph_start = 0;
    std::size_t glyph_end = 0;
    double x_start = 0;
    double x_end = 0;
    std::uint8_t level = 0;
};

enum class PendingTabAlign : std::uint8_t { Center, Right, Decimal };

struct PendingTab {
    bool separator_found = false;  // in the piece now being placed
    double decimal_offset = 0;
    bool decimal_fixed = false;
    double decimal_x = 0;
    std::optional<std::size_t> leader_index;
    double start_x = 0;
    double tab_x = 0;
    std::size_t glyph_position = 0;
    PendingTabAlign align = PendingTabAlign::Right;
};

struct PendingEmpty {
    LineMetrics metrics;
    std::uint32_t utf16_start = PositionedGlyph::no_char_index;
};

struct LineBuilder {
    std::vector<PositionedGlyph> glyphs;  // x from the line's start
    std::vector<std::size_t> gap_marks;
    std::vector<DecorationSpan> spans;
    std::vector<LeaderFill> leaders;
    std::vector<InlineImageItem> images;
    std::vector<LineSegment> segments;  // only with bidi levels; tile the line in logical order
    double pen = 0;
    double ascent = 0;
    double descent = 0;
    double gap = 0;
    double trailing_width = 0;
    std::size_t trailing_runs = 0;
    std::optional<PendingTab> pending_tab;
    std::optional<HyphenGlyph> pending_hyphen;
    std::optional<PendingEmpty> pending_empty;
    bool bidi = false;
    std::uint8_t paragraph_level = 0;

    bool empty() const { return glyphs.empty() && leaders.empty() && images.empty(); }
    void raise(const LineMetrics& m);
    double last_segment_end() const { return segments.empty() ? 0.0 : segments.back().x_end; }
    void add_segment(std::size_t glyph_start, std::size_t glyph_end, double x_end,
                     std::uint8_t level);
    void clear();
};

// The state of one layout_paragraphs call.
struct ParagraphState {
    ParagraphState(const ParagraphInput& p, TextLayoutContext& c, double w,
                   std::span<const TextExclusion> e)
        : paragraph(p), context(c), width(w), exclusions(e) {}

    const ParagraphInput& paragraph;
    TextLayoutContext& context;
    double width;
    std::span<const TextExclusion> exclusions;
    double narrowest = 0;
    LineBuilder line;
    double y = 0;
    ParagraphLayout out;
    bool first_line = true;
};

struct LineRoom {
    double x = 0;
    double width = 0;
};

// Fills `piece` afresh (its buffers are reused: a paragraph makes one piece per word).
void make_word_piece(WordPiece& piece, std::span<const PositionedGlyph> glyphs,
                     std::span<const ShapedGlyph> shaped, double start_x, double narrowest,
                     std::uint8_t level, const std::optional<LineMetrics>& extra);

LineRoom line_band(const ParagraphInput& paragraph, double width, bool first_line,
                   std::span<const TextExclusion> exclusions, double top, double bottom);

void append_word(LineBuilder& line, WordPiece& piece, std::span<const Decoration> decorations);

// Places the piece, which is left in an unspecified state.
void place_word(ParagraphState& state, WordPiece& piece, std::span<const Decoration> decorations,
                const LineMetrics& primary);

// Whether a piece of extent `extent` fits at the pen within `available`, honouring a pending
// tab; `decimal_offset` is the separator's offset when it lies in the piece being placed.
bool fits_on_line(const LineBuilder& line, double extent, double available);

// Shift of the text after a pending tab when the pen is at `pen`.
double pending_tab_shift(const PendingTab& tab, double pen, std::optional<double> decimal_x);

void resolve_pending_tab(LineBuilder& line);

// The run a tab character belongs to, for its leader glyph.
struct TabRun {
    RunShaper& shaper;
    const LineMetrics& primary;
};

// The one glyph of `text` in the run's face at its shaped size, entered in the glyph table, when
// the face has it and it advances at least 0.25 px; char_index is none.
std::optional<PositionedGlyph> single_glyph_of(RunShaper& shaper, std::string_view text,
                                               double& advance);

void handle_tab(ParagraphState& state, TabRun& run);

// Looks for a decimal separator of a pending decimal tab in a word segment.
void find_decimal_separator(LineBuilder& line, std::string_view segment,
                            std::span<const ShapedGlyph> shaped);

void finish_line(ParagraphState& state, bool last_line);

// Copies of a leader glyph that fill [x_start, x_end], ending flush with x_end; only inside the
// band [band_from, band_to] of the line.
void draw_leader(const LeaderFill& leader, double origin, double shift, double baseline,
                 double band_from, double band_to, std::vector<PositionedGlyph>& out);

}  // namespace ondrel::render::textlayout
