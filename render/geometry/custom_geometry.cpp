#include "render/geometry/custom_geometry.hpp"

#include <cmath>
#include <numbers>
#include <optional>

#include "render/geometry/decimal_number.hpp"
#include "render/geometry/guide_formulas.hpp"

namespace ondrel::render {
namespace {

// An arc is cut into pieces of at most a quarter turn, so that the large-arc flag can stay 0;
// the cap bounds the work of one command whatever its swing.
constexpr int max_arc_pieces = 64;

double reference_size(double ext, const std::vector<GeomPath>& paths, double GeomPath::*side, double box_side) {
    if (ext > 0) return ext;
    if (!paths.empty() && paths.front().*side > 0) return paths.front().*side;
    if (box_side > 0) return box_side;
    return 1;
}

std::optional<double> resolve_value(const GeomValue& v, const GuideContext& guides) {
    if (const double* number = std::get_if<double>(&v)) return *number;
    const std::string& name = std::get<std::string>(v);
    if (const GuideLookup g = builtin_guide_value(guides, name); g.found) return g.value;
    return parse_decimal_number(name);
}

std::optional<double> resolve_finite(const GeomValue& v, const GuideContext& guides) {
    const auto value = resolve_value(v, guides);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

bool finite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The parametric angle of the ellipse point that lies in direction `visual` from the centre. The
// difference to the visual angle stays within a quarter turn, so taking it modulo a full turn keeps
// the mapping continuous and every full turn of a swing stays a full turn. Circles and degenerate
// radii keep their angle.
double parametric_angle(double visual, double wr, double hr) {
    if (wr == hr || !(wr > 0) || !(hr > 0)) return visual;
    const double turned = std::atan2(wr * std::sin(visual), hr * std::cos(visual));
    return visual + std::remainder(turned - visual, 2 * std::numbers::pi);
}

class PathEvaluator {
public:
    PathEvaluator(const GuideContext& guides, const BoxF& box, double sx, double sy)
        : guides_(guides), box_(box), sx_(sx), sy_(sy) {}

    std::vector<PathSegment> run(const std::vector<PathCommand>& commands) {
        for (const PathCommand& c : commands) std::visit([this](const auto& cmd) { step(cmd); }, c);
        return std::move(segments_);
    }

private:
    struct Resolved {
        PointF path;    // in path units
        PointF mapped;  // in box units
    };

    PointF map(PointF p) const { return {p.x * sx_ + box_.x, p.y * sy_ + box_.y}; }

    std::optional<Resolved> point(const GeomPoint& p) const {
        const auto x = resolve_finite(p.x, guides_);
        const auto y = resolve_finite(p.y, guides_);
        if (!x || !y) return std::nullopt;
        const PointF path{*x, *y};
        const PointF mapped = map(path);
        if (!finite(mapped)) return std::nullopt;
        return Resolved{path, mapped};
    }

    void move_current(PointF p) {
        current_ = p;
        has_current_ = true;
    }

    void step(const path_command::MoveTo& c) {
        const auto p = point(c.pt);
        if (!p) return;
        segments_.push_back(segment::Move{p->mapped});
        move_current(p->path);
        start_ = p->path;
        has_start_ = true;
    }

    void step(const path_command::LnTo& c) {
        const auto p = point(c.pt);
        if (!p) return;
        segments_.push_back(segment::Line{p->mapped});
        move_current(p->path);
    }

    void step(const path_command::CubicBezTo& c) {
        const auto c1 = point(c.c1);
        const auto c2 = point(c.c2);
        const auto p = point(c.pt);
        if (!c1 || !c2 || !p) return;
        segments_.push_back(segment::Cubic{c1->mapped, c2->mapped, p->mapped});
        move_current(p->path);
    }

    void step(const path_command::QuadBezTo& c) {
        const auto c1 = point(c.c);
        const auto p = point(c.pt);
        if (!c1 || !p) return;
        segments_.push_back(segment::Quad{c1->mapped, p->mapped});
        move_current(p->path);
    }

    void step(const path_command::Close&) {
        segments_.push_back(segment::Close{});
        current_ = start_;
        has_current_ = has_start_;
    }

    void step(const path_command::ArcTo& c) {
        if (!has_current_) return;
        const auto wr = resolve_finite(c.wr, guides_);
        const auto hr = resolve_finite(c.hr, guides_);
        const auto st_ang = resolve_finite(c.st_ang, guides_);
        const auto sw_ang = resolve_finite(c.sw_ang, guides_);
        if (!wr || !hr || !st_ang || !sw_ang) return;
        const double st_visual = *st_ang / 60000 * std::numbers::pi / 180;
        const double sw_visual = *sw_ang / 60000 * std::numbers::pi / 180;
        if (sw_visual == 0) return;
        // Arc angles name directions seen from the ellipse's centre, as the presets' own guides
        // compute them (cat2/sat2); on an ellipse they become parametric angles first.
        const double st = parametric_angle(st_visual, *wr, *hr);
        const double sw = parametric_angle(st_visual + sw_visual, *wr, *hr) - st;
        const double ox = current_.x - *wr * std::cos(st);
        const double oy = current_.y - *hr * std::sin(st);
        const PointF end{ox + *wr * std::cos(st + sw), oy + *hr * std::sin(st + sw)};
        const PointF mapped_end = map(end);
        if (*wr <= 0 || *hr <= 0) {
            if (finite(mapped_end)) segments_.push_back(segment::Line{mapped_end});
        } else {
            const double rx = std::fabs(*wr * sx_);
            const double ry = std::fabs(*hr * sy_);
            double pieces = std::ceil(std::fabs(sw) / (std::numbers::pi / 2) - 1e-9);
            if (pieces > max_arc_pieces) pieces = max_arc_pieces;
            const int n = pieces < 1 ? 1 : static_cast<int>(pieces);
            if (std::isfinite(rx) && std::isfinite(ry)) {
                for (int i = 1; i <= n; ++i) {
                    const double a = (static_cast<double>(i) / n) * sw + st;
                    const PointF to = i == n ? mapped_end : map({ox + *wr * std::cos(a), oy + *hr * std::sin(a)});
                    if (!finite(to)) break;
                    segments_.push_back(segment::Arc{rx, ry, false, sw > 0, to});
                }
            }
        }
        current_ = end;
    }

    const GuideContext& guides_;
    const BoxF& box_;
    double sx_, sy_;
    std::vector<PathSegment> segments_;
    PointF current_{};
    PointF start_{};
    bool has_current_ = false;
    bool has_start_ = false;
};

}  // namespace

namespace {

std::vector<EvaluatedPath> evaluate(const CustGeom& geom, double ext_w, double ext_h, const BoxF& box) {
    const double ref_w = reference_size(ext_w, geom.path_lst, &GeomPath::w, box.w);
    const double ref_h = reference_size(ext_h, geom.path_lst, &GeomPath::h, box.h);
    const GuideContext guides = eval_guide_lists(geom, ref_w, ref_h);
    std::vector<EvaluatedPath> out;
    out.reserve(geom.path_lst.size());
    for (const GeomPath& path : geom.path_lst) {
        const double sx = box.w / (path.w > 0 ? path.w : ref_w);
        const double sy = box.h / (path.h > 0 ? path.h : ref_h);
        EvaluatedPath evaluated;
        evaluated.segments = PathEvaluator(guides, box, sx, sy).run(path.commands);
        // Only "none" turns the fill off; the shading variants fill with the shape's own fill.
        evaluated.fill = !(path.fill && *path.fill == "none");
        evaluated.stroke = path.stroke;
        out.push_back(std::move(evaluated));
    }
    return out;
}

std::vector<ShapePath> write_paths(const std::vector<EvaluatedPath>& paths) {
    std::vector<ShapePath> out;
    for (const EvaluatedPath& path : paths) {
        std::string d = write_path_data(path.segments);
        if (d.empty()) continue;
        if (!out.empty() && out.back().fill == path.fill && out.back().stroke == path.stroke) {
            out.back().d += d;
        } else {
            out.push_back({std::move(d), path.fill, path.stroke});
        }
    }
    return out;
}

}  // namespace

std::vector<EvaluatedPath> eval_custom_geometry(const CustGeom& geom, const BoxF& box) {
    return evaluate(geom, geom.ext_w_emu, geom.ext_h_emu, box);
}

std::vector<ShapePath> eval_guides(const CustGeom& geom, const BoxF& box) {
    return write_paths(evaluate(geom, geom.ext_w_emu, geom.ext_h_emu, box));
}

std::vector<ShapePath> eval_guides_with_extent(const CustGeom& geom, double ext_w, double ext_h, const BoxF& box) {
    return write_paths(evaluate(geom, ext_w, ext_h, box));
}

}  // namespace ondrel::render
