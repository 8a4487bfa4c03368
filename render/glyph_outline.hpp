#pragma once
// Glyph outlines as SVG path data in pixels (y down), wound consistently so that they fill
// correctly under the non-zero rule whatever the font format's own contour direction.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/shape/font_face.hpp"

namespace ondrel::render {

// Collects an outline from the font parser's callbacks, already scaled and flipped to pixels.
class OutlineCollector final : public OutlineSink {
public:
    explicit OutlineCollector(double scale) : scale_(scale) {}

    void move_to(double x, double y) override;
    void line_to(double x, double y) override;
    void quad_to(double x1, double y1, double x, double y) override;
    void curve_to(double x1, double y1, double x2, double y2, double x, double y) override;
    void close() override;

    // Nothing when no contour was started; numbers with exactly two decimals.
    std::optional<std::string> path_data() const;

private:
    struct Point {
        double x = 0;
        double y = 0;
    };
    struct Segment {
        enum class Kind : std::uint8_t { Line, Quad, Cubic };
        Kind kind;
        Point c1;  // control points; unused ones stay zero
        Point c2;
        Point end;
    };
    struct Contour {
        Point start;
        std::size_t end_index = 0;  // exclusive, into segments_
        bool closed = false;
    };

    Point scaled(double x, double y) const { return {scale_ * x, -scale_ * y}; }
    void append_segment(Segment segment);
    double signed_area() const;
    std::size_t first_segment(std::size_t contour) const;
    std::size_t last_segment(std::size_t contour) const;

    double scale_;
    std::vector<Segment> segments_;
    std::vector<Contour> contours_;
};

// The outline of a glyph at a font size in pixels; nothing for a glyph id beyond 16 bits, a
// glyph without outline, or one whose outline yields no contour.
std::optional<std::string> outline_glyph_path(const FontFace& face, std::uint32_t glyph_id,
                                              double size_px);

}  // namespace ondrel::render
