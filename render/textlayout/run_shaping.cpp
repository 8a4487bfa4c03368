#include "render/textlayout/run_shaping.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "core/float.hpp"
#include "core/text/ascii.hpp"
#include "render/float.hpp"
#include "render/glyph_outline.hpp"
#include "render/text/grapheme_clusters.hpp"
#include "render/text/utf8_walk.hpp"

namespace ondrel::render {
namespace {

bool is_char_boundary(std::string_view text, std::size_t offset) {
    return offset >= text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint cp = decode_utf8_at(text, i);
        if (cp.value <= 0x1F || (cp.value >= 0x7F && cp.value <= 0x9F)) return true;
        i += cp.length;
    }
    return false;
}

// The text a glyph of this call stands for: only when it is alone in its cluster among its
// neighbours, up to the next greater neighbouring cluster.
std::optional<std::string_view> cluster_text(std::string_view text,
                                        const std::vector<ShapedGlyph>& shaped, std::size_t first,
                                        std::size_t k) {
    const ShapedGlyph& glyph = shaped[k];
    if (glyph.glyph_id == 0) return std::nullopt;
    std::size_t end = text.size();
    bool has_greater = false;
    for (const std::size_t n : {k - 1, k + 1}) {
        if (n < first || n >= shaped.size()) continue;  // k - 1 wraps when k == first
        const std::uint32_t cluster = shaped[n].cluster;
        if (cluster == glyph.cluster) return std::nullopt;
        if (cluster > glyph.cluster && (!has_greater || cluster < end)) {
            end = cluster;
            has_greater = true;
        }
    }
    const std::size_t start = glyph.cluster;
    if (start >= end || end > text.size() || !is_char_boundary(text, start) ||
        !is_char_boundary(text, end)) {
        return std::nullopt;
    }
    const std::string_view piece = text.substr(start, end - start);
    if (has_control_character(piece)) return std::nullopt;
    return piece;
}

// Whether the face has a glyph for every character of the cluster that draws something.
bool covers(const FontFace& face, std::string_view cluster) {
    bool any = false;
    for (std::size_t i = 0; i < cluster.size();) {
        const CodePoint cp = decode_utf8_at(cluster, i);
        i += cp.length;
        if (is_default_ignorable(cp.value)) continue;
        if (face.nominal_glyph(cp.value) == 0) return false;
        any = true;
    }
    // A cluster of joiners and selectors alone needs its first character.
    return any || face.nominal_glyph(decode_utf8_at(cluster, 0).value) != 0;
}

// The candidate a grapheme cluster is shaped in: for an emoji presentation sequence the first
// colour face that covers it; else the first face that covers it; else the first that maps its
// first character; else the run's own (candidate 0).
std::size_t pick_candidate(FaceCache& faces, const std::vector<FallbackCandidate>& candidates,
                           std::string_view cluster) {
    const auto face_of = [&](std::size_t c) {
        const CachedFace& cached = face_for(faces, candidates[c].font);
        return cached.face ? &*cached.face : nullptr;
    };
    if (is_emoji_presentation(cluster)) {
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            const FontFace* face = face_of(c);
            if (face != nullptr && face->has_color_glyphs() && covers(*face, cluster)) return c;
        }
    }
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const FontFace* face = face_of(c);
        if (face != nullptr && covers(*face, cluster)) return c;
    }
    const char32_t first = decode_utf8_at(cluster, 0).value;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const FontFace* face = face_of(c);
        if (face != nullptr && face->nominal_glyph(first) != 0) return c;
    }
    return 0;
}

}  // namespace

VertAlignKind vert_align_kind(const RunInput& run) {
    if (!run.vert_align.has_value()) return VertAlignKind::Baseline;
    if (text::equals_ignoring_ascii_case(*run.vert_align, "superscript")) {
        return VertAlignKind::Superscript;
    }
    if (text::equals_ignoring_ascii_case(*run.vert_align, "subscript")) return VertAlignKind::Subscript;
    return VertAlignKind::Baseline;
}

double shaped_size(const RunInput& run) {
    return vert_align_kind(run) == VertAlignKind::Baseline ? run.size_px : run.size_px * 0.65;
}

double baseline_shift(const RunInput& run) {
    switch (vert_align_kind(run)) {
        case VertAlignKind::Superscript: return run.size_px * -0.35;
        case VertAlignKind::Subscript: return run.size_px * 0.14;
        case VertAlignKind::Baseline: break;
    }
    return 0.0;
}

RunSetup setup_run(FaceCache& faces, UsedFonts& used_fonts, ColorTable& colors, const Font& primary,
                   const RunInput& run, std::uint32_t run_index) {
    RunSetup setup;
    setup.font_index = intern_font(used_fonts, run.font_family, run.bold, run.italic);
    setup.color_index = intern_color(colors, run.color);
    const CachedFace& cached = face_for(faces, primary);
    const FontFace* face = cached.face ? &*cached.face : nullptr;
    setup.primary_metrics = font_line_metrics(face, run.size_px);

    const double s = shaped_size(run);
    const double shift = baseline_shift(run);
    const double upem = face != nullptr ? face->units_per_em() : 0.0;
    if (run.background.has_value()) {
        double ascent = 0.8 * s;
        double height = s;
        if (upem != 0) {
            const auto metrics = face->vertical_metrics();
            const double h = (metrics.ascender - metrics.descender) * s / upem;
            if (h > 0) {
                ascent = metrics.ascender * s / upem;
                height = h;
            }
        }
        setup.decorations.push_back({shift - ascent, height, 3 * run_index, *run.background});
    }
    const auto line = [&](double default_position, std::optional<FontFace::LineMetric> metric,
                          std::uint32_t id) {
        double thickness = 0.05 * s;
        double position = default_position;
        if (upem != 0 && metric.has_value()) {
            const double t = metric->thickness * s / upem;
            if (t > 0) thickness = t;
            position = -metric->position * s / upem;
        }
        setup.decorations.push_back({position + shift, thickness, id, run.color});
    };
    if (run.underline) {
        line(0.08 * s, face != nullptr ? face->underline_metrics() : std::nullopt,
             3 * run_index + 1);
    }
    if (run.strike) {
        line(-0.3 * s, face != nullptr ? face->strikeout_metrics() : std::nullopt,
             3 * run_index + 2);
    }
    return setup;
}

std::int64_t size_milli(double size_px) { return round_to_i64(size_px * 1000.0); }

std::size_t GlyphTable::slot_of(std::uint32_t font_index, std::uint32_t glyph_id,
                               std::int64_t milli) const {
    // splitmix64's finaliser over the three fields
    std::uint64_t h = ((std::uint64_t{font_index} << 32) | glyph_id) ^
                      (static_cast<std::uint64_t>(milli) * 0x9E3779B97F4A7C15ull);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == Slot::empty ||
            (slot.font_index == font_index && slot.glyph_id == glyph_id && slot.milli == milli)) {
            return i;
        }
    }
}

void GlyphTable::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& slot : old) {
        if (slot.entry != Slot::empty) {
            slots_[slot_of(slot.font_index, slot.glyph_id, slot.milli)] = slot;
        }
    }
}

std::optional<std::uint32_t> GlyphTable::find(std::uint32_t font_index, std::uint32_t glyph_id,
                                              std::int64_t milli) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = slots_[slot_of(font_index, glyph_id, milli)];
    if (slot.entry == Slot::empty) return std::nullopt;
    return slot.entry;
}

std::uint32_t GlyphTable::add(GlyphEntry entry, std::int64_t milli) {
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();  // at most half full
    const auto index = static_cast<std::uint32_t>(entries_.size());
    entry.index = index;
    slots_[slot_of(entry.font_index, entry.glyph_id, milli)] =
        Slot{entry.font_index, entry.glyph_id, milli, index};
    entries_.push_back(std::move(entry));
    return index;
}

void shape_cached(FaceCache& faces, const Font& font, std::string_view text, double size_px,
                  Direction direction, std::vector<ShapedGlyph>& out, const TextAround& around) {
    CachedFace& cached = face_for(faces, font);
    if (!cached.face) return;
    if (joins_with_around(text, around)) {
        shape_text(*cached.face, cached.shaping, text, size_px, direction, out, around);
        return;
    }
    if (text.size() > shape_cache_max_text_bytes) {
        shape_text(*cached.face, cached.shaping, text, size_px, direction, out);
        return;
    }
    const std::uint64_t size_bits = std::bit_cast<std::uint64_t>(size_px);
    auto cache = std::find_if(cached.shape_caches.begin(), cached.shape_caches.end(),
                              [&](const ShapeCache& c) {
                                  return c.size_bits == size_bits && c.direction == direction;
                              });
    if (cache == cached.shape_caches.end()) {
        cached.shape_caches.push_back({size_bits, direction, {}});
        cache = std::prev(cached.shape_caches.end());
    }
    ++cached.cache_lookups;
    if (const auto hit = cache->results.find(text); hit != cache->results.end()) {
        ++cached.cache_hits;
        out.insert(out.end(), hit->second.begin(), hit->second.end());
        return;
    }
    const std::size_t before = out.size();
    shape_text(*cached.face, cached.shaping, text, size_px, direction, out);
    if (cached.stored_results < shape_cache_max_results) {
        ++cached.stored_results;
        cache->results.insert_or_assign(std::string(text),
                                        std::vector<ShapedGlyph>(out.begin() + before, out.end()));
    }
}

bool shape_run_piece(FaceCache& faces, GlyphTable& glyphs, const Font& font,
                     std::uint32_t font_index, std::uint32_t color_index, const RunInput& run,
                     std::string_view text, Direction direction, std::uint32_t cluster_offset,
                     Utf16Cursor& cursor, std::size_t offset_base, double& pen_x,
                     std::vector<PositionedGlyph>& placed, std::vector<ShapedGlyph>& shaped,
                     const TextAround& around) {
    const double s = shaped_size(run);
    const double shift = baseline_shift(run);
    const std::size_t first = shaped.size();
    shape_cached(faces, font, text, s, direction, shaped, around);

    const CachedFace& cached = face_for(faces, font);
    const std::int64_t milli = size_milli(s);
    bool missing = false;
    for (std::size_t k = first; k < shaped.size(); ++k) {
        const ShapedGlyph& glyph = shaped[k];
        missing = missing || glyph.glyph_id == 0;
        const std::optional<std::string_view> text_of_glyph = cluster_text(text, shaped, first, k);
        std::uint32_t index = 0;
        if (const auto known = glyphs.find(font_index, glyph.glyph_id, milli)) {
            index = *known;
            GlyphEntry& entry = glyphs.at(index);
            if (entry.text.has_value() && (!text_of_glyph || *entry.text != *text_of_glyph)) {
                entry.text.reset();
            }
        } else {
            GlyphEntry entry;
            if (cached.face) entry.outline = outline_glyph_path(*cached.face, glyph.glyph_id, s);
            if (text_of_glyph) entry.text = std::string(*text_of_glyph);
            entry.size_px = s;
            entry.font_index = font_index;
            entry.glyph_id = glyph.glyph_id;
            index = glyphs.add(std::move(entry), milli);
        }
        const std::uint64_t utf16 =
            std::uint64_t{cursor.base} + utf16_offset(cursor, offset_base + glyph.cluster);
        const auto char_index = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(utf16, PositionedGlyph::no_char_index));
        placed.push_back({pen_x + glyph.x_offset, shift + glyph.y_offset, index, color_index,
                          char_index});
        pen_x += glyph.x_advance;
    }
    if (cluster_offset != 0) {
        for (std::size_t k = first; k < shaped.size(); ++k) shaped[k].cluster += cluster_offset;
    }
    return missing;
}

void shape_piece_with_fallback(RunShaper& shaper, std::string_view piece, std::uint32_t piece_offset,
                               Direction direction, Utf16Cursor& cursor, double& pen_x,
                               std::vector<PositionedGlyph>& placed,
                               std::vector<ShapedGlyph>& shaped, const TextAround& around) {
    const TextAround piece_around = around.holds(piece) ? around : TextAround{};
    const std::size_t placed_before = placed.size();
    const std::size_t shaped_before = shaped.size();
    const double pen_before = pen_x;
    const bool missing = shape_run_piece(shaper.faces, shaper.glyphs, shaper.primary,
                                         shaper.font_index, shaper.color_index, shaper.run, piece,
                                         direction, piece_offset, cursor, 0, pen_x, placed, shaped,
                                         piece_around);
    const CachedFace& primary = face_for(shaper.faces, shaper.primary);
    const bool primary_color = primary.face && primary.face->has_color_glyphs();
    if (!missing && (primary_color || !may_hold_emoji(piece))) return;
    if (!shaper.candidates.has_value()) {
        shaper.candidates = fallback_fonts(shaper.font_list, shaper.run.font_family,
                                           shaper.run.bold, shaper.run.italic);
    }
    const std::vector<FallbackCandidate>& candidates = *shaper.candidates;
    if (candidates.size() <= 1) return;

    // Each grapheme cluster picks one candidate, so that a sequence (an emoji joined by ZWJ, a
    // letter with its marks) is shaped whole in one face; runs of equal picks form groups.
    struct Group {
        std::size_t start;
        std::size_t end;
        std::size_t candidate;
    };
    std::vector<Group> groups;
    std::size_t start = 0;
    for (const std::size_t end : grapheme_cluster_ends(piece)) {
        const std::size_t pick = pick_candidate(shaper.faces, candidates, piece.substr(start, end - start));
        if (groups.empty() || groups.back().candidate != pick) groups.push_back({start, start, pick});
        groups.back().end = end;
        start = end;
    }
    if (std::all_of(groups.begin(), groups.end(), [](const Group& g) { return g.candidate == 0; })) {
        return;  // no face has them: the first shaping stands, missing glyphs and all
    }

    placed.resize(placed_before);
    shaped.resize(shaped_before);
    pen_x = pen_before;
    for (const Group& group : groups) {
        const FallbackCandidate& candidate = candidates[group.candidate];
        const std::uint32_t font_index =
            intern_font(shaper.used_fonts, candidate.family, candidate.bold, candidate.italic);
        const TextAround group_around =
            piece_around.text.empty() ? TextAround{} : TextAround{piece_around.text, piece_around.offset + group.start};
        shape_run_piece(shaper.faces, shaper.glyphs, candidate.font, font_index,
                        shaper.color_index, shaper.run,
                        piece.substr(group.start, group.end - group.start), direction,
                        piece_offset + static_cast<std::uint32_t>(group.start), cursor, group.start,
                        pen_x, placed, shaped, group_around);
        if (!candidate.font.same_as(shaper.primary)) {
            const CachedFace& cached = face_for(shaper.faces, candidate.font);
            const LineMetrics metrics =
                font_line_metrics(cached.face ? &*cached.face : nullptr, shaper.run.size_px);
            LineMetrics& extra = shaper.extra_metrics;
            extra.ascent = nan_max(extra.ascent, metrics.ascent);
            extra.descent = nan_max(extra.descent, metrics.descent);
            extra.gap = nan_max(extra.gap, metrics.gap);
        }
    }
}

}  // namespace ondrel::render
