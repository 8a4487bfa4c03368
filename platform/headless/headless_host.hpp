#pragma once
// The headless host: the application without a display, driven by JSON lines. One JSON object per
// line, in both directions, over standard input and output and, when asked, over a Unix socket
// created with mode 0600 (never a TCP port). Logs never go to standard output.
//
// From the driver:
//   {"type":"invoke","id":ID,"command":"db_path","args":{...},"window":"main"}
//   {"type":"invoke","id":ID,"command":"...","body_b64":"...","headers":{"x-...":"..."}}
//   {"type":"window","label":"main","action":"close"|"destroy"|"focus"|"show"|"hide"|"maximize"|
//            "unmaximize"|"move"|"resize", "x":..,"y":..,"width":..,"height":..}
//   {"type":"tray","action":"click"|"double_click"|"menu","id":"sair"}
//   {"type":"request","id":ID,"url":"ondrel://localhost/index.html","method":"GET","headers":{..},
//            "body_b64":".."}
//   {"type":"exit","code":0}
// To the driver:
//   {"type":"reply","id":ID,"ok":VALUE} | {"type":"reply","id":ID,"ok_b64":".."} |
//   {"type":"reply","id":ID,"error":VALUE}
//   {"type":"event","event":NAME,"payload":VALUE[,"target":LABEL]}
//   {"type":"response","id":ID,"status":200,"headers":{..},"body_b64":".."}
//   {"type":"window","action":"created"|"changed"|"destroyed","window":{..}}
//   {"type":"tray","action":"set"|"removed",...}
//   {"type":"ready",...}   {"type":"exit","code":N}   {"type":"error","message":".."}
// Replies go to the connection that sent the invoke; events, window and tray notices to all.
// End of standard input is a clean quit: every window is destroyed, then the loop ends with 0.
//
// Windows and monitors are virtual: they keep the state a desktop would show (geometry, title,
// visibility, focus), so that window, tray and presenter behaviour can be tested.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/host.hpp"

namespace ondrel::platform {

struct HeadlessOptions {
    bool use_stdio = true;
    std::optional<std::filesystem::path> socket_path;
    std::vector<Monitor> monitors;  // empty: one 1920 x 1080 monitor at scale 1
    // Sees every line sent to all drivers (events, window and tray notices, ready, exit); for a
    // driver inside the process, such as the one-shot invoke.
    std::function<void(const std::string& line)> observer;
};

// "WIDTHxHEIGHT[+X+Y][@SCALE]" separated by commas; the first is the primary monitor.
Result<std::vector<Monitor>, TextError> parse_monitors(std::string_view wanted);

class HeadlessHost final : public Host {
public:
    // Binds the socket when one is asked for; fails when it cannot be created safely.
    static Result<std::unique_ptr<HeadlessHost>, TextError> create(HeadlessOptions options);
    ~HeadlessHost() override;

    void set_invoke_handler(InvokeHandler handler) override { invoke_handler_ = std::move(handler); }
    void set_window_event_handler(WindowEventHandler handler) override { window_handler_ = std::move(handler); }
    void set_tray_event_handler(TrayEventHandler handler) override { tray_handler_ = std::move(handler); }
    void register_uri_scheme(std::string scheme, SchemeHandler handler) override;

    Result<void, TextError> create_window(const WindowSpec& wanted) override;
    std::vector<WindowState> windows() const override;
    std::optional<WindowState> window(std::string_view label) const override;
    Result<void, TextError> set_window_title(std::string_view label, std::string_view title) override;
    Result<void, TextError> set_window_outer(std::string_view label, Rect outer) override;
    Result<void, TextError> set_window_visible(std::string_view label, bool visible) override;
    Result<void, TextError> set_window_maximized(std::string_view label, bool maximized) override;
    Result<void, TextError> focus_window(std::string_view label) override;
    Result<void, TextError> close_window(std::string_view label) override;
    Result<void, TextError> destroy_window(std::string_view label) override;

    std::vector<Monitor> monitors() const override { return monitors_; }

    Result<void, TextError> set_tray(TraySpec wanted) override;
    void remove_tray() override;

    void emit(std::string_view event, const serde::Json& payload) override;
    void emit_to(std::string_view label, std::string_view event, const serde::Json& payload) override;
    void announce_ready(const serde::Json& details) override;

    void post(std::function<void()> work) override;
    void exit(int code) override;
    int run() override;

    struct Connection;

private:
    explicit HeadlessHost(HeadlessOptions options);
    Result<void, TextError> bind_socket(const std::filesystem::path& path);

    void read_connection(std::shared_ptr<Connection> connection);
    void accept_connections();
    void handle_line(const std::shared_ptr<Connection>& connection, std::string_view line);
    void handle_invoke(const std::shared_ptr<Connection>& connection, const serde::Json& message);
    void handle_window_action(const serde::Json& message);
    void handle_tray_action(const std::shared_ptr<Connection>& connection, const serde::Json& message);
    void handle_request(const std::shared_ptr<Connection>& connection, const serde::Json& message);
    void quit_on_end_of_input();

    void fire_window_event(const std::string& label, WindowEventKind kind);
    void notify_window(std::string_view action, const WindowState& state);
    Result<void, TextError> change_window(std::string_view label, const std::function<void(WindowState&)>& change);
    void broadcast(const std::string& line);
    void stop_io();

    HeadlessOptions options_;
    std::vector<Monitor> monitors_;

    InvokeHandler invoke_handler_;
    WindowEventHandler window_handler_;
    TrayEventHandler tray_handler_;
    std::map<std::string, SchemeHandler, std::less<>> schemes_;

    std::mutex loop_mutex_;
    std::condition_variable loop_wake_;
    std::deque<std::function<void()>> queue_;
    std::optional<int> exit_code_;

    mutable std::mutex windows_mutex_;
    std::vector<WindowState> windows_;
    std::optional<TraySpec> tray_;

    std::mutex connections_mutex_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::vector<std::thread> readers_;

    int wake_pipe_[2] = {-1, -1};
    int listen_fd_ = -1;
};

}  // namespace ondrel::platform
