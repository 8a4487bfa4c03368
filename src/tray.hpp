#pragma once
// The tray icon and closing the home window to it. The icon carries the tooltip "Ondrel" and a
// two-entry menu: "Abrir Ondrel" brings the home window back, "Sair" records a clean exit and
// quits. A left click (button released) also brings the home window back.
#include <string_view>

#include "core/result.hpp"
#include "platform/host.hpp"
#include "src/config/application_context.hpp"

namespace ondrel::app {

inline constexpr std::string_view kTrayOpenItem = "tray-open";
inline constexpr std::string_view kTrayQuitItem = "tray-quit";

// Registered once the tray icon exists, so that the close of the home window knows there is a way
// back to a hidden window.
struct TrayIcon {};

// The icon with its menu; `icon` may be empty (an icon without an image).
Result<void, TextError> build_tray(platform::Host& host, const config::RgbaImage& icon);

// The tray's event handler: menu items by id, and the left click.
void on_tray_event(platform::Host& host, const platform::TrayEvent& event);

// Shows, restores and focuses the window "main"; each failure is ignored and the next request is
// still sent. No such window: nothing.
void show_home_window(platform::Host& host);

// Whether closing the home window hides it: the switch is on and a tray icon exists to bring the
// window back (without one, a hidden home window would be unreachable and the live process would
// keep its launch marker, postponing every update).
bool closes_to_tray(const platform::StateRegistry& state);

}  // namespace ondrel::app
