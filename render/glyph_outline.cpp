#include "render/glyph_outline.hpp"

#include <algorithm>

#include "render/float.hpp"

namespace ondrel::render {
namespace {

double cross(double ax, double ay, double bx, double by) { return ax * by - bx * ay; }

}  // namespace

void OutlineCollector::move_to(double x, double y) {
    contours_.push_back({scaled(x, y), segments_.size(), false});
}

void OutlineCollector::append_segment(Segment segment) {
    if (contours_.empty()) return;  // drawing before any move-to draws nothing
    segments_.push_back(segment);
    contours_.back().end_index = segments_.size();
}

void OutlineCollector::line_to(double x, double y) {
    append_segment({Segment::Kind::Line, {}, {}, scaled(x, y)});
}

void OutlineCollector::quad_to(double x1, double y1, double x, double y) {
    append_segment({Segment::Kind::Quad, scaled(x1, y1), {}, scaled(x, y)});
}

void OutlineCollector::curve_to(double x1, double y1, double x2, double y2, double x, double y) {
    append_segment({Segment::Kind::Cubic, scaled(x1, y1), scaled(x2, y2), scaled(x, y)});
}

void OutlineCollector::close() {
    if (!contours_.empty()) contours_.back().closed = true;
}

std::size_t OutlineCollector::first_segment(std::size_t contour) const {
    return contour == 0 ? 0 : std::min(contours_[contour - 1].end_index, segments_.size());
}

std::size_t OutlineCollector::last_segment(std::size_t contour) const {
    return std::max(first_segment(contour), std::min(contours_[contour].end_index, segments_.size()));
}

// Half the exact integral of (x dy - y dx) along every contour, closing chord included.
double OutlineCollector::signed_area() const {
    double twice_area = 0;
    for (std::size_t c = 0; c < contours_.size(); ++c) {
        Point p0 = contours_[c].start;
        for (std::size_t s = first_segment(c); s < last_segment(c); ++s) {
            const Segment& seg = segments_[s];
            const Point p3 = seg.end;
            switch (seg.kind) {
                case Segment::Kind::Line: twice_area += cross(p0.x, p0.y, p3.x, p3.y); break;
                case Segment::Kind::Quad: {
                    const Point p1 = seg.c1;
                    twice_area += (2.0 / 3.0) * cross(p0.x, p0.y, p1.x, p1.y) +
                                  (1.0 / 3.0) * cross(p0.x, p0.y, p3.x, p3.y) +
                                  (2.0 / 3.0) * cross(p1.x, p1.y, p3.x, p3.y);
                    break;
                }
                case Segment::Kind::Cubic: {
                    const Point p1 = seg.c1;
                    const Point p2 = seg.c2;
                    twice_area += 0.6 * cross(p0.x, p0.y, p1.x, p1.y) +
                                  0.3 * cross(p0.x, p0.y, p2.x, p2.y) +
                                  0.1 * cross(p0.x, p0.y, p3.x, p3.y) +
                                  0.3 * cross(p1.x, p1.y, p2.x, p2.y) +
                                  0.3 * cross(p1.x, p1.y, p3.x, p3.y) +
                                  0.6 * cross(p2.x, p2.y, p3.x, p3.y);
                    break;
                }
            }
            p0 = p3;
        }
        const Point start = contours_[c].start;
        twice_area += cross(p0.x, p0.y, start.x, start.y);
    }
    return twice_area / 2.0;
}

std::optional<std::string> OutlineCollector::path_data() const {
    if (contours_.empty()) return std::nullopt;
    const bool reversed = signed_area() < 0;
    std::string out;
    const auto command = [&](char letter, std::initializer_list<Point> points) {
        out.push_back(letter);
        bool first = true;
        for (const Point& p : points) {
            if (!first) out.push_back(' ');
            first = false;
            append_fixed(out, p.x, 2);
            out.push_back(' ');
            append_fixed(out, p.y, 2);
        }
    };
    for (std::size_t c = 0; c < contours_.size(); ++c) {
        const Contour& contour = contours_[c];
        const std::size_t begin = first_segment(c);
        const std::size_t end = last_segment(c);
        if (!reversed) {
            command('M', {contour.start});
            for (std::size_t s = begin; s < end; ++s) {
                const Segment& seg = segments_[s];
                switch (seg.kind) {
                    case Segment::Kind::Line: command('L', {seg.end}); break;
                    case Segment::Kind::Quad: command('Q', {seg.c1, seg.end}); break;
                    case Segment::Kind::Cubic: command('C', {seg.c1, seg.c2, seg.end}); break;
                }
            }
        } else {
            command('M', {begin == end ? contour.start : segments_[end - 1].end});
            for (std::size_t s = end; s-- > begin;) {
                const Segment& seg = segments_[s];
                const Point target = s == begin ? contour.start : segments_[s - 1].end;
                switch (seg.kind) {
                    case Segment::Kind::Line: command('L', {target}); break;
                    case Segment::Kind::Quad: command('Q', {seg.c1, target}); break;
                    case Segment::Kind::Cubic: command('C', {seg.c2, seg.c1, target}); break;
                }
            }
        }
        if (contour.closed) out.push_back('Z');
    }
    return out;
}

std::optional<std::string> outline_glyph_path(const FontFace& face, std::uint32_t glyph_id,
                                              double size_px) {
    if (glyph_id >= 65536) return std::nullopt;
    const double scale = face.units_per_em() == 0 ? 0.0 : size_px / face.units_per_em();
    OutlineCollector collector(scale);
    if (!face.draw_glyph(glyph_id, collector)) return std::nullopt;
    return collector.path_data();
}

}  // namespace ondrel::render
