#include "slides/animation/motion_path.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <variant>

namespace ondrel::slides {
namespace {

constexpr double motion_epsilon = 2.220446049250313e-16;
constexpr double degrees_to_radians = 0.017453292519943295;

using Point = std::pair<double, double>;
using Token = std::variant<char, double>;

bool is_separator(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == ','; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<double> read_path_number(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty() || text[0] == '+') return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::vector<Token>> tokenize_path(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (is_separator(c)) {
            ++at;
            continue;
        }
        if (is_letter(c)) {
            tokens.emplace_back(c);
            ++at;
            continue;
        }
        if (!is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        std::size_t end = at + 1;
        while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
        if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
            std::size_t digits = end + 1;
            if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
            if (digits < text.size() && is_digit(text[digits])) {
                while (digits < text.size() && is_digit(text[digits])) ++digits;
                end = digits;
            }
        }
        const auto value = read_path_number(text.substr(at, end - at));
        if (!value) return std::nullopt;
        tokens.emplace_back(*value);
        at = end;
    }
    return tokens;
}

enum class PreviousCurve : std::uint8_t { Other, Cubic, Quadratic };

class PathFlattener {
public:
    explicit PathFlattener(const std::vector<Token>& tokens) : tokens_(tokens) {}

    std::vector<Point> run() {
        while (at_ < tokens_.size()) {
            const auto* letter = std::get_if<char>(&tokens_[at_]);
            if (!letter) return {};
            ++at_;
            const char upper = static_cast<char>(*letter & ~0x20);
            const bool relative = *letter != upper;
            if (upper == 'E') break;
            if (upper != 'M' && points_.empty()) return {};
            if (!command(upper, relative) || !ok_) return {};
            if (points_.size() > motion_path_max_points) return {};
        }
        return points_;
    }

private:
    static std::size_t group_size(char command) {
        switch (command) {
            case 'M': case 'L': case 'T': return 2;
            case 'S': case 'Q': return 4;
            case 'C': return 6;
            case 'A': return 7;
            case 'Z': return 0;
            default: return 99;
        }
    }

    bool command(char upper, bool relative) {
        const std::size_t size = group_size(upper);
        if (size == 99) return false;
        if (upper == 'M' && !points_.empty()) return false;
        if (size == 0) {
            current_ = start_;
            emit(start_);
            previous_ = PreviousCurve::Other;
            return true;
        }
        bool first = true;
        do {
            double n[7];
            for (std::size_t i = 0; i < size; ++i) {
                if (at_ >= tokens_.size()) return false;
                const auto* number = std::get_if<double>(&tokens_[at_]);
                if (!number) return false;
                n[i] = *number;
                ++at_;
            }
            group(upper, relative, n, first);
            first = false;
        } while (at_ < tokens_.size() && std::holds_alternative<double>(tokens_[at_]));
        return true;
    }

    void group(char upper, bool relative, const double* n, bool first) {
        const Point base = current_;
        const auto pt = [&](double x, double y) {
            return relative ? Point{base.first + x, base.second + y} : Point{x, y};
        };
        switch (upper) {
            case 'M':
                if (first) {
                    current_ = start_ = pt(n[0], n[1]);
                    emit(current_);
                } else {
                    line_to(pt(n[0], n[1]));
                }
                previous_ = PreviousCurve::Other;
                break;
            case 'L':
                line_to(pt(n[0], n[1]));
                previous_ = PreviousCurve::Other;
                break;
            case 'C':
                cubic(pt(n[0], n[1]), pt(n[2], n[3]), pt(n[4], n[5]));
                previous_ = PreviousCurve::Cubic;
                break;
            case 'S': {
                const Point c1 = previous_ == PreviousCurve::Cubic ? reflected() : current_;
                cubic(c1, pt(n[0], n[1]), pt(n[2], n[3]));
                previous_ = PreviousCurve::Cubic;
                break;
            }
            case 'Q':
                quadratic(pt(n[0], n[1]), pt(n[2], n[3]));
                break;
            case 'T': {
                const Point control = previous_ == PreviousCurve::Quadratic ? reflected() : current_;
                quadratic(control, pt(n[0], n[1]));
                break;
            }
            case 'A':
                arc(n[0], n[1], n[2], n[3] != 0, n[4] != 0, pt(n[5], n[6]));
                previous_ = PreviousCurve::Other;
                break;
            default: break;
        }
    }

    Point reflected() const {
        return {2 * current_.first - control_.first, 2 * current_.second - control_.second};
    }

    void emit(Point p) {
        if (!std::isfinite(p.first) || !std::isfinite(p.second)) ok_ = false;
        points_.push_back(p);
    }

    void line_to(Point p) {
        emit(p);
        current_ = p;
    }

    void sample_cubic(Point p0, Point p1, Point p2, Point p3) {
        for (int i = 1; i <= motion_path_curve_samples; ++i) {
            const double t = static_cast<double>(i) / motion_path_curve_samples;
            const double u = 1 - t;
            const double a = u * u * u;
            const double b = 3 * u * u * t;
            const double c = 3 * u * t * t;
            const double d = t * t * t;
            emit({a * p0.first + b * p1.first + c * p2.first + d * p3.first,
                  a * p0.second + b * p1.second + c * p2.second + d * p3.second});
            if (points_.size() > motion_path_max_points) return;
        }
    }

    void cubic(Point c1, Point c2, Point end) {
        sample_cubic(current_, c1, c2, end);
        control_ = c2;
        current_ = end;
    }

    void quadratic(Point control, Point end) {
        constexpr double two_thirds = 2.0 / 3.0;
        const Point p0 = current_;
        const Point c1{p0.first + two_thirds * (control.first - p0.first),
                       p0.second + two_thirds * (control.second - p0.second)};
        const Point c2{end.first + two_thirds * (control.first - end.first),
                       end.second + two_thirds * (control.second - end.second)};
        sample_cubic(p0, c1, c2, end);
        control_ = control;
        current_ = end;
        previous_ = PreviousCurve::Quadratic;
    }

    // Endpoint-to-centre conversion of an elliptical arc, drawn as cubic pieces of at most a
    // quarter turn.
    void arc(double rx, double ry, double rotation, bool large_arc, bool sweep, Point end) {
        const Point p0 = current_;
        if (std::abs(end.first - p0.first) < motion_epsilon && std::abs(end.second - p0.second) < motion_epsilon) {
            current_ = end;
            return;
        }
        rx = std::abs(rx);
        ry = std::abs(ry);
        if (rx < motion_epsilon || ry < motion_epsilon) {
            sample_cubic(p0, p0, end, end);
            current_ = end;
            return;
        }
        const double phi = rotation * degrees_to_radians;
        const double cos_phi = std::cos(phi);
        const double sin_phi = std::sin(phi);
        const double dx = (p0.first - end.first) / 2;
        const double dy = (p0.second - end.second) / 2;
        const double x1 = cos_phi * dx + sin_phi * dy;
        const double y1 = -sin_phi * dx + cos_phi * dy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double rx2 = rx * rx;
        const double ry2 = ry * ry;
        const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
        double c = denominator > motion_epsilon
                       ? std::sqrt(std::max(0.0, (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / denominator))
                       : 0.0;
        if (large_arc == sweep) c = -c;
        const double cxp = c * rx * y1 / ry;
        const double cyp = -c * ry * x1 / rx;
        const double cx = cos_phi * cxp - sin_phi * cyp + (p0.first + end.first) / 2;
        const double cy = sin_phi * cxp + cos_phi * cyp + (p0.second + end.second) / 2;
        const double ux = (x1 - cxp) / rx;
        const double uy = (y1 - cyp) / ry;
        const double vx = (-x1 - cxp) / rx;
        const double vy = (-y1 - cyp) / ry;
        const double theta1 = std::atan2(uy, ux);
        double delta = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        if (sweep && delta < 0) delta += 2 * std::numbers::pi;
        if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
        const double pieces_wanted = std::ceil(std::abs(delta) / (std::numbers::pi / 2));
        if (!std::isfinite(pieces_wanted)) {
            ok_ = false;
            return;
        }
        const int pieces = std::max(1, static_cast<int>(pieces_wanted));
        const double step = delta / pieces;
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        const auto on_ellipse = [&](double theta) {
            const double ex = rx * std::cos(theta);
            const double ey = ry * std::sin(theta);
            return Point{cx + cos_phi * ex - sin_phi * ey, cy + sin_phi * ex + cos_phi * ey};
        };
        const auto tangent = [&](double theta) {
            const double tx = -rx * std::sin(theta);
            const double ty = ry * std::cos(theta);
            return Point{cos_phi * tx - sin_phi * ty, sin_phi * tx + cos_phi * ty};
        };
        for (int i = 0; i < pieces; ++i) {
            const double a = theta1 + i * step;
            const double b = a + step;
            const Point pa = on_ellipse(a);
            const Point pb = on_ellipse(b);
            const Point da = tangent(a);
            const Point db = tangent(b);
            sample_cubic(pa, {pa.first + k * da.first, pa.second + k * da.second},
                         {pb.first - k * db.first, pb.second - k * db.second}, i + 1 == pieces ? end : pb);
        }
        current_ = end;
    }

    const std::vector<Token>& tokens_;
    std::size_t at_ = 0;
    std::vector<Point> points_;
    Point current_{0, 0};
    Point start_{0, 0};
    Point control_{0, 0};
    PreviousCurve previous_ = PreviousCurve::Other;
    bool ok_ = true;
};

}  // namespace

std::vector<std::pair<double, double>> flatten_motion_path(std::string_view path_text) {
    const auto tokens = tokenize_path(path_text);
    if (!tokens) return {};
    return PathFlattener(*tokens).run();
}

std::optional<MotionPath> read_motion_path(std::string_view effect_text) {
    constexpr std::string_view motion_tag = "<p:animMotion";
    constexpr std::string_view path_key = "path=\"";
    const std::size_t at = effect_text.find(motion_tag);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t close = effect_text.find('>', at);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view tag = effect_text.substr(at, close - at);
    const std::size_t key = tag.find(path_key);
    if (key == std::string_view::npos) return std::nullopt;
    const std::size_t begin = key + path_key.size();
    const std::size_t end = effect_text.find('"', at + begin);
    if (end == std::string_view::npos) return std::nullopt;
    MotionPath path;
    path.raw = std::string(effect_text.substr(at + begin, end - at - begin));
    path.points = flatten_motion_path(path.raw);
    return path;
}

}  // namespace ondrel::slides
