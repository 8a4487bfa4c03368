#pragma once
// The display list: the device-independent drawing of a page that layout and the slide renderer
// produce and the PDF writer consumes. Items are in pixels (origin top left, y down) and refer to
// per-document tables by key. The kind numbers (the variant's alternative order) are part of the
// format: consumers switch on them, so new kinds may only be appended.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/effect_entry.hpp"
#include "render/rgba.hpp"

namespace ondrel::render {

struct PaintStop {
    double position = 0;  // 0 to 1 along the gradient
    Rgba color;
};

namespace paint {
struct None {};
struct Solid {
    Rgba color;
};
struct Gradient {
    std::vector<PaintStop> stops{};
    double angle_deg = 0;  // direction of a linear gradient
    double focus_x = 0.5;  // centre of a radial gradient, fractions of the box
    double focus_y = 0.5;
    double radius = 0.5;  // factor of the reference length (diagonal, or larger side)
    bool radial = false;
    bool radius_from_larger_side = false;
};
// A fill that refers to something outside the display list; never painted.
struct Reference {
    std::uint32_t id = 0;
};
}  // namespace paint

using Paint = std::variant<paint::None, paint::Solid, paint::Gradient, paint::Reference>;

struct GlyphPlacement {
    double x = 0;  // origin on the baseline
    double y = 0;
    std::uint32_t glyph = 0;   // key into the glyph table
    std::uint32_t color = 0;   // key into the glyph colour table
    std::uint32_t extra = 0;   // the text layout's own value; not drawn
};

namespace item {
struct GlyphRun {  // 0
    std::vector<GlyphPlacement> placements{};
};
struct CellText {  // 1
    std::string text{};
    double x = 0, y = 0, w = 0, h = 0;
    double rotation_deg = 0;
    std::uint32_t style = 0;  // key into the cell text style table
};
struct Rect {  // 2
    Paint fill{};
    std::optional<Paint> stroke{};
    double stroke_width = 0;
    double x = 0, y = 0, w = 0, h = 0;
};
struct Picture {  // 3
    double x = 0, y = 0, w = 0, h = 0;
    double opacity = 1;
    std::uint32_t image = 0;  // key into the image table
};
struct Path {  // 4
    std::string data{};  // SVG path data, page pixels
    std::optional<Paint> fill{};
    std::optional<Paint> stroke{};
    double stroke_width = 0;
    double x = 0, y = 0, w = 0, h = 0;  // the box gradients are laid out in
};
struct ShapeEffect {  // 5: the PDF writer does not paint it
    EffectEntry entry{};
};
struct PushClipRect {  // 6
    double x = 0, y = 0, w = 0, h = 0;
};
struct PushClipPath {  // 7
    std::string data{};
};
struct PopClip {};        // 8
struct PushTransform {    // 9: x' = a x + c y + e, y' = b x + d y + f
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
struct PopTransform {};  // 10
}  // namespace item

using DisplayItem =
    std::variant<item::GlyphRun, item::CellText, item::Rect, item::Picture, item::Path,
                 item::ShapeEffect, item::PushClipRect, item::PushClipPath, item::PopClip,
                 item::PushTransform, item::PopTransform>;

// One layer of a page: its items, drawn first to last, and the page size it was laid out for.
struct DisplayLayer {
    std::vector<DisplayItem> items;
    double width_px = 0;
    double height_px = 0;
};

// A glyph drawn at origin (0, 0): its outline (y down, pixels), the characters it stands for
// when known, and the size it was shaped at. `face` and `glyph_id` name the shaped glyph for
// font embedding; `face` indexes DisplayTables::faces.
struct GlyphOutline {
    std::string outline{};
    std::optional<std::string> text{};
    double size = 0;
    std::optional<std::uint32_t> face{};
    std::uint32_t glyph_id = 0;
};

struct CellTextStyle {
    std::string family{};
    double size = 0;
    Rgba color{};
    bool bold = false;
    bool italic = false;
    std::uint8_t align = 0;  // 0 left, 1 centre, other right
};

// Conversion notes: what drawing could not render faithfully. The numbers are stable codes.
enum class PdfNote : std::uint8_t {
    TextAsOutline = 0,
    GlyphMissing = 1,
    PathUnreadable = 2,
    GradientFlat = 3,
    ReferencePaint = 4,
    EffectUnpainted = 5,
    ImageUnusable = 6,
    CellStyleMissing = 7,
    CellTextStandardFont = 8,
    CharacterReplaced = 9,
    UnbalancedStack = 10,
    InterleavedBrackets = 11,
    NoPageBox = 12,
    NoPages = 13,
    ImageUncompressed = 14,
};

// The code reported for a note.
const char* pdf_note_code(PdfNote note);

// Notes in first-raised order, each once.
class PdfNotes {
public:
    void add(PdfNote note);
    bool contains(PdfNote note) const;
    const std::vector<PdfNote>& list() const { return list_; }

private:
    std::vector<PdfNote> list_;
};

}  // namespace ondrel::render
