#include "render/pdf_export/svg_path.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "render/pdf_export/pdf_primitives.hpp"

namespace ondrel::render::pdf {
namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void skip_separators(std::string_view data, std::size_t& at) {
    while (at < data.size() && is_separator(data[at])) ++at;
}

struct Point {
    double x = 0;
    double y = 0;
};

class Converter {
public:
    Converter(double dx, double dy, std::string& out) : dx_(dx), dy_(dy), out_(out) {}

    void move(Point p) { point_op(p, " m\n"); }
    void line(Point p) { point_op(p, " l\n"); }
    void curve(Point a, Point b, Point c) {
        for (const Point& p : {a, b, c}) {
            append_number(out_, p.x + dx_);
            out_ += ' ';
            append_number(out_, p.y + dy_);
            out_ += ' ';
        }
        out_ += "c\n";
    }
    void close() { out_ += "h\n"; }

    // Arc from c to e as one to four cubic curves (endpoint to centre parameterisation).
    void arc(Point c, double rx, double ry, double angle_deg, bool large, bool sweep, Point e) {
        if (rx == 0 || ry == 0 ||
            (std::fabs(c.x - e.x) < 2.220446049250313e-16 && std::fabs(c.y - e.y) < 2.220446049250313e-16)) {
            curve(c, e, e);
            return;
        }
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        const double phi = angle_deg * 0.017453292519943295;
        const double cp = std::cos(phi);
        const double sp = std::sin(phi);
        const double hx = (c.x - e.x) / 2;
        const double hy = (c.y - e.y) / 2;
        const double x1 = cp * hx + sp * hy;
        const double y1 = -sp * hx + cp * hy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (lambda > 1) {
            const double root = std::sqrt(lambda);
            rx *= root;
            ry *= root;
        }
        const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        double k = den != 0 ? std::sqrt(std::max(num, 0.0) / den) : 0;
        if (large == sweep) k = -k;
        const double cx1 = k * (rx * y1 / ry);
        const double cy1 = k * (-ry * x1 / rx);
        const Point centre{cp * cx1 - sp * cy1 + (c.x + e.x) / 2, sp * cx1 + cp * cy1 + (c.y + e.y) / 2};
        const auto angle = [](double ax, double ay, double bx, double by) {
            const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
            if (lengths == 0) return 0.0;
            const double a = std::acos(std::clamp((ax * bx + ay * by) / lengths, -1.0, 1.0));
            return ax * by - ay * bx < 0 ? -a : a;
        };
        const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
        const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
        const double theta1 = angle(1, 0, ux, uy);
        double delta = angle(ux, uy, vx, vy);
        if (!sweep && delta > 0) delta -= 6.283185307179586;
        if (sweep && delta < 0) delta += 6.283185307179586;
        const auto n = std::max<unsigned>(1, static_cast<unsigned>(std::ceil(std::fabs(delta) / 1.5707963267948966)));
        const double step = delta / n;
        const double t = std::tan(step * 0.25) * 1.3333333333333333;
        const auto at = [&](double w) {
            return Point{centre.x + cp * rx * std::cos(w) - sp * ry * std::sin(w),
                         centre.y + sp * rx * std::cos(w) + cp * ry * std::sin(w)};
        };
        const auto tangent = [&](double w) {
            return Point{-cp * rx * std::sin(w) - sp * ry * std::cos(w),
                         -sp * rx * std::sin(w) + cp * ry * std::cos(w)};
        };
        for (unsigned j = 0; j < n; ++j) {
            const double a = theta1 + j * step;
            const double b = a + step;
            const Point pa = at(a), da = tangent(a), pb = at(b), db = tangent(b);
            curve({pa.x + t * da.x, pa.y + t * da.y}, {pb.x - t * db.x, pb.y - t * db.y}, pb);
        }
    }

private:
    void point_op(Point p, const char* op) {
        append_number(out_, p.x + dx_);
        out_ += ' ';
        append_number(out_, p.y + dy_);
        out_ += op;
    }

    double dx_;
    double dy_;
    std::string& out_;
};

// An arc flag: a lone "0" or "1" is one character (flags may touch the next number).
std::optional<bool> read_flag(std::string_view data, std::size_t& at) {
    skip_separators(data, at);
    if (at >= data.size()) return std::nullopt;
    const char c = data[at];
    if (c == '0' || c == '1') {
        const char next = at + 1 < data.size() ? data[at + 1] : ' ';
        if (next != '.' && next != 'e' && next != 'E') {
            ++at;
            return c == '1';
        }
    }
    const auto number = read_svg_number(data, at);
    if (!number) return std::nullopt;
    return *number != 0;
}

}  // namespace

std::optional<double> read_svg_number(std::string_view data, std::size_t& at) {
    skip_separators(data, at);
    if (at >= data.size()) return std::nullopt;
    std::size_t end = at;
    if (data[end] == '+' || data[end] == '-') ++end;
    std::size_t digits = 0;
    while (end < data.size() && is_digit(data[end])) ++end, ++digits;
    if (end < data.size() && data[end] == '.') {
        const std::size_t point = end++;
        std::size_t fraction = 0;
        while (end < data.size() && is_digit(data[end])) ++end, ++fraction;
        if (digits == 0 && fraction == 0) end = point;
        digits += fraction;
    }
    if (digits == 0) return std::nullopt;
    if (end < data.size() && (data[end] == 'e' || data[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < data.size() && (data[e] == '+' || data[e] == '-')) ++e;
        if (e < data.size() && is_digit(data[e])) {
            while (e < data.size() && is_digit(data[e])) ++e;
            end = e;
        }
    }
    // from_chars rejects a leading "+"; it is skipped, the sign being positive anyway.
    std::size_t from = at;
    if (data[from] == '+') ++from;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(data.data() + from, data.data() + end, value);
    if (ec != std::errc() || ptr != data.data() + end || !std::isfinite(value)) return std::nullopt;
    at = end;
    return value;
}

bool svg_path_to_pdf(std::string_view data, double dx, double dy, std::string& out) {
    Converter w(dx, dy, out);
    Point current, start, last_cubic, last_quad;
    bool has_current = false, was_cubic = false, was_quad = false;
    char previous = 0;
    std::size_t at = 0;
    const auto number = [&](double& v) {
        const auto n = read_svg_number(data, at);
        if (n) v = *n;
        return n.has_value();
    };
    const auto point = [&](bool relative, Point& p) {
        if (!number(p.x) || !number(p.y)) return false;
        if (relative) p = {p.x + current.x, p.y + current.y};
        return true;
    };
    for (;;) {
        skip_separators(data, at);
        if (at >= data.size()) return true;
        char command = data[at];
        if (is_letter(command) && command != 'e' && command != 'E') {
            ++at;
        } else if (previous == 'M' || previous == 'm') {
            command = previous == 'M' ? 'L' : 'l';
        } else if (previous == 0 || previous == 'Z' || previous == 'z') {
            return false;
        } else {
            command = previous;
        }
        const bool relative = command >= 'a' && command <= 'z';
        const char upper = relative ? static_cast<char>(command - 'a' + 'A') : command;
        if (upper != 'M' && upper != 'Z' && !has_current) return false;
        switch (upper) {
        case 'M': {
            Point p;
            if (!point(relative && has_current, p)) return false;
            w.move(p);
            current = start = p;
            has_current = true;
            was_cubic = was_quad = false;
            break;
        }
        case 'L': {
            Point p;
            if (!point(relative, p)) return false;
            w.line(p);
            current = p;
            was_cubic = was_quad = false;
            break;
        }
        case 'H': {
            double x = 0;
            if (!number(x)) return false;
            current.x = relative ? current.x + x : x;
            w.line(current);
            was_cubic = was_quad = false;
            break;
        }
        case 'V': {
            double y = 0;
            if (!number(y)) return false;
            current.y = relative ? current.y + y : y;
            w.line(current);
            was_cubic = was_quad = false;
            break;
        }
        case 'C':
        case 'S': {
            Point c1, c2, end;
            if (upper == 'C') {
                if (!point(relative, c1)) return false;
            } else {
                c1 = was_cubic ? Point{2 * current.x - last_cubic.x, 2 * current.y - last_cubic.y} : current;
            }
            if (!point(relative, c2) || !point(relative, end)) return false;
            w.curve(c1, c2, end);
            current = end;
            last_cubic = c2;
            was_cubic = true;
            was_quad = false;
            break;
        }
        case 'Q':
        case 'T': {
            Point q, end;
            if (upper == 'Q') {
                if (!point(relative, q)) return false;
            } else {
                q = was_quad ? Point{2 * current.x - last_quad.x, 2 * current.y - last_quad.y} : current;
            }
            if (!point(relative, end)) return false;
            constexpr double k = 0.6666666666666666;
            w.curve({current.x + k * (q.x - current.x), current.y + k * (q.y - current.y)},
                    {end.x + k * (q.x - end.x), end.y + k * (q.y - end.y)}, end);
            current = end;
            last_quad = q;
            was_quad = true;
            was_cubic = false;
            break;
        }
        case 'A': {
            double rx = 0, ry = 0, angle = 0;
            if (!number(rx) || !number(ry) || !number(angle)) return false;
            const auto large = read_flag(data, at);
            if (!large) return false;
            const auto sweep = read_flag(data, at);
            if (!sweep) return false;
            Point end;
            if (!point(relative, end)) return false;
            w.arc(current, rx, ry, angle, *large, *sweep, end);
            current = end;
            was_cubic = was_quad = false;
            break;
        }
        case 'Z':
            if (has_current) w.close();
            current = start;
            was_cubic = was_quad = false;
            break;
        default:
            return false;
        }
        previous = command;
    }
}

}  // namespace ondrel::render::pdf
