#include "render/pdf_export/shading.hpp"

#include <algorithm>
#include <cmath>

#include "core/float.hpp"
#include "render/pdf_export/page_content_writer.hpp"
#include "render/pdf_export/pdf_primitives.hpp"

namespace ondrel::render {

std::vector<PaintStop> clamp_gradient_stops(std::span<const PaintStop> stops) {
    std::vector<PaintStop> out(stops.begin(), stops.end());
    for (PaintStop& stop : out) {
        stop.position = std::isfinite(stop.position) ? std::clamp(stop.position, 0.0, 1.0) : 0.0;
    }
    return out;
}

namespace pdf {

std::string rgb_array(Rgba colour) {
    std::string out = "[";
    append_number(out, colour.r / 255.0);
    out += ' ';
    append_number(out, colour.g / 255.0);
    out += ' ';
    append_number(out, colour.b / 255.0);
    out += ']';
    return out;
}

std::string gradient_segment_function(Rgba c0, Rgba c1) {
    return "<< /FunctionType 2 /Domain [0 1] /C0 " + rgb_array(c0) + " /C1 " + rgb_array(c1) +
           " /N 1 >>";
}

std::optional<std::string> build_gradient_function(std::span<const PaintStop> stops) {
    if (stops.empty()) return std::nullopt;
    std::vector<PaintStop> work;
    if (stops.front().position > 0) work.push_back({0, stops.front().color});
    work.insert(work.end(), stops.begin(), stops.end());
    if (stops.back().position < 1) work.push_back({1, stops.back().color});
    std::vector<PaintStop> kept;
    for (const PaintStop& stop : work) {
        if (!kept.empty() && std::fabs(stop.position - kept.back().position) <= 1e-9) continue;
        kept.push_back(stop);
    }
    if (kept.size() == 1) kept.push_back(kept.front());
    if (kept.size() == 2) return gradient_segment_function(kept[0].color, kept[1].color);
    std::string functions, bounds, encode;
    for (std::size_t j = 0; j + 1 < kept.size(); ++j) {
        functions += gradient_segment_function(kept[j].color, kept[j + 1].color) + ' ';
        encode += "0 1 ";
        if (j >= 1) {
            append_number(bounds, kept[j].position);
            bounds += ' ';
        }
    }
    for (std::string* list : {&functions, &bounds, &encode}) {
        while (!list->empty() && list->back() == ' ') list->pop_back();
    }
    return "<< /FunctionType 3 /Domain [0 1] /Functions [" + functions + "] /Bounds [" + bounds +
           "] /Encode [" + encode + "] >>";
}

bool paint_gradient_shading(PageContentWriter& writer, const Paint& paint, double x, double y,
                            double w, double h, std::string_view clip_path) {
    const auto* gradient = std::get_if<paint::Gradient>(&paint);
    if (gradient == nullptr || gradient->stops.size() < 2) return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !(w > 0) || !std::isfinite(h) || !(h > 0)) {
        return false;
    }
    const std::uint8_t alpha = gradient->stops.front().color.a;
    for (const PaintStop& stop : gradient->stops) {
        if (stop.color.a != alpha) return false;
    }
    auto stops = clamp_gradient_stops(gradient->stops);
    std::stable_sort(stops.begin(), stops.end(), [](const PaintStop& a, const PaintStop& b) {
        return total_cmp(a.position, b.position) < 0;
    });
    const auto function = build_gradient_function(stops);
    if (!function) return false;

    std::string coords;
    if (gradient->radial) {
        double fx = gradient->focus_x, fy = gradient->focus_y, radius = gradient->radius;
        if (!std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(radius)) fx = fy = radius = 0.5;
        const double cx = x + fx * w;
        const double cy = y + fy * h;
        const double reference = gradient->radius_from_larger_side ? std::max(w, h) : std::sqrt(w * w + h * h);
        const double r = radius * reference;
        if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !(r > 0)) return false;
        coords = "/ShadingType 3 /Coords [";
        for (double v : {cx, cy, 0.0, cx, cy}) {
            append_number(coords, v);
            coords += ' ';
        }
        append_number(coords, r);
        coords += ']';
    } else {
        const double t = gradient->angle_deg * 0.017453292519943295;
        const double co = std::cos(t), si = std::sin(t);
        const double half = (std::fabs(co * w) + std::fabs(si * h)) * 0.5;
        if (half == 0 || !std::isfinite(half)) return false;
        const double mx = x + w * 0.5, my = y + h * 0.5;
        coords = "/ShadingType 2 /Coords [";
        append_number(coords, mx - co * half);
        coords += ' ';
        append_number(coords, my - si * half);
        coords += ' ';
        append_number(coords, mx + co * half);
        coords += ' ';
        append_number(coords, my + si * half);
        coords += ']';
    }
    writer.set_alpha_state(alpha, 255);
    writer.shadings.push_back("<< " + coords + " /ColorSpace /DeviceRGB /Function " + *function +
                              " /Extend [true true] >>");
    writer.content += "q ";
    writer.content += clip_path;
    writer.content += "W n /Sh" + std::to_string(writer.shadings.size() - 1) + " sh Q\n";
    writer.clear_caches();
    return true;
}

}  // namespace pdf
}  // namespace ondrel::render
