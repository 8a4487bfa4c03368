#pragma once
// Outlines travel as SVG path data: absolute upper-case commands, numbers rounded to two decimals
// (halves away from zero) and written without exponent, one blank between the numbers of a
// command and nothing between commands. This file holds that number format, the writer of
// evaluated segments, the writer that composes preset outlines in a path space of their own and
// one length rule shared by the preset formulas.
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::render {

// One drawable path of a shape; a list of them is painted in order.
struct ShapePath {
    std::string d;
    bool fill = true;    // painted with the shape's fill
    bool stroke = true;  // drawn with the shape's line
    bool operator==(const ShapePath&) const = default;
};

struct PointF {
    double x = 0, y = 0;
    bool operator==(const PointF&) const = default;
};

namespace segment {
struct Move {
    PointF to;
    bool operator==(const Move&) const = default;
};
struct Line {
    PointF to;
    bool operator==(const Line&) const = default;
};
struct Cubic {
    PointF c1, c2, to;
    bool operator==(const Cubic&) const = default;
};
struct Quad {
    PointF c, to;
    bool operator==(const Quad&) const = default;
};
// An elliptical arc piece from the current point, axis-aligned radii.
struct Arc {
    double rx = 0, ry = 0;
    bool large_arc = false;
    bool sweep = false;  // the direction of positive angles: clockwise on a y-down page
    PointF to;
    bool operator==(const Arc&) const = default;
};
struct Close {
    bool operator==(const Close&) const = default;
};
}  // namespace segment

using PathSegment = std::variant<segment::Move, segment::Line, segment::Cubic, segment::Quad, segment::Arc,
                                 segment::Close>;

void append_path_number(std::string& out, double value);
std::string format_path_number(double value);

std::string write_path_data(const std::vector<PathSegment>& segments);

// Composes an outline given in a path space of path_w x path_h into a box: a point (px, py)
// lands at (px * w / path_w + x, py * h / path_h + y).
class PathWriter {
public:
    PathWriter(double x, double y, double w, double h, double path_w, double path_h)
        : x_(x), y_(y), w_(w), h_(h), path_w_(path_w), path_h_(path_h) {}

    void move_to(double px, double py);
    void line_to(double px, double py);
    void cubic_to(double c1x, double c1y, double c2x, double c2y, double px, double py);
    // Radii are scaled, not made positive; rotation and large-arc flag are always 0.
    void arc_to(double rx, double ry, int sweep, double px, double py);
    void close() { d_.push_back('Z'); }

    const std::string& text() const { return d_; }
    std::string take() { return std::move(d_); }

private:
    void point(double px, double py);

    std::string d_;
    double x_, y_, w_, h_, path_w_, path_h_;
};

// ss * clamp(a, 0, k * w / ss) with ss the smaller side (h when w is NaN); 0 when ss <= 0.
double pinned_adjust_length(double a, double k, double w, double h);

// The d texts of the filled records, concatenated in order; records only stroked are dropped.
std::string join_filled_paths(std::optional<std::vector<ShapePath>> paths);

// The smaller of w and h, h when w is not a number; shared by the preset formulas.
inline double short_side(double w, double h) { return w < h ? w : h; }

}  // namespace ondrel::render
