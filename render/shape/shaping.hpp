#pragma once
// The shaping bridge: one stretch of text in one face, size and direction becomes glyphs in
// pixels with their byte clusters. Plans and the shaper's buffer are reused per face. Beside it,
// the cursor that maps the byte offsets the engine works in to the UTF-16 offsets laid-out
// glyphs report, and the finder of hyphen break points.
#include <cstdint>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "render/shape/font_face.hpp"

struct hb_buffer_t;
struct hb_shape_plan_t;

namespace ondrel::render {

enum class Direction : std::uint8_t { None, Ltr, Rtl };

struct ShapedGlyph {
    double x_advance = 0;
    double x_offset = 0;
    double y_offset = 0;  // positive downward
    std::uint32_t glyph_id = 0;
    std::uint32_t cluster = 0;  // byte offset of the cluster's first character in the text

    bool operator==(const ShapedGlyph&) const = default;
};

// The text around a piece being shaped: `text` holds the piece at byte `offset` (the whole
// paragraph, say). The shaper looks at the characters either side of the piece, so that an
// Arabic word cut by a formatting change keeps its joining, but makes glyphs for the piece only.
struct TextAround {
    std::string_view text;
    std::size_t offset = 0;

    // Whether `piece` is what `text` holds at `offset`; context that does not hold the piece
    // (a piece with its line feeds taken out, say) is not used.
    bool holds(std::string_view piece) const {
        return offset <= text.size() && text.size() - offset >= piece.size() &&
               text.substr(offset, piece.size()) == piece;
    }
};

// Belongs to one face and lives as long as it: the reusable buffer and the plans built for it.
class ShapingContext {
public:
    ShapingContext() = default;
    ShapingContext(ShapingContext&& other) noexcept;
    ShapingContext& operator=(ShapingContext&& other) noexcept;
    ShapingContext(const ShapingContext&) = delete;
    ShapingContext& operator=(const ShapingContext&) = delete;
    ~ShapingContext();

    std::size_t plan_count() const { return plans_.size(); }

    // Pair kerning from the font's tables; set before the first shaping (plans keep it).
    bool kerning = true;

private:
    friend void shape_text(const FontFace&, ShapingContext&, std::string_view, double, Direction,
                           std::vector<ShapedGlyph>&, const TextAround&);

    // Plans are keyed by direction and script; no language is ever set, so it is always none.
    struct Plan {
        int direction;
        std::optional<std::uint32_t> script;
        hb_shape_plan_t* plan;
    };
    void release();

    hb_buffer_t* buffer_ = nullptr;
    std::vector<Plan> plans_;
};

// Appends the glyphs of `text` shaped in `face` at `size_px`; with Direction::None the shaper
// guesses the direction from the text. Clusters are byte offsets in `text`, with or without
// the text around it.
void shape_text(const FontFace& face, ShapingContext& context, std::string_view text,
                double size_px, Direction direction, std::vector<ShapedGlyph>& out,
                const TextAround& around = {});

// Whether the characters next to the piece can join with it (a character with Arabic-style
// joining on that side, marks skipped): only then does its shaping depend on them.
bool joins_with_around(std::string_view piece, const TextAround& around);

// Maps byte offsets of shaped text to UTF-16 offsets of `text`. The shaped text is `text`
// itself, or `text` without its line feeds and carriage returns when line_feeds_removed is set.
struct Utf16Cursor {
    std::string_view text;
    std::uint64_t position = 0;  // bytes of the shaped text consumed
    std::uint64_t cursor = 0;    // bytes of `text` consumed
    std::uint32_t utf16 = 0;     // UTF-16 units of `text` consumed
    bool line_feeds_removed = false;
    bool ascii = false;       // the whole text is ASCII (never with line_feeds_removed)
    std::uint32_t base = 0;   // for the caller: the text's UTF-16 start in a larger text
};

// The UTF-16 offset of the first character at or after `byte_offset` of the shaped text, after
// any line feeds left out just before it. Incremental for growing offsets.
std::uint32_t utf16_offset(Utf16Cursor& cursor, std::uint64_t byte_offset);

// Byte offsets just after each hyphen (U+002D or U+00AD) where a word may break: not before the
// first other character and not at the very end.
std::vector<std::size_t> hyphen_break_offsets(std::string_view text);

}  // namespace ondrel::render
