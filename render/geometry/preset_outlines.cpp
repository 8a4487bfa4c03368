#include "render/geometry/preset_outlines.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace ondrel::render {
namespace {

// Appends the numbers of one command, separated by one blank, after its letter.
void command(std::string& out, char letter, std::initializer_list<double> numbers) {
    out.push_back(letter);
    bool first = true;
    for (const double n : numbers) {
        if (!first) out.push_back(' ');
        append_path_number(out, n);
        first = false;
    }
}

std::string polygon(std::initializer_list<PointF> points) {
    std::string out;
    char letter = 'M';
    for (const PointF p : points) {
        command(out, letter, {p.x, p.y});
        letter = 'L';
    }
    out.push_back('Z');
    return out;
}

// Two half ellipses over the top then the bottom, with the given flags; shared by the ellipse and
// both rings of the donut.
void half_ellipses(std::string& out, double left, double right, double cy, double rx, double ry, int sweep) {
    command(out, 'M', {left, cy});
    out.push_back('A');
    append_path_number(out, rx);
    out.push_back(' ');
    append_path_number(out, ry);
    out += sweep ? " 0 1 1 " : " 0 1 0 ";
    append_path_number(out, right);
    out.push_back(' ');
    append_path_number(out, cy);
    out.push_back('A');
    append_path_number(out, rx);
    out.push_back(' ');
    append_path_number(out, ry);
    out += sweep ? " 0 1 1 " : " 0 1 0 ";
    append_path_number(out, left);
    out.push_back(' ');
    append_path_number(out, cy);
    out.push_back('Z');
}

struct Frame {
    double x, y, w, h, r, b, cx, cy, ss;
};

Frame frame_of(const BoxF& box) {
    return {box.x, box.y, box.w, box.h, box.x + box.w, box.y + box.h, box.x + box.w / 2, box.y + box.h / 2,
            short_side(box.w, box.h)};
}

std::string round_rect(const Frame& f, double k) {
    std::string out;
    command(out, 'M', {f.x + k, f.y});
    command(out, 'H', {f.r - k});
    command(out, 'Q', {f.r, f.y, f.r, f.y + k});
    command(out, 'V', {f.b - k});
    command(out, 'Q', {f.r, f.b, f.r - k, f.b});
    command(out, 'H', {f.x + k});
    command(out, 'Q', {f.x, f.b, f.x, f.b - k});
    command(out, 'V', {f.y + k});
    command(out, 'Q', {f.x, f.y, f.x + k, f.y});
    out.push_back('Z');
    return out;
}

std::string frame_path(const Frame& f, double k) {
    std::string out;
    command(out, 'M', {f.x, f.y});
    command(out, 'L', {f.r, f.y});
    command(out, 'L', {f.r, f.b});
    command(out, 'L', {f.x, f.b});
    out.push_back('Z');
    command(out, 'M', {f.x + k, f.y + k});
    command(out, 'L', {f.x + k, f.b - k});
    command(out, 'L', {f.r - k, f.b - k});
    command(out, 'L', {f.r - k, f.y + k});
    out.push_back('Z');
    return out;
}

std::string donut_path(const Frame& f, double k) {
    std::string out;
    half_ellipses(out, f.x, f.r, f.cy, f.w / 2, f.h / 2, 1);
    const double iw = std::max(f.w / 2 - k, 0.0);
    const double ih = std::max(f.h / 2 - k, 0.0);
    half_ellipses(out, f.cx - iw, f.cx + iw, f.cy, iw, ih, 0);
    return out;
}

std::string flow_terminator(const Frame& f) {
    const double e = f.w * 0.16087962962962962;  // 3475 / 21600
    std::string out;
    command(out, 'M', {f.x + e, f.y});
    command(out, 'L', {f.r - e, f.y});
    out.push_back('A');
    append_path_number(out, e);
    out.push_back(' ');
    append_path_number(out, f.h / 2);
    out += " 0 0 1 ";
    append_path_number(out, f.r - e);
    out.push_back(' ');
    append_path_number(out, f.b);
    command(out, 'L', {f.x + e, f.b});
    out.push_back('A');
    append_path_number(out, e);
    out.push_back(' ');
    append_path_number(out, f.h / 2);
    out += " 0 0 1 ";
    append_path_number(out, f.x + e);
    out.push_back(' ');
    append_path_number(out, f.y);
    out.push_back('Z');
    return out;
}

struct StarShape {
    int n;
    double inner, hf, vf;
};

// Indexes 18-26; inner is the standard's default adjust value / 50000.
constexpr StarShape star_shapes[] = {
    {4, 0.25, 1, 1},         {5, 0.38196, 1, 1}, {6, 0.57736, 1.1547, 1}, {8, 0.75, 1, 1},
    {7, 0.69202, 1.02572, 1.0521}, {10, 0.85066, 1.05146, 1}, {12, 0.75, 1, 1}, {24, 0.75, 1, 1},
    {32, 0.75, 1, 1},
};

}  // namespace

std::string ellipse_path(const BoxF& box) {
    const Frame f = frame_of(box);
    std::string out;
    half_ellipses(out, f.x, f.r, f.cy, f.w / 2, f.h / 2, 1);
    return out;
}

std::string star_path(const BoxF& box, int n, double inner, double hf, double vf) {
    const Frame f = frame_of(box);
    const double centre_y = f.y + vf * f.h / 2;
    std::string out;
    for (int i = 0; i < 2 * n; ++i) {
        const double a = i * (2 * std::numbers::pi / (2 * n)) - std::numbers::pi / 2;
        const double r = i % 2 == 0 ? 1 : inner;
        command(out, i == 0 ? 'M' : 'L',
                {f.cx + std::cos(a) * hf * f.w / 2 * r, centre_y + std::sin(a) * vf * f.h / 2 * r});
    }
    out.push_back('Z');
    return out;
}

std::string horizontal_arrow_path(const BoxF& box, bool leftward) {
    const Frame f = frame_of(box);
    const double tail = leftward ? f.r : f.x;
    const double tip = leftward ? f.x : f.r;
    return polygon({{tail, f.y + f.h / 4}, {f.cx, f.y + f.h / 4}, {f.cx, f.y}, {tip, f.cy}, {f.cx, f.b},
                    {f.cx, f.y + 3 * f.h / 4}, {tail, f.y + 3 * f.h / 4}});
}

std::string vertical_arrow_path(const BoxF& box, bool downward) {
    const Frame f = frame_of(box);
    const double tail = downward ? f.y : f.b;
    const double tip = downward ? f.b : f.y;
    return polygon({{f.x + f.w / 4, tail}, {f.x + f.w / 4, f.cy}, {f.x, f.cy}, {f.cx, tip}, {f.r, f.cy},
                    {f.x + 3 * f.w / 4, f.cy}, {f.x + 3 * f.w / 4, tail}});
}

std::string flow_display_path(const BoxF& box) {
    PathWriter p(box.x, box.y, box.w, box.h, 6, 6);
    p.move_to(0, 3);
    p.line_to(1, 0);
    p.line_to(5, 0);
    p.arc_to(1, 3, 1, 5, 6);
    p.line_to(1, 6);
    p.close();
    return p.take();
}

std::string flow_punched_tape_path(const BoxF& box) {
    PathWriter p(box.x, box.y, box.w, box.h, 20, 20);
    p.move_to(0, 2);
    p.arc_to(5, 2, 0, 10, 2);
    p.arc_to(5, 2, 1, 20, 2);
    p.line_to(20, 18);
    p.arc_to(5, 2, 0, 10, 18);
    p.arc_to(5, 2, 1, 0, 18);
    p.close();
    return p.take();
}

std::string flow_document_path(const BoxF& box) {
    PathWriter p(box.x, box.y, box.w, box.h, 21600, 21600);
    p.move_to(0, 0);
    p.line_to(21600, 0);
    p.line_to(21600, 17322);
    p.cubic_to(10800, 17322, 10800, 23922, 0, 20172);
    p.close();
    return p.take();
}

std::optional<std::string> direct_preset_outline(std::size_t preset, double adj, const BoxF& box) {
    const Frame f = frame_of(box);
    const double k = f.ss * std::clamp(adj, 0.0, 0.5);
    switch (preset) {
        case 0: {
            std::string out;
            command(out, 'M', {f.x, f.y});
            command(out, 'H', {f.r});
            command(out, 'V', {f.b});
            command(out, 'H', {f.x});
            out.push_back('Z');
            return out;
        }
        case 1: return round_rect(f, k);
        case 2: return ellipse_path(box);
        case 3: return polygon({{f.cx, f.y}, {f.r, f.b}, {f.x, f.b}});
        case 4: return polygon({{f.cx, f.y}, {f.r, f.cy}, {f.cx, f.b}, {f.x, f.cy}});
        case 5: {
            std::string out;
            command(out, 'M', {f.x, f.y});
            command(out, 'L', {f.r, f.b});
            return out;
        }
        case 6: return horizontal_arrow_path(box, false);
        case 7: return horizontal_arrow_path(box, true);
        case 8: return vertical_arrow_path(box, false);
        case 9: return vertical_arrow_path(box, true);
        case 10:
            return polygon({{f.x, f.y}, {f.r - f.w / 4, f.y}, {f.r, f.cy}, {f.r - f.w / 4, f.b}, {f.x, f.b}});
        case 11:
            return polygon({{f.x, f.y}, {f.r - f.w / 2, f.y}, {f.r, f.cy}, {f.r - f.w / 2, f.b}, {f.x, f.b}, {f.cx, f.cy}});
        case 12:
            return polygon({{f.x + f.w / 4, f.y}, {f.r - f.w / 4, f.y}, {f.r, f.cy}, {f.r - f.w / 4, f.b},
                            {f.x + f.w / 4, f.b}, {f.x, f.cy}});
        case 13: {
            const double o = pinned_adjust_length(adj, 1.0, f.w, f.h);
            return polygon({{f.x + o, f.y}, {f.r, f.y}, {f.r - o, f.b}, {f.x, f.b}});
        }
        case 14: {
            const double o = pinned_adjust_length(adj, 0.5, f.w, f.h);
            return polygon({{f.x + o, f.y}, {f.r - o, f.y}, {f.r, f.b}, {f.x, f.b}});
        }
        case 15: return polygon({{f.x, f.y}, {f.x, f.b}, {f.r, f.b}});
        case 16:
            return polygon({{f.x + k, f.y}, {f.r - k, f.y}, {f.r - k, f.y + k}, {f.r, f.y + k}, {f.r, f.b - k},
                            {f.r - k, f.b - k}, {f.r - k, f.b}, {f.x + k, f.b}, {f.x + k, f.b - k}, {f.x, f.b - k},
                            {f.x, f.y + k}, {f.x + k, f.y + k}});
        case 27: {
            const double c = f.ss * 0.29289;
            return polygon({{f.x + c, f.y}, {f.r - c, f.y}, {f.r, f.y + c}, {f.r, f.b - c}, {f.r - c, f.b},
                            {f.x + c, f.b}, {f.x, f.b - c}, {f.x, f.y + c}});
        }
        case 28: return frame_path(f, k);
        case 29: return donut_path(f, k);
        case 30: return polygon({{f.x, f.y}, {f.r, f.y}, {f.cx, f.b}});
        case 31:
            return polygon({{f.x + 0.2 * f.w, f.y}, {f.r - 0.2 * f.w, f.y}, {f.r, f.cy}, {f.r - 0.2 * f.w, f.b},
                            {f.x + 0.2 * f.w, f.b}, {f.x, f.cy}});
        case 32: return polygon({{f.x, f.y}, {f.r, f.y}, {f.r - 0.2 * f.w, f.b}, {f.x + 0.2 * f.w, f.b}});
        case 33: return polygon({{f.x, f.y + 0.2 * f.h}, {f.r, f.y}, {f.r, f.b}, {f.x, f.b}});
        case 34: return flow_terminator(f);
        case 35: return flow_display_path(box);
        case 36: return flow_punched_tape_path(box);
        case 37: return flow_document_path(box);
        default: break;
    }
    if (preset >= 18 && preset <= 26) {
        const StarShape& s = star_shapes[preset - 18];
        return star_path(box, s.n, s.inner, s.hf, s.vf);
    }
    return std::nullopt;
}

}  // namespace ondrel::render
