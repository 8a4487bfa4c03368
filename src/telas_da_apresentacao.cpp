#include "src/telas_da_apresentacao.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/pasta_de_dados.hpp"
#include "src/webview_permissions.hpp"

namespace ondrel::app {

using serde::Json;

namespace {

std::unexpected<std::string> failed(const TextError& error) { return std::unexpected(error.message()); }

MonitorInfo info_of(const platform::Monitor& m, const std::optional<platform::Monitor>& primary) {
    MonitorInfo info;
    if (!m.name.empty()) info.name = m.name;
    info.x = m.area.x;
    info.y = m.area.y;
    info.width = m.area.width;
    info.height = m.area.height;
    info.scale_factor = m.scale;
    info.primary = primary && primary->name == m.name && primary->area.x == m.area.x && primary->area.y == m.area.y;
    return info;
}

bool same_monitor(const MonitorInfo& m, const MonitorKey& key) { return monitor_key(m) == key; }

std::optional<size_t> index_of(std::span<const MonitorInfo> monitors, const std::optional<MonitorKey>& key) {
    if (!key) return std::nullopt;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (same_monitor(monitors[i], *key)) return i;
    }
    return std::nullopt;
}

// Moves the window's outer rectangle to a physical position, keeping its size.
ScreenResult<void> move_to(platform::Host& host, std::string_view label, int32_t x, int32_t y) {
    auto w = host.window(label);
    if (!w) return std::unexpected("janela inexistente: " + std::string(label));
    platform::Rect outer = w->outer;
    outer.x = x;
    outer.y = y;
    if (auto moved = host.set_window_outer(label, outer); !moved) return failed(moved.error());
    return {};
}

int32_t clamp_i32(double v) {
    if (!(v > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

ScreenResult<void> checked(const Result<void, TextError>& r) {
    if (!r) return failed(r.error());
    return {};
}

}  // namespace

MonitorKey monitor_key(const MonitorInfo& monitor) { return {monitor.name, monitor.x, monitor.y}; }

ScreenResult<MonitorSurvey> listar_monitores(platform::Host& host, std::string_view label) {
    auto primary = host.primary_monitor();
    if (!primary) return failed(primary.error());
    auto all = host.available_monitors();
    if (!all) return failed(all.error());
    MonitorSurvey survey;
    for (const platform::Monitor& m : *all) survey.monitors.push_back(info_of(m, *primary));
    auto current = host.current_monitor(label);
    if (!current) return failed(current.error());
    if (*current) survey.current = info_of(**current, *primary);
    return survey;
}

size_t current_monitor_index(std::span<const MonitorInfo> monitors, const std::optional<MonitorInfo>& current) {
    if (!current) return 0;
    return index_of(monitors, monitor_key(*current)).value_or(0);
}

std::optional<std::pair<size_t, size_t>> choose_screens(std::span<const MonitorInfo> monitors, size_t current,
                                                        const std::optional<MonitorKey>& presenter,
                                                        const std::optional<MonitorKey>& audience) {
    if (monitors.size() < 2) return std::nullopt;
    const size_t presenter_at = index_of(monitors, presenter).value_or(std::min(current, monitors.size() - 1));
    if (auto audience_at = index_of(monitors, audience); audience_at && *audience_at != presenter_at) {
        return std::pair(*audience_at, presenter_at);
    }
    std::optional<size_t> first_other;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (i == presenter_at) continue;
        if (!monitors[i].primary) return std::pair(i, presenter_at);
        if (!first_other) first_other = i;
    }
    return std::pair(*first_other, presenter_at);
}

ScreenResult<bool> abrir_janela_do_apresentador(platform::Host& host) {
    if (host.window(kPresenterLabel)) return false;
    platform::WindowSpec request;
    request.label = std::string(kPresenterLabel);
    request.url = std::string(kPresenterUrl);
    request.title = "Ondrel";
    request.inner_width = 1280;
    request.inner_height = 800;
    request.visible = false;
    if (const auto* webview = host.state().try_get<WebviewDataDir>(); webview != nullptr) request.data_dir = webview->path;
    if (auto built = host.create_window(request); !built) return failed(built.error());
    grant_clipboard_permission(host, kPresenterLabel);
    return true;
}

ScreenResult<void> place_fullscreen_on(platform::Host& host, std::string_view label, const MonitorInfo& monitor) {
    auto w = host.window(label);
    if (w && w->fullscreen) {
        if (auto r = checked(host.set_window_fullscreen(label, false)); !r) return r;
    }
    if (w && w->maximized) {
        if (auto r = checked(host.set_window_maximized(label, false)); !r) return r;
    }
    if (auto r = move_to(host, label, monitor.x, monitor.y); !r) return r;
    return checked(host.set_window_fullscreen(label, true));
}

ScreenResult<void> place_maximized_on(platform::Host& host, std::string_view label, const MonitorInfo& monitor) {
    if (auto w = host.window(label); w && w->maximized) {
        if (auto r = checked(host.set_window_maximized(label, false)); !r) return r;
    }
    // 40 pixels inside the monitor's corner, so that the window manager sees it on that monitor.
    if (auto r = move_to(host, label, clamp_i32(static_cast<double>(monitor.x) + 40), clamp_i32(static_cast<double>(monitor.y) + 40)); !r) return r;
    if (auto r = checked(host.set_window_visible(label, true)); !r) return r;
    return checked(host.set_window_maximized(label, true));
}

std::optional<MonitorInfo> pick_other_monitor(platform::Host& host, std::string_view label) {
    auto survey = listar_monitores(host, label);
    if (!survey) return std::nullopt;
    const size_t current = current_monitor_index(survey->monitors, survey->current);
    auto chosen = choose_screens(survey->monitors, current, std::nullopt, std::nullopt);
    if (!chosen) return std::nullopt;
    return survey->monitors[chosen->first];
}

ScreenResult<std::string> open_presenter_view(platform::Host& host, std::string_view calling) {
    if (host.window(kPresenterLabel)) {
        if (auto focused = host.focus_window(kPresenterLabel); !focused) return failed(focused.error());
        return std::string(kPresenterLabel);
    }
    if (auto created = abrir_janela_do_apresentador(host); !created) return std::unexpected(created.error());
    if (auto target = pick_other_monitor(host, calling)) {
        if (auto placed = place_maximized_on(host, kPresenterLabel, *target); !placed) return std::unexpected(placed.error());
        return std::string(kPresenterLabel);
    }
    // A single monitor: centred on it, then shown.
    if (auto primary = host.primary_monitor(); primary && *primary) {
        const platform::Rect area = (*primary)->work_area;
        if (auto w = host.window(kPresenterLabel)) {
            const int32_t x = clamp_i32(area.x + (static_cast<double>(area.width) - w->outer.width) / 2);
            const int32_t y = clamp_i32(area.y + (static_cast<double>(area.height) - w->outer.height) / 2);
            if (auto moved = move_to(host, kPresenterLabel, x, y); !moved) return std::unexpected(moved.error());
        }
    }
    if (auto shown = checked(host.set_window_visible(kPresenterLabel, true)); !shown) return std::unexpected(shown.error());
    return std::string(kPresenterLabel);
}

ScreenResult<std::optional<ScreenArrangement>> arrange_screens(platform::Host& host, std::string_view calling,
                                                               const std::optional<MonitorKey>& audience,
                                                               const std::optional<MonitorKey>& presenter, bool swap) {
    auto survey = listar_monitores(host, calling);
    if (!survey) return std::unexpected(survey.error());
    const size_t current = current_monitor_index(survey->monitors, survey->current);
    auto chosen = choose_screens(survey->monitors, current, presenter, audience);
    if (!chosen) return std::optional<ScreenArrangement>();
    auto [audience_at, presenter_at] = *chosen;
    if (!audience && !presenter && swap) std::swap(audience_at, presenter_at);
    auto w = host.window(calling);
    if (!w) return std::unexpected("janela inexistente: " + std::string(calling));
    ScreenArrangement done{monitor_key(survey->monitors[audience_at]), monitor_key(survey->monitors[presenter_at]),
                           w->outer.x, w->outer.y, w->maximized};
    if (auto opened = abrir_janela_do_apresentador(host); !opened) return std::unexpected(opened.error());
    if (auto r = place_maximized_on(host, kPresenterLabel, survey->monitors[presenter_at]); !r) return std::unexpected(r.error());
    if (auto r = place_fullscreen_on(host, calling, survey->monitors[audience_at]); !r) return std::unexpected(r.error());
    if (auto r = checked(host.focus_window(calling)); !r) return std::unexpected(r.error());
    return std::optional<ScreenArrangement>(std::move(done));
}

ScreenResult<void> restore_window_geometry(platform::Host& host, std::string_view label, int32_t origin_x,
                                           int32_t origin_y, bool was_maximized, bool was_fullscreen) {
    if (auto r = checked(host.set_window_fullscreen(label, false)); !r) return r;
    if (auto r = move_to(host, label, origin_x, origin_y); !r) return r;
    if (was_maximized) {
        if (auto r = checked(host.set_window_maximized(label, true)); !r) return r;
    }
    if (was_fullscreen) return checked(host.set_window_fullscreen(label, true));
    return {};
}

Json monitor_info_json(const MonitorInfo& m) {
    Json j = Json::object_as_written();
    j.push_member("name", m.name ? Json(*m.name) : Json());
    j.push_member("x", m.x);
    j.push_member("y", m.y);
    j.push_member("width", m.width);
    j.push_member("height", m.height);
    j.push_member("scale_factor", m.scale_factor);
    j.push_member("primary", m.primary);
    return j;
}

Json monitor_key_json(const MonitorKey& key) {
    Json j = Json::object_as_written();
    j.push_member("name", key.name ? Json(*key.name) : Json());
    j.push_member("x", key.x);
    j.push_member("y", key.y);
    return j;
}

Json arrangement_json(const ScreenArrangement& a) {
    Json j = Json::object_as_written();
    j.push_member("audience", monitor_key_json(a.audience));
    j.push_member("presenter", monitor_key_json(a.presenter));
    j.push_member("origin_x", a.origin_x);
    j.push_member("origin_y", a.origin_y);
    j.push_member("was_maximized", a.was_maximized);
    return j;
}

std::expected<MonitorKey, std::string> monitor_key_from_json(const Json& value) {
    if (!value.is_object()) return std::unexpected("esperado um objeto {name, x, y}");
    MonitorKey key;
    if (const Json* name = value.find("name"); name != nullptr && !name->is_null()) {
        auto text = name->get_string();
        if (!text) return std::unexpected("`name` deve ser texto ou null");
        key.name = std::string(*text);
    }
    for (auto [field, out] : {std::pair{"x", &key.x}, std::pair{"y", &key.y}}) {
        const Json* v = value.find(field);
        auto n = v ? v->get_i64() : std::nullopt;
        if (!n || *n < std::numeric_limits<int32_t>::min() || *n > std::numeric_limits<int32_t>::max()) {
            return std::unexpected(std::string("`") + field + "` deve ser um inteiro de 32 bits");
        }
        *out = static_cast<int32_t>(*n);
    }
    return key;
}

}  // namespace ondrel::app
