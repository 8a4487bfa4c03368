#pragma once
// One parsed font face over bytes the caller owns jointly with us: the face keeps a reference
// to the bytes, so they outlive every use the font parser and the shaper make of them. The
// OpenType parser and shaper is HarfBuzz; nothing of it leaks into this header but opaque
// handles for the shaping bridge.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct hb_face_t;
struct hb_font_t;

namespace ondrel::render {

using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Receives a glyph outline in font units, y up, in drawing order.
class OutlineSink {
public:
    virtual ~OutlineSink() = default;
    virtual void move_to(double x, double y) = 0;
    virtual void line_to(double x, double y) = 0;
    virtual void quad_to(double x1, double y1, double x, double y) = 0;
    virtual void curve_to(double x1, double y1, double x2, double y2, double x, double y) = 0;
    virtual void close() = 0;
};

class FontFace {
public:
    // Nothing when the bytes hold no font face at that index.
    static std::optional<FontFace> parse(FontBytes data, std::uint32_t face_index);

    FontFace(FontFace&& other) noexcept;
    FontFace& operator=(FontFace&& other) noexcept;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    // As the face's head table declares it; 0 when it declares none.
    std::uint16_t units_per_em() const { return units_per_em_; }

    // Ascender, descender (negative below the baseline) and line gap in font units: the OS/2
    // typographic values when the face asks for them (USE_TYPO_METRICS), else the horizontal
    // header's, with the face's metric variations applied.
    struct VerticalMetrics {
        double ascender = 0;
        double descender = 0;
        double line_gap = 0;
    };
    VerticalMetrics vertical_metrics() const { return vertical_; }

    // Thickness and position (above the baseline, y up) in font units; nothing when the face
    // has no such table.
    struct LineMetric {
        double thickness = 0;
        double position = 0;
    };
    std::optional<LineMetric> underline_metrics() const;
    std::optional<LineMetric> strikeout_metrics() const;

    // Whether the face draws glyphs in colour (bitmap, layered or SVG glyphs), as emoji faces do.
    bool has_color_glyphs() const { return color_; }

    // The glyph the character map gives a character; 0 when it has none.
    std::uint32_t nominal_glyph(char32_t c) const;

    // Calls the sink for the glyph's outline; false when the glyph draws nothing.
    bool draw_glyph(std::uint32_t glyph_id, OutlineSink& sink) const;

    hb_font_t* harfbuzz_font() const { return font_; }
    hb_face_t* harfbuzz_face() const { return face_; }

private:
    FontFace(FontBytes data, hb_face_t* face, hb_font_t* font);

    FontBytes data_;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    std::uint16_t units_per_em_ = 0;
    VerticalMetrics vertical_;
    bool color_ = false;
};

}  // namespace ondrel::render
