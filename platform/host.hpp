#pragma once
// The host: what stands in for a webview application framework. It owns the event loop, the
// windows and monitors, the tray, the custom URI schemes and the channel to the front end, and
// hands each call of the front end to the application's invoke handler. The back end is written
// against this interface only; the headless host (JSON lines over standard input and output or a
// Unix socket) is one implementation, a desktop host can be another.
//
// Threading: handlers registered here (invoke, window events, tray events) run on the event-loop
// thread, the thread that calls run(). Everything else may be called from any thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/invoke.hpp"
#include "platform/state_registry.hpp"
#include "serde/json.hpp"

namespace ondrel::platform {

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const Rect&) const = default;
};

struct Monitor {
    std::string name;
    Rect area;       // physical pixels
    Rect work_area;  // physical pixels, without panels
    double scale = 1.0;
    bool primary = false;
};

struct WindowSpec {
    std::string label;
    std::string url;  // a page of the front end, e.g. "index.html#doc=sheets"
    std::string title;
    double inner_width = 800;   // logical pixels
    double inner_height = 600;  // logical pixels
    std::optional<std::pair<double, double>> min_inner_size;  // logical pixels
    bool visible = true;
    std::optional<std::filesystem::path> data_dir;  // the webview profile folder
};

struct WindowState {
    std::string label;
    std::string url;
    std::string title;
    Rect outer;  // physical pixels
    std::optional<std::pair<double, double>> min_inner_size;
    double scale = 1.0;
    bool visible = true;
    bool focused = false;
    bool maximized = false;
    bool minimized = false;
    bool fullscreen = false;
    std::optional<std::filesystem::path> data_dir;
    // The origin whose pages may read the clipboard without a prompt; none: the webview's default.
    std::optional<std::string> clipboard_read_origin;
    // The rectangle to go back to when the window leaves fullscreen or stops being maximised.
    std::optional<Rect> restore_outer;
};

enum class WindowEventKind { CloseRequested, Destroyed, Focused, Moved, Resized };

// A window event. For CloseRequested the handler may call prevent_close() to keep the window.
class WindowEvent {
public:
    WindowEvent(std::string label, WindowEventKind kind) : label_(std::move(label)), kind_(kind) {}
    const std::string& label() const { return label_; }
    WindowEventKind kind() const { return kind_; }
    void prevent_close() { close_prevented_ = true; }
    bool close_prevented() const { return close_prevented_; }

private:
    std::string label_;
    WindowEventKind kind_;
    bool close_prevented_ = false;
};

struct TrayMenuItem {
    std::string id;
    std::string text;
};

struct TraySpec {
    std::string id;
    std::string tooltip;
    std::vector<TrayMenuItem> menu;
    uint32_t icon_width = 0;
    uint32_t icon_height = 0;
    std::vector<unsigned char> icon_rgba;  // empty: no image
};

struct TrayEvent {
    enum class Kind { Click, DoubleClick, MenuItem };
    Kind kind = Kind::Click;
    std::string item_id;  // for MenuItem
};

// A request to a custom URI scheme ("ondrel://localhost/index.html").
struct SchemeRequest {
    std::string url;
    std::string path;  // "/" when the address has none
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<unsigned char> body;
};

struct SchemeResponse {
    uint16_t status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<unsigned char> body;
};

// Answers a scheme request once, from any thread.
using SchemeResponder = std::function<void(SchemeResponse)>;
using SchemeHandler = std::function<void(SchemeRequest, SchemeResponder)>;
// Returns true when the command is known (it then owns the invoke and its answer); on false the
// invoke is left untouched and the host answers its own not-found error.
using InvokeHandler = std::function<bool(Invoke&)>;
using WindowEventHandler = std::function<void(WindowEvent&)>;
using TrayEventHandler = std::function<void(const TrayEvent&)>;

// The host's own answer to a name that is not a command.
std::string command_not_found_error(std::string_view command);

class Host {
public:
    virtual ~Host() = default;

    StateRegistry& state() { return state_; }

    // Handlers, set before run().
    virtual void set_invoke_handler(InvokeHandler handler) = 0;
    virtual void set_window_event_handler(WindowEventHandler handler) = 0;
    virtual void set_tray_event_handler(TrayEventHandler handler) = 0;
    virtual void register_uri_scheme(std::string scheme, SchemeHandler handler) = 0;

    // Windows.
    virtual Result<void, TextError> create_window(const WindowSpec& wanted) = 0;
    virtual std::vector<WindowState> windows() const = 0;
    virtual std::optional<WindowState> window(std::string_view label) const = 0;
    virtual Result<void, TextError> set_window_title(std::string_view label, std::string_view title) = 0;
    virtual Result<void, TextError> set_window_outer(std::string_view label, Rect outer) = 0;
    virtual Result<void, TextError> set_window_visible(std::string_view label, bool visible) = 0;
    virtual Result<void, TextError> set_window_maximized(std::string_view label, bool maximized) = 0;
    virtual Result<void, TextError> set_window_minimized(std::string_view label, bool minimized) = 0;
    // Fullscreen on the monitor the window stands on; leaving it puts the earlier rectangle back.
    virtual Result<void, TextError> set_window_fullscreen(std::string_view label, bool fullscreen) = 0;
    // Lets pages of `origin` in that window read the clipboard without asking the user.
    virtual Result<void, TextError> grant_clipboard_read(std::string_view label, std::string_view origin) = 0;
    virtual Result<void, TextError> focus_window(std::string_view label) = 0;
    // Asks the window to close: the window-event handler sees CloseRequested and may keep it;
    // otherwise the window is destroyed.
    virtual Result<void, TextError> close_window(std::string_view label) = 0;
    virtual Result<void, TextError> destroy_window(std::string_view label) = 0;

    // Monitors, the primary one first.
    virtual std::vector<Monitor> monitors() const = 0;
    // The queries a window makes of the system; each can fail, and the primary or current monitor
    // can be absent. The current monitor is the one holding the window's centre.
    virtual Result<std::optional<Monitor>, TextError> primary_monitor() const = 0;
    virtual Result<std::vector<Monitor>, TextError> available_monitors() const = 0;
    virtual Result<std::optional<Monitor>, TextError> current_monitor(std::string_view label) const = 0;

    // Tray.
    virtual Result<void, TextError> set_tray(TraySpec wanted) = 0;
    virtual void remove_tray() = 0;

    // Events to the front end: to every window, or to the window with that label.
    virtual void emit(std::string_view event, const serde::Json& payload) = 0;
    virtual void emit_to(std::string_view label, std::string_view event, const serde::Json& payload) = 0;

    // Tells whoever drives the host that start-up is complete.
    virtual void announce_ready(const serde::Json& details) = 0;

    // The event loop.
    virtual void post(std::function<void()> work) = 0;
    // Ends the event loop with this exit code; the first request wins.
    virtual void exit(int code) = 0;
    // Runs the event loop on the calling thread until exit; returns the exit code.
    virtual int run() = 0;

private:
    StateRegistry state_;
};

}  // namespace ondrel::platform
