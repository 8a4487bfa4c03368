#include "src/window_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/log/log.hpp"
#include "serde/json.hpp"

namespace ondrel::app {

namespace {

constexpr std::string_view kGeometryTarget = "ondrel_lib::window_geometry";

// Logical to physical pixels, saturating: a position far off any screen must not wrap around.
template <class T>
T to_physical(double logical, double scale) {
    const double v = std::round(logical * scale);
    if (!(v > static_cast<double>(std::numeric_limits<T>::min()))) return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

}  // namespace

WindowPlacement placement_on(const platform::Monitor& monitor) {
    WindowPlacement p;
    platform::Rect area = monitor.work_area;
    if (area.width == 0 || area.height == 0) {
        area = monitor.area;
        p.whole_monitor = true;
    }
    p.scale = std::isfinite(monitor.scale) && monitor.scale > 0 ? monitor.scale : 1.0;
    const double w = area.width / p.scale;
    const double h = area.height / p.scale;
    p.width = std::min(w, std::max(0.8 * w, 900.0));
    p.height = std::min(h, std::max(0.8 * h, 600.0));
    p.x = (w - p.width) * 0.5 + area.x / p.scale;
    p.y = (h - p.height) * 0.5 + area.y / p.scale;
    return p;
}

void startup_geometry(platform::Host& host, std::string_view label) {
    auto primary = host.primary_monitor();
    if (!primary) {
        log::warn(kGeometryTarget, "startup_geometry: primary_monitor() falhou", {{"error", primary.error().message()}});
        return;
    }
    if (!*primary) {
        log::warn(kGeometryTarget, "startup_geometry: primary_monitor() vazio — mantendo o tamanho da configuração da janela");
        return;
    }
    const WindowPlacement p = placement_on(**primary);
    if (p.whole_monitor) log::warn(kGeometryTarget, "startup_geometry: work_area() degenerada — caindo para o painel inteiro");

    auto current = host.window(label);
    if (!current) {
        log::warn(kGeometryTarget, "startup_geometry: set_size falhou", {{"error", "janela inexistente: " + std::string(label)}});
        return;
    }
    platform::Rect outer = current->outer;
    outer.width = to_physical<uint32_t>(p.width, p.scale);
    outer.height = to_physical<uint32_t>(p.height, p.scale);
    if (auto sized = host.set_window_outer(label, outer); !sized) {
        log::warn(kGeometryTarget, "startup_geometry: set_size falhou", {{"error", sized.error().message()}});
        return;
    }
    outer.x = to_physical<int32_t>(p.x, p.scale);
    outer.y = to_physical<int32_t>(p.y, p.scale);
    if (auto moved = host.set_window_outer(label, outer); !moved) {
        log::warn(kGeometryTarget, "startup_geometry: set_position falhou", {{"error", moved.error().message()}});
    }
}

Result<std::string, TextError> window_state_json(const SavedWindowState& state) {
    serde::Json j = serde::Json::object_as_written();
    j.push_member("x", state.x);
    j.push_member("y", state.y);
    j.push_member("width", state.width);
    j.push_member("height", state.height);
    j.push_member("maximized", state.maximized);
    return serde::to_json_text(j);
}

}  // namespace ondrel::app
