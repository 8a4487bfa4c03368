#pragma once
// Shaping the pieces of a run: in the run's face at the run's size (smaller for superscript and
// subscript), in the direction of its bidi level, through a per-face cache of shaping results;
// characters the run's face lacks are shaped again, cluster by cluster, in the first registered
// face that has them.
// Every glyph is entered once in the rendering's GlyphTable with its outline and, when it is
// unambiguous, the text it stands for (which PDF text extraction needs).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/input/text_input.hpp"
#include "render/resources.hpp"
#include "render/shape/shaping.hpp"
#include "render/textlayout/fonts.hpp"

namespace ondrel::render {

enum class VertAlignKind : std::uint8_t { Baseline = 0, Superscript = 1, Subscript = 2 };

// "superscript" and "subscript" in any ASCII letter case; anything else is the baseline.
VertAlignKind vert_align_kind(const RunInput& run);

// The size glyphs are shaped at: 0.65 of the run's size for superscript and subscript.
double shaped_size(const RunInput& run);

// Shift of the baseline, y down: up 0.35 of the size for superscript, down 0.14 for subscript.
double baseline_shift(const RunInput& run);

// A highlight, underline or strikethrough: its top relative to the baseline and its height.
struct Decoration {
    double offset = 0;
    double thickness = 0;
    std::uint32_t id = 0;  // 3 x run index, + 1 for the underline, + 2 for the strikethrough
    Rgba color;

    bool operator==(const Decoration&) const = default;
};

// The run's font and colour indices, the metrics of its own face at its size and its
// decorations (highlight, underline, strikethrough, as far as the run asks for them).
struct RunSetup {
    std::uint32_t font_index = 0;
    std::uint32_t color_index = 0;
    LineMetrics primary_metrics;
    std::vector<Decoration> decorations;
};

RunSetup setup_run(FaceCache& faces, UsedFonts& used_fonts, ColorTable& colors, const Font& primary,
                   const RunInput& run, std::uint32_t run_index);

// Nearest integer of size x 1000, halves away from zero, saturating; 0 for NaN.
std::int64_t size_milli(double size_px);

struct GlyphEntry {
    std::optional<std::string> outline;  // path data at size_px
    std::optional<std::string> text;     // what the glyph stands for, while unambiguous
    double size_px = 0;
    std::uint32_t index = 0;
    std::uint32_t font_index = 0;
    std::uint32_t glyph_id = 0;
};

// The distinct glyphs of a rendering, one per (font index, glyph id, size in thousandths).
class GlyphTable {
public:
    const std::vector<GlyphEntry>& entries() const { return entries_; }
    std::optional<std::uint32_t> find(std::uint32_t font_index, std::uint32_t glyph_id,
                                      std::int64_t milli) const;
    GlyphEntry& at(std::uint32_t index) { return entries_[index]; }
    std::uint32_t add(GlyphEntry entry, std::int64_t milli);

private:
    // Open addressing over a power-of-two table: every placed glyph is looked up here, and a
    // flat probe beats chasing nodes of a node-based map.
    struct Slot {
        std::uint32_t font_index = 0;
        std::uint32_t glyph_id = 0;
        std::int64_t milli = 0;
        std::uint32_t entry = empty;
        static constexpr std::uint32_t empty = 0xFFFFFFFFu;
    };
    std::size_t slot_of(std::uint32_t font_index, std::uint32_t glyph_id, std::int64_t milli) const;
    void grow();

    std::vector<GlyphEntry> entries_;
    std::vector<Slot> slots_;
};

struct PositionedGlyph {
    double x = 0;  // pen plus the shaper's x offset
    double y = 0;  // baseline shift plus the shaper's y offset
    std::uint32_t glyph_index = 0;
    std::uint32_t color_index = 0;
    std::uint32_t char_index = no_char_index;  // UTF-16 offset of the cluster's first character

    static constexpr std::uint32_t no_char_index = 4294967295u;
};

// Shaping results of texts of at most this many bytes are cached, at most this many per face.
inline constexpr std::size_t shape_cache_max_text_bytes = 64;
inline constexpr std::size_t shape_cache_max_results = 4096;

// Appends the glyphs of `text` in `font`, from the face's cache when it was shaped before. A
// text whose neighbours in `around` can join with it is shaped in that context and not cached
// (its glyphs depend on more than its own characters).
void shape_cached(FaceCache& faces, const Font& font, std::string_view text, double size_px,
                  Direction direction, std::vector<ShapedGlyph>& out, const TextAround& around = {});

// Shapes `text` (starting at byte `offset_base` of the cursor's text) in one font and places
// its glyphs from `pen_x`, which advances. `cluster_offset` is added to the clusters of the
// shaped glyphs appended to `shaped`. Returns whether any glyph is the missing glyph 0.
bool shape_run_piece(FaceCache& faces, GlyphTable& glyphs, const Font& font,
                     std::uint32_t font_index, std::uint32_t color_index, const RunInput& run,
                     std::string_view text, Direction direction, std::uint32_t cluster_offset,
                     Utf16Cursor& cursor, std::size_t offset_base, double& pen_x,
                     std::vector<PositionedGlyph>& placed, std::vector<ShapedGlyph>& shaped,
                     const TextAround& around = {});

// One run being shaped piece by piece, with what its pieces share.
struct RunShaper {
    FaceCache& faces;
    GlyphTable& glyphs;
    UsedFonts& used_fonts;
    const FontList& font_list;
    const RunInput& run;
    Font primary;
    std::uint32_t font_index = 0;
    std::uint32_t color_index = 0;
    // Raised by the faces that fallback brought in; the line takes them into its height.
    LineMetrics extra_metrics{};
    std::optional<std::vector<FallbackCandidate>> candidates{};  // computed on first need
};

// Shapes a piece of a segment in the run's face and, for the grapheme clusters it lacks, in the
// first registered face that maps them whole; an emoji presentation sequence prefers a colour
// face, also over a text glyph of the run's face. `piece_offset` is the piece's byte offset in
// its segment; the cursor runs over the piece itself. `around` is the paragraph's text holding
// the piece, which the shaper sees either side of it.
void shape_piece_with_fallback(RunShaper& shaper, std::string_view piece, std::uint32_t piece_offset,
                               Direction direction, Utf16Cursor& cursor, double& pen_x,
                               std::vector<PositionedGlyph>& placed,
                               std::vector<ShapedGlyph>& shaped, const TextAround& around = {});

}  // namespace ondrel::render
