#pragma once
// Where a freshly built window goes: 80 % of the primary monitor's work area, never below
// 900 x 600 logical pixels unless the area itself is smaller, centred in that area. And the saved
// form of the home window's geometry, written when it closes.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "platform/host.hpp"

namespace ondrel::app {

// Size and position in logical pixels, with the scale that turns them into physical ones.
struct WindowPlacement {
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;
    double scale = 1.0;
    bool whole_monitor = false;  // the work area was degenerate, the whole monitor was used
};

// The placement on this monitor (pure: no window, no log).
WindowPlacement placement_on(const platform::Monitor& monitor);

// Sizes and centres the window; every failure is one warning, never an error to the caller.
void startup_geometry(platform::Host& host, std::string_view label);

struct SavedWindowState {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool maximized = false;
};

// {"x":..,"y":..,"width":..,"height":..,"maximized":..}, compact, in that order.
Result<std::string, TextError> window_state_json(const SavedWindowState& state);

}  // namespace ondrel::app
