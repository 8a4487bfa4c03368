#pragma once
// The slide show's two screens: the audience sees the slides full screen on one monitor (the
// calling window), the presenter sees the presenter view, a window of its own, maximised on
// another. Lists the monitors, opens the presenter window, arranges both windows and puts the
// calling window back afterwards. Errors are the window system's display texts.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.hpp"
#include "serde/json.hpp"

namespace ondrel::app {

inline constexpr std::string_view kPresenterLabel = "ondrel-presenter-view";
inline constexpr std::string_view kPresenterUrl = "index.html#presenter-view";

struct MonitorInfo {
    std::optional<std::string> name;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    double scale_factor = 1.0;
    bool primary = false;
};

// A monitor's identity across calls: its name and position.
struct MonitorKey {
    std::optional<std::string> name;
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const MonitorKey&) const = default;
};

struct MonitorSurvey {
    std::vector<MonitorInfo> monitors;  // in the system's order
    std::optional<MonitorInfo> current;  // the calling window's monitor
};

// What arranging the screens gives back for the later restore.
struct ScreenArrangement {
    MonitorKey audience;
    MonitorKey presenter;
    int32_t origin_x = 0;
    int32_t origin_y = 0;
    bool was_maximized = false;
};

template <class T>
using ScreenResult = std::expected<T, std::string>;

MonitorKey monitor_key(const MonitorInfo& monitor);
ScreenResult<MonitorSurvey> listar_monitores(platform::Host& host, std::string_view label);
// The first monitor that is the current one; 0 when there is none or nothing matches.
size_t current_monitor_index(std::span<const MonitorInfo> monitors, const std::optional<MonitorInfo>& current);
// (audience index, presenter index), or none with fewer than two monitors.
std::optional<std::pair<size_t, size_t>> choose_screens(std::span<const MonitorInfo> monitors, size_t current,
                                                        const std::optional<MonitorKey>& presenter,
                                                        const std::optional<MonitorKey>& audience);

// The presenter window, built hidden (every caller places it and then shows it); true when it was
// created now.
ScreenResult<bool> abrir_janela_do_apresentador(platform::Host& host);
ScreenResult<void> place_fullscreen_on(platform::Host& host, std::string_view label, const MonitorInfo& monitor);
ScreenResult<void> place_maximized_on(platform::Host& host, std::string_view label, const MonitorInfo& monitor);
std::optional<MonitorInfo> pick_other_monitor(platform::Host& host, std::string_view label);
ScreenResult<std::string> open_presenter_view(platform::Host& host, std::string_view calling);
// None when fewer than two monitors are present: nothing is then moved or created.
ScreenResult<std::optional<ScreenArrangement>> arrange_screens(platform::Host& host, std::string_view calling,
                                                               const std::optional<MonitorKey>& audience,
                                                               const std::optional<MonitorKey>& presenter, bool swap);
ScreenResult<void> restore_window_geometry(platform::Host& host, std::string_view label, int32_t origin_x,
                                           int32_t origin_y, bool was_maximized, bool was_fullscreen);

// The wire forms, keys in the order the front end reads them.
serde::Json monitor_info_json(const MonitorInfo& monitor);
serde::Json monitor_key_json(const MonitorKey& key);
serde::Json arrangement_json(const ScreenArrangement& arrangement);
// {"name": string|null, "x": int32, "y": int32}; the error names what is wrong.
std::expected<MonitorKey, std::string> monitor_key_from_json(const serde::Json& value);

}  // namespace ondrel::app
