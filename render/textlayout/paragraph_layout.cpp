// The paragraph layout driver: bidi decision, bullet, runs cut into segments and word pieces,
// inline images, forced breaks, the character ranges of the lines, shading and borders.
#include "render/textlayout/paragraph_layout.hpp"

#include <algorithm>
#include <cmath>

#include "core/float.hpp"
#include "render/text/utf8_walk.hpp"
#include "render/textlayout/line_builder.hpp"

namespace ondrel::render {
namespace {

using namespace textlayout;

enum class SegmentClass : std::uint8_t { Space, Tab, Word };

SegmentClass classify(char32_t c) {
    if (c == 0x09) return SegmentClass::Tab;
    if (c == 0x20 || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x1680 ||
        (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x2028 || c == 0x2029 ||
        c == 0x205F || c == 0x3000) {
        return SegmentClass::Space;
    }
    return SegmentClass::Word;
}

struct Segment {
    std::size_t start = 0;  // bytes in the run's text
    std::size_t end = 0;
    std::uint32_t utf16_start = 0;  // in the run's text
    SegmentClass kind = SegmentClass::Word;
};

void cut_segments(std::string_view text, std::vector<Segment>& segments) {
    segments.clear();
    std::uint32_t utf16 = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint cp = decode_utf8_at(text, i);
        const SegmentClass kind = classify(cp.value);
        if (segments.empty() || segments.back().kind != kind) segments.push_back({i, i, utf16, kind});
        i += cp.length;
        segments.back().end = i;
        utf16 += utf16_length(cp.value);
    }
}

std::uint32_t utf16_count(std::string_view text) {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint cp = decode_utf8_at(text, i);
        n += utf16_length(cp.value);
        i += cp.length;
    }
    return n;
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

bool has_line_feed_or_return(std::string_view text) {
    return text.find_first_of("\n\r") != std::string_view::npos;
}

std::string without_line_feeds(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != '\n' && c != '\r') out.push_back(c);
    }
    return out;
}

// The glyphs of one segment, shaped piece by piece with the pen running on.
struct ShapedSegment {
    std::vector<PositionedGlyph> glyphs;
    std::vector<ShapedGlyph> shaped;
    std::vector<LevelSegment> pieces;
    std::vector<std::size_t> piece_glyph_ends;
    std::vector<double> piece_pen_ends;
    double pen = 0;
};

struct RunContext {
    const RunInput& run;
    RunShaper& shaper;
    const RunSetup& setup;
    std::size_t byte_start = 0;      // of the run in the paragraph's text
    std::uint32_t utf16_start = 0;   // of the run in the paragraph's text
};

class ParagraphDriver {
public:
    ParagraphDriver(ParagraphState& state, const std::optional<ParagraphLevels>& levels,
                    std::string_view all_text)
        : state_(state), levels_(levels), all_text_(all_text) {}

    void text_run(RunContext& rc) {
        space_memo_.reset();
        const std::string_view text = rc.run.text;
        // The pending word lives in the driver's buffer, reused from word to word.
        WordPiece* pending = nullptr;
        const auto place_pending = [&] {
            if (pending) {
                place_word(state_, *pending, rc.setup.decorations, rc.setup.primary_metrics);
                pending = nullptr;
            }
        };
        cut_segments(text, segments_);
        for (const Segment& seg : segments_) {
            const std::string_view seg_text = text.substr(seg.start, seg.end - seg.start);
            if (seg.kind == SegmentClass::Tab) {
                place_pending();
                TabRun tab_run{rc.shaper, rc.setup.primary_metrics};
                for (std::size_t i = 0; i < seg_text.size(); ++i) handle_tab(state_, tab_run);
                if (!state_.line.leaders.empty()) state_.line.raise(rc.setup.primary_metrics);
                continue;
            }
            ShapedSegment& shaped = shape_segment(rc, seg, seg_text);
            const std::optional<LineMetrics> extra = extra_metrics(rc.shaper);
            if (seg.kind == SegmentClass::Space) {
                if (!pending) {
                    pending = &pending_buffer_;
                    make_word_piece(*pending, {}, {}, 0, state_.narrowest,
                                    shaped.pieces.empty() ? 0 : shaped.pieces.front().level,
                                    std::nullopt);
                }
                pending->trailing.assign(shaped.glyphs.begin(), shaped.glyphs.end());
                pending->space_width = shaped.pen;
                if (extra) pending->extra_metrics = merge(pending->extra_metrics, *extra);
                if (seg_text.find('\n') != std::string_view::npos) {
                    place_pending();
                    line_feeds(rc, seg, seg_text);
                }
                continue;
            }
            place_pending();
            find_decimal_separator(state_.line, seg_text, shaped.shaped);
            if (shaped.pieces.size() > 1) {
                std::size_t glyph_from = 0;
                double pen_from = 0;
                for (std::size_t p = 0; p < shaped.pieces.size(); ++p) {
                    const std::size_t glyph_to = shaped.piece_glyph_ends[p];
                    WordPiece& piece = pending_buffer_;
                    piece_of(piece, shaped, glyph_from, glyph_to, pen_from, shaped.pieces[p].level,
                             extra);
                    piece.no_break = p > 0;
                    piece.glue = shaped.pen - shaped.piece_pen_ends[p];
                    glyph_from = glyph_to;
                    pen_from = shaped.piece_pen_ends[p];
                    if (p + 1 < shaped.pieces.size()) {
                        place_word(state_, piece, rc.setup.decorations, rc.setup.primary_metrics);
                    } else {
                        pending = &piece;
                    }
                }
                continue;
            }
            const std::uint8_t level = shaped.pieces.empty() ? 0 : shaped.pieces.front().level;
            std::size_t glyph_from = 0;
            double pen_from = 0;
            for (const std::size_t offset : hyphen_break_offsets(seg_text)) {
                std::size_t glyph_to = glyph_from;
                double pen_to = pen_from;
                while (glyph_to < shaped.shaped.size() && shaped.shaped[glyph_to].cluster < offset) {
                    pen_to += shaped.shaped[glyph_to].x_advance;
                    ++glyph_to;
                }
                if (glyph_to == glyph_from || glyph_to == shaped.shaped.size()) continue;
                WordPiece& piece = pending_buffer_;
                piece_of(piece, shaped, glyph_from, glyph_to, pen_from, level, extra);
                if (seg_text.substr(0, offset).ends_with("\xC2\xAD")) {
                    double advance = 0;
                    if (auto glyph = single_glyph_of(rc.shaper, "-", advance)) {
                        piece.hyphen = HyphenGlyph{*glyph, advance};
                    }
                }
                place_word(state_, piece, rc.setup.decorations, rc.setup.primary_metrics);
                glyph_from = glyph_to;
                pen_from = pen_to;
            }
            pending = &pending_buffer_;
            piece_of(*pending, shaped, glyph_from, shaped.shaped.size(), pen_from, level, extra);
        }
        place_pending();
    }

    void image_run(const RunInput& run, std::uint32_t utf16_start) {
        const ParagraphInput& p = state_.paragraph;
        const CellImageInput& image = *run.inline_image;
        const double available = nan_max(
            state_.width - p.indent_right_px -
                nan_max(p.indent_left_px + (state_.first_line ? p.indent_first_line_px : 0.0), 0.0),
            0.0);
        double w = image.width_px >= 0 ? image.width_px : 0.0;
        double h = image.height_px >= 0 ? image.height_px : 0.0;
        if (w > available) {
            h = h * available / w;
            w = available;
        }
        LineBuilder& line = state_.line;
        if (!line.empty()) {
            double height = (line.ascent + line.descent + line.gap) * p.line_height_mult;
            const double room = line_band(p, state_.width, state_.first_line, state_.exclusions,
                                          state_.y, state_.y + height)
                                    .width +
                                fit_allowance;
            if (!fits_on_line(line, w, room)) finish_line(state_, false);
        }
        line.images.push_back({image.image_id, image.mime_type, line.pen, w, h,
                               line.glyphs.size(), utf16_start});
        if (line.bidi) {
            line.add_segment(line.glyphs.size(), line.glyphs.size(), line.pen + w,
                             line.paragraph_level);
        }
        line.pen += w;
        line.ascent = nan_max(line.ascent, h);
        line.descent = nan_max(line.descent, 0.0);
        line.gap = nan_max(line.gap, 0.0);
    }

    // A forced break after a run: the line ends as a last line and the next one starts at the
    // run's end.
    void forced_break(const LineMetrics& metrics, std::uint32_t next_start) {
        pend_empty(metrics, next_start);
        finish_line(state_, true);
        state_.line.pending_empty = PendingEmpty{metrics, next_start};
    }

private:
    static LineMetrics merge(const std::optional<LineMetrics>& a, const LineMetrics& b) {
        if (!a) return b;
        return {nan_max(a->ascent, b.ascent), nan_max(a->descent, b.descent), nan_max(a->gap, b.gap)};
    }

    static std::optional<LineMetrics> extra_metrics(const RunShaper& shaper) {
        if (shaper.extra_metrics == LineMetrics{}) return std::nullopt;
        return shaper.extra_metrics;
    }

    // Metrics for the line a break ends when nothing is on it; an earlier break's start stays.
    void pend_empty(const LineMetrics& metrics, std::uint32_t start) {
        std::optional<PendingEmpty>& pending = state_.line.pending_empty;
        if (pending) {
            pending->metrics = metrics;
        } else {
            pending = PendingEmpty{metrics, start};
        }
    }

    void line_feeds(RunContext& rc, const Segment& seg, std::string_view seg_text) {
        std::uint32_t utf16 = rc.utf16_start + seg.utf16_start;
        for (std::size_t i = 0; i < seg_text.size();) {
            const CodePoint cp = decode_utf8_at(seg_text, i);
            const std::uint32_t at = utf16;
            utf16 += utf16_length(cp.value);
            i += cp.length;
            if (cp.value != '\n') continue;
            pend_empty(rc.setup.primary_metrics, at);
            finish_line(state_, true);
            state_.line.pending_empty = PendingEmpty{rc.setup.primary_metrics, utf16};
        }
    }

    void piece_of(WordPiece& piece, const ShapedSegment& s, std::size_t from, std::size_t to,
                  double pen_from, std::uint8_t level,
                  const std::optional<LineMetrics>& extra) const {
        make_word_piece(piece, std::span(s.glyphs).subspan(from, to - from),
                               std::span(s.shaped).subspan(from, to - from), pen_from,
                               state_.narrowest, level, extra);
    }

    // Shapes into the driver's buffer, reused from segment to segment.
    ShapedSegment& shape_segment(RunContext& rc, const Segment& seg, std::string_view seg_text) {
        ShapedSegment& out = segment_buffer_;
        out.glyphs.clear();
        out.shaped.clear();
        out.pieces.clear();
        out.piece_glyph_ends.clear();
        out.piece_pen_ends.clear();
        out.pen = 0;
        if (levels_) {
            out.pieces = split_by_level(*levels_, rc.byte_start + seg.start, seg_text);
        } else {
            out.pieces.push_back({0, seg_text.size(), 0});
        }
        const bool strip = seg.kind == SegmentClass::Space && has_line_feed_or_return(seg_text);
        std::uint32_t piece_utf16 = 0;  // of the piece's start in the segment
        std::size_t walked = 0;
        for (const LevelSegment& piece : out.pieces) {
            for (; walked < piece.start;) {
                const CodePoint cp = decode_utf8_at(seg_text, walked);
                piece_utf16 += utf16_length(cp.value);
                walked += cp.length;
            }
            const std::string_view piece_text = seg_text.substr(piece.start, piece.end - piece.start);
            const Direction direction =
                !levels_ ? Direction::None : (piece.level % 2 == 1 ? Direction::Rtl : Direction::Ltr);
            Utf16Cursor cursor{.text = piece_text};
            cursor.base = rc.utf16_start + seg.utf16_start + piece_utf16;
            cursor.ascii = !strip && is_ascii(piece_text);  // byte offsets are UTF-16 offsets
            const TextAround around{all_text_, rc.byte_start + seg.start + piece.start};
            const bool single_space = !levels_ && piece_text == " ";
            if (single_space && space_memo_) {
                // Shaping one space of this run again would give the very same glyph; only its
                // character index differs.
                PositionedGlyph glyph = space_memo_->first;
                glyph.char_index = cursor.base;
                glyph.x += out.pen;
                out.glyphs.push_back(glyph);
                out.shaped.push_back(space_memo_->second);
                out.pen += space_memo_->second.x_advance;
            } else if (strip) {
                cursor.line_feeds_removed = true;
                const std::string stripped = without_line_feeds(piece_text);
                shape_piece_with_fallback(rc.shaper, stripped, static_cast<std::uint32_t>(piece.start),
                                          direction, cursor, out.pen, out.glyphs, out.shaped);
            } else {
                const std::size_t before = out.glyphs.size();
                const double pen_before = out.pen;
                shape_piece_with_fallback(rc.shaper, piece_text,
                                          static_cast<std::uint32_t>(piece.start), direction,
                                          cursor, out.pen, out.glyphs, out.shaped, around);
                if (single_space && out.glyphs.size() == before + 1 &&
                    out.glyphs.back().char_index == cursor.base) {
                    PositionedGlyph glyph = out.glyphs.back();
                    glyph.x -= pen_before;
                    space_memo_.emplace(glyph, out.shaped.back());
                }
            }
            out.piece_glyph_ends.push_back(out.glyphs.size());
            out.piece_pen_ends.push_back(out.pen);
        }
        return out;
    }

    ParagraphState& state_;
    const std::optional<ParagraphLevels>& levels_;
    std::string_view all_text_;
    std::vector<Segment> segments_;
    ShapedSegment segment_buffer_;
    WordPiece pending_buffer_;
    std::optional<std::pair<PositionedGlyph, ShapedGlyph>> space_memo_;  // of the current run
};

void place_bullet(ParagraphState& state) {
    const ParagraphInput& p = state.paragraph;
    if (!p.bullet || p.bullet->text.empty()) return;
    const RunInput& bullet = *p.bullet;
    const std::optional<Font> font =
        find_font(state.context.fonts, bullet.font_family, bullet.bold, bullet.italic);
    if (!font) return;
    TextLayoutContext& ctx = state.context;
    const std::uint32_t font_index =
        intern_font(ctx.used_fonts, bullet.font_family, bullet.bold, bullet.italic);
    const std::uint32_t color_index = intern_color(ctx.colors, bullet.color);
    const CachedFace& face = face_for(ctx.faces, *font);
    const LineMetrics metrics =
        font_line_metrics(face.face ? &*face.face : nullptr, bullet.size_px);
    LineBuilder& line = state.line;
    Utf16Cursor cursor{.text = bullet.text};
    double pen = 0;
    std::vector<ShapedGlyph> shaped;
    shape_run_piece(ctx.faces, ctx.glyphs, *font, font_index, color_index, bullet, bullet.text,
                    Direction::None, 0, cursor, 0, pen, line.glyphs, shaped);
    for (PositionedGlyph& g : line.glyphs) g.char_index = PositionedGlyph::no_char_index;
    const double hanging =
        p.indent_left_px - nan_max(p.indent_left_px + p.indent_first_line_px, 0.0);
    line.pen = nan_max(pen, hanging);
    if (line.bidi) line.add_segment(0, line.glyphs.size(), line.pen, line.paragraph_level);
    line.raise(metrics);
}

void settle_char_ranges(ParagraphLayout& out, std::uint32_t total_utf16) {
    std::vector<LineBox>& lines = out.lines;
    if (lines.empty()) return;
    lines.front().char_start = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::uint32_t previous = lines[i - 1].char_start;
        if (lines[i].char_start == PositionedGlyph::no_char_index || lines[i].char_start < previous) {
            lines[i].char_start = previous;
        }
    }
    lines.back().char_end = std::max(lines.back().char_start, total_utf16);
    for (std::size_t i = lines.size() - 1; i-- > 0;) {
        lines[i].char_end = std::max(lines[i].char_start, lines[i + 1].char_start);
    }
}

void add_shading_and_borders(ParagraphState& state) {
    const ParagraphInput& p = state.paragraph;
    if (!p.borders && !p.shading) return;
    const ParagraphBordersInput none{};
    const ParagraphBordersInput& b = p.borders ? *p.borders : none;
    const auto space = [](const std::optional<ParagraphBorderSideInput>& side) {
        return side && side->space_px ? nan_max(*side->space_px, 0.0) : 0.0;
    };
    const auto thickness = [](const std::optional<ParagraphBorderSideInput>& side) {
        return side && side->width_px ? nan_max(*side->width_px, 1.0) : 1.0;
    };
    const auto color = [](const std::optional<ParagraphBorderSideInput>& side) {
        return side->color.value_or(opaque_black);
    };
    const double left = p.indent_left_px + std::min(p.indent_first_line_px, 0.0);
    const double right = state.width - p.indent_right_px;
    const double x0 = left - space(b.left);
    const double y0 = p.space_before_px - space(b.top);
    const double x1 = right + space(b.right);
    const double y1 = state.y + space(b.bottom);
    const double w = nan_max(x1 - x0, 0.0);
    const double h = nan_max(y1 - y0, 0.0);
    if (p.shading) state.out.shading_rects.push_back({x0, y0, w, h, *p.shading});
    std::vector<FillRect>& rects = state.out.rects;
    if (b.top) rects.push_back({x0, y0 - thickness(b.top), w, thickness(b.top), color(b.top)});
    if (b.bottom) rects.push_back({x0, y1, w, thickness(b.bottom), color(b.bottom)});
    if (b.left) rects.push_back({x0 - thickness(b.left), y0, thickness(b.left), h, color(b.left)});
    if (b.right) rects.push_back({x1, y0, thickness(b.right), h, color(b.right)});
}

}  // namespace

ParagraphLayout layout_paragraphs(const ParagraphInput& paragraph, TextLayoutContext& context,
                                  double width, std::span<const TextExclusion> exclusions) {
    ParagraphState state{paragraph, context, width, exclusions};
    state.y = paragraph.space_before_px;

    std::vector<BidiRun> bidi_runs;
    bidi_runs.reserve(paragraph.runs.size());
    for (const RunInput& run : paragraph.runs) bidi_runs.push_back({run.text, direction_setting(run.rtl)});
    const DirectionSetting direction = direction_setting(paragraph.rtl);
    std::optional<ParagraphLevels> levels;
    if (needs_bidi(bidi_runs, direction)) levels = paragraph_bidi_levels(bidi_runs, direction);
    state.line.bidi = levels.has_value();
    state.line.paragraph_level = levels ? levels->paragraph_level : 0;

    place_bullet(state);
    const double pen_start = state.line.pen;
    const double w1 =
        nan_max(width - paragraph.indent_right_px -
                    nan_max(paragraph.indent_left_px + paragraph.indent_first_line_px, 0.0),
                0.0) -
        pen_start;
    const double w2 =
        nan_max(width - paragraph.indent_right_px - nan_max(paragraph.indent_left_px, 0.0), 0.0);
    state.narrowest = nan_max(std::min(w1, w2), 0.0);

    // The shaper sees a piece's neighbours in the paragraph's text (Arabic joining across runs).
    std::string all_text;
    for (const RunInput& run : paragraph.runs) all_text += run.text;
    ParagraphDriver driver(state, levels, all_text);

    std::size_t byte_start = 0;
    std::uint32_t utf16_start = 0;
    for (std::size_t index = 0; index < paragraph.runs.size(); ++index) {
        const RunInput& run = paragraph.runs[index];
        const std::uint32_t run_utf16 = utf16_count(run.text);
        if (run.inline_image) {
            driver.image_run(run, utf16_start);
        } else if (const std::optional<Font> font =
                       find_font(context.fonts, run.font_family, run.bold, run.italic)) {
            const RunSetup setup = setup_run(context.faces, context.used_fonts, context.colors, *font,
                                             run, static_cast<std::uint32_t>(index));
            RunShaper shaper{context.faces, context.glyphs, context.used_fonts, context.fonts, run,
                             *font, setup.font_index, setup.color_index};
            RunContext rc{run, shaper, setup, byte_start, utf16_start};
            driver.text_run(rc);
            if (run.line_break || run.column_break) {
                driver.forced_break(setup.primary_metrics, utf16_start + run_utf16);
                if (run.column_break) state.out.column_breaks.push_back(state.out.lines.size());
            }
        }
        byte_start += run.text.size();
        utf16_start += run_utf16;
    }
    finish_line(state, true);

    if (state.out.lines.empty()) {
        const double size = paragraph.runs.empty() ? 16.0 : paragraph.runs.front().size_px;
        const double height = paragraph.line_height_mult * 1.2 * size;
        const double x = nan_max(paragraph.indent_left_px + paragraph.indent_first_line_px, 0.0);
        const std::uint64_t at = state.out.glyphs.size();
        state.out.lines.push_back({state.y, height, x, x, at, at, 0, 0});
        state.y += height;
    }
    settle_char_ranges(state.out, utf16_start);
    add_shading_and_borders(state);
    state.out.height = state.y + paragraph.space_after_px;
    return std::move(state.out);
}

}  // namespace ondrel::render
