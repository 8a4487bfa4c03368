#include "render/geometry/path_primitives.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "render/float.hpp"

namespace ondrel::render {

namespace {

// The value times 100 brought to the nearest whole number, halves away from zero, judged on the
// exact product: 2.675 is stored just below it, and its product 267.49999... rounds to the double
// 267.5, which must still go down.
double round_hundredths(double value) {
    const double p = value * 100;
    double r = std::round(p);
    const double product_error = std::fma(value, 100.0, -p);
    if (std::fabs(p - std::trunc(p)) == 0.5 && product_error != 0 && (product_error > 0) != (p > 0)) {
        r = std::trunc(p);
    }
    return r / 100;
}

}  // namespace

void append_path_number(std::string& out, double value) {
    const double r = round_hundredths(value);
    if (std::isnan(r)) {
        out += "NaN";
        return;
    }
    if (std::isinf(r)) {
        out += r > 0 ? "inf" : "-inf";
        return;
    }
    char buf[64];
    if (r - std::trunc(r) == 0) {
        // Whole values, including those past the 64-bit range, which saturate.
        const auto res = std::to_chars(buf, buf + sizeof buf, round_to_i64(r));
        out.append(buf, res.ptr);
        return;
    }
    // Shortest round-trip text in plain decimal form: a value rounded to hundredths that is not
    // whole is below 2^53 / 100, so the fixed form never grows long.
    const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
    out.append(buf, res.ptr);
}

std::string format_path_number(double value) {
    std::string out;
    append_path_number(out, value);
    return out;
}

namespace {

void append_point(std::string& out, PointF p) {
    append_path_number(out, p.x);
    out.push_back(' ');
    append_path_number(out, p.y);
}

struct SegmentWriter {
    std::string& out;
    void operator()(const segment::Move& s) const {
        out.push_back('M');
        append_point(out, s.to);
    }
    void operator()(const segment::Line& s) const {
        out.push_back('L');
        append_point(out, s.to);
    }
    void operator()(const segment::Cubic& s) const {
        out.push_back('C');
        append_point(out, s.c1);
        out.push_back(' ');
        append_point(out, s.c2);
        out.push_back(' ');
        append_point(out, s.to);
    }
    void operator()(const segment::Quad& s) const {
        out.push_back('Q');
        append_point(out, s.c);
        out.push_back(' ');
        append_point(out, s.to);
    }
    void operator()(const segment::Arc& s) const {
        out.push_back('A');
        append_path_number(out, s.rx);
        out.push_back(' ');
        append_path_number(out, s.ry);
        out += s.large_arc ? " 0 1 " : " 0 0 ";
        out += s.sweep ? "1 " : "0 ";
        append_point(out, s.to);
    }
    void operator()(const segment::Close&) const { out.push_back('Z'); }
};

}  // namespace

std::string write_path_data(const std::vector<PathSegment>& segments) {
    std::string out;
    out.reserve(segments.size() * 16);
    const SegmentWriter writer{out};
    for (const PathSegment& s : segments) std::visit(writer, s);
    return out;
}

void PathWriter::point(double px, double py) {
    append_path_number(d_, px * w_ / path_w_ + x_);
    d_.push_back(' ');
    append_path_number(d_, py * h_ / path_h_ + y_);
}

void PathWriter::move_to(double px, double py) {
    d_.push_back('M');
    point(px, py);
}

void PathWriter::line_to(double px, double py) {
    d_.push_back('L');
    point(px, py);
}

void PathWriter::cubic_to(double c1x, double c1y, double c2x, double c2y, double px, double py) {
    d_.push_back('C');
    point(c1x, c1y);
    d_.push_back(' ');
    point(c2x, c2y);
    d_.push_back(' ');
    point(px, py);
}

void PathWriter::arc_to(double rx, double ry, int sweep, double px, double py) {
    d_.push_back('A');
    append_path_number(d_, rx * w_ / path_w_);
    d_.push_back(' ');
    append_path_number(d_, ry * h_ / path_h_);
    d_ += " 0 0 ";
    d_ += sweep != 0 ? "1 " : "0 ";
    point(px, py);
}

double pinned_adjust_length(double a, double k, double w, double h) {
    const double ss = short_side(w, h);
    if (!(ss > 0)) return 0;
    const double limit = k * w / ss;
    if (std::isnan(a)) return a;
    return ss * std::clamp(a, 0.0, limit);
}

std::string join_filled_paths(std::optional<std::vector<ShapePath>> paths) {
    std::string out;
    if (!paths) return out;
    for (ShapePath& p : *paths) {
        if (p.fill) out += p.d;
    }
    return out;
}

}  // namespace ondrel::render
