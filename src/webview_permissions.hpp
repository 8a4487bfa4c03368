#pragma once
// Clipboard reads without a prompt for the application's own pages. Every window the application
// builds gets the grant; the decision is a pure function that a desktop host applies to each
// permission request of its webview: clipboard reads of the embedded front end's origin are
// allowed, every other request keeps the webview's default handling (the prompt).
#include <string_view>

#include "platform/host.hpp"

namespace ondrel::app {

// The origin the embedded front end is served from.
inline constexpr std::string_view kAppOrigin = "ondrel://localhost";

// The webview's permission kinds and states, with the numbers WebView2 gives them.
enum class PermissionKind : int { Unknown = 0, Microphone = 1, Camera = 2, Geolocation = 3, Notifications = 4,
                                  OtherSensors = 5, ClipboardRead = 6 };
enum class PermissionState : int { Default = 0, Allow = 1, Deny = 2 };

// Allow for a clipboard read whose page belongs to `app_origin` (same scheme, host and port; no
// user information); Default for everything else.
PermissionState decide_permission(PermissionKind kind, std::string_view uri, std::string_view app_origin = kAppOrigin);

// Installs the grant on the window; a failure is one warning and the window opens regardless.
void grant_clipboard_permission(platform::Host& host, std::string_view label);

}  // namespace ondrel::app
