#pragma once
// The headless host: the application without a display, driven by JSON lines. One JSON object per
// line, in both directions, over standard input and output and, when asked, over a Unix socket
// created with mode 0600 (never a TCP port). Logs never go to standard output.
//
// From the driver:
//   {"type":"invoke","id":ID,"command":"db_path","args":{...},"window":"main"}
//   {"type":"invoke","id":ID,"command":"...","body_b64":"...","headers":{"x-...":"..."}}
//   {"type":"window","label":"main","action":"close"|"destroy"|"focus"|"show"|"hide"|"maximize"|
//            "unmaximize"|"minimize"|"unminimize"|"fullscreen"|"unfullscreen"|"move"|"resize",
//            "x":..,"y":..,"width":..,"height":..}
//   {"type":"tray","action":"click"|"double_click"|"menu","id":"sair"}
//   {"type":"monitors","queries":"answer"|"fail"|"none"}   (monitor queries fail or find no primary)
//   {"type":"request","id":ID,"url":"ondrel://localhost/index.html","method":"GET","headers":{..},
//            "body_b64":".."}
//   {"type":"exit","code":0}
// To the driver:
//   {"type":"reply","id":ID,"ok":VALUE} | {"type":"reply","id":ID,"ok_b64":".."} |
//   {"type":"reply","id":ID,"error":VALUE}
//   {"type":"event","event":NAME,"payload":VALUE[,"target":LABEL]}
//   {"type":"response","id":ID,"status":200,"headers":{..},"body_b64":".."}
//   {"type":"window","action":"created"|"changed"|"destroyed","window":{..}}
//   {"type":"tray","action":"set"|"removed",...}   ("status_notifier":true when the desktop shows it)
//   {"type":"ready",...}   {"type":"exit","code":N}   {"type":"error","message":".."}
// Replies go to the connection that sent the invoke; events, window and tray notices to all.
// End of standard input is a clean quit: reading stops, every window is destroyed, the invokes
// already asked for are answered (those still running after `drain_timeout` answer that they
// ended unanswered), what is queued for the drivers is written, then the loop ends with 0. A
// last line without a newline still counts.
//
// One client cannot take the others down: every connection is read and written by one I/O thread
// without blocking, each has a bounded output queue (a client that does not read is dropped when
// its queue passes `output_queue_cap`), unfinished input lines are bounded per connection and in
// total, and a client that goes away mid-answer ends only its own connection.
//
// The tray is the desktop's StatusNotifierItem when the session bus has a watcher, and in every
// case the stand-in driven by "tray" lines. Windows and monitors are virtual: they keep the state a desktop would show (geometry, title,
// visibility, focus), so that window, tray and presenter behaviour can be tested.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/headless/connection.hpp"
#include "platform/host.hpp"
#include "platform/tray/status_notifier.hpp"

namespace ondrel::platform {

struct HeadlessOptions {
    bool use_stdio = true;
    std::optional<std::filesystem::path> socket_path;
    std::vector<Monitor> monitors;  // empty: one 1920 x 1080 monitor at scale 1
    // false: the system has no notification area, and a tray icon cannot be made.
    bool tray_available = true;
    // Sees every line sent to all drivers (events, window and tray notices, ready, exit); for a
    // driver inside the process, such as the one-shot invoke.
    std::function<void(const std::string& line)> observer;
    // The descriptors standing for standard input and output.
    int input_fd = 0;
    int output_fd = 1;
    // One message is one line; raw bodies (an autosaved document) make some large.
    size_t max_line_bytes = size_t{512} << 20;
    // Unfinished lines of all connections together.
    size_t input_budget = size_t{1} << 30;
    // What may wait to be written to one connection before it is dropped.
    size_t output_queue_cap = size_t{64} << 20;
    // How long the invokes already asked for may still run once the loop is asked to end.
    std::chrono::milliseconds drain_timeout{30'000};
};

// How the virtual system answers the monitor queries of a window: so that the callers' warning
// paths can be reached.
enum class MonitorQueries { Answer, Fail, NoPrimary };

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
    Result<void, TextError> set_window_minimized(std::string_view label, bool minimized) override;
    Result<void, TextError> set_window_fullscreen(std::string_view label, bool fullscreen) override;
    Result<void, TextError> grant_clipboard_read(std::string_view label, std::string_view origin) override;
    Result<void, TextError> focus_window(std::string_view label) override;
    Result<void, TextError> close_window(std::string_view label) override;
    Result<void, TextError> destroy_window(std::string_view label) override;

    std::vector<Monitor> monitors() const override { return monitors_; }
    Result<std::optional<Monitor>, TextError> primary_monitor() const override;
    Result<std::vector<Monitor>, TextError> available_monitors() const override;
    Result<std::optional<Monitor>, TextError> current_monitor(std::string_view label) const override;
    void set_monitor_queries(MonitorQueries mode) { monitor_queries_ = mode; }

    Result<void, TextError> set_tray(TraySpec wanted) override;
    void remove_tray() override;

    void emit(std::string_view event, const serde::Json& payload) override;
    void emit_to(std::string_view label, std::string_view event, const serde::Json& payload) override;
    void announce_ready(const serde::Json& details) override;

    void post(std::function<void()> work) override;
    void exit(int code) override;
    // A clean quit, as at the end of standard input: every window is destroyed, then the loop
    // ends with 0 once the invokes asked for are answered.
    void quit() { post([this] { quit_on_end_of_input(); }); }
    int run() override;

private:
    struct PendingReply;
    struct Ledger;
    using Connection = headless::Connection;

    explicit HeadlessHost(HeadlessOptions options);
    Result<void, TextError> bind_socket(const std::filesystem::path& path);

    void run_io();
    bool watch(int fd, uint32_t events);
    void serve(std::shared_ptr<Connection> connection, uint32_t ready);
    void accept_ready();
    void stop_reading_sockets();
    void close_connection(const std::shared_ptr<Connection>& connection);
    void read_stdin(std::shared_ptr<Connection> connection);
    bool read_socket(const std::shared_ptr<Connection>& connection);
    bool feed(const std::shared_ptr<Connection>& connection, std::string_view bytes);
    void end_of_input(const std::shared_ptr<Connection>& connection);
    void release_input(Connection& connection);
    void drain_until_answered();
    void answer_unanswered();
    void wait_flushed(std::chrono::milliseconds timeout);
    void handle_line(const std::shared_ptr<Connection>& connection, std::string_view line);
    void handle_invoke(const std::shared_ptr<Connection>& connection, const serde::Json& message);
    void handle_window_action(const serde::Json& message);
    void handle_tray_action(const std::shared_ptr<Connection>& connection, const serde::Json& message);
    void handle_monitors_action(const std::shared_ptr<Connection>& connection, const serde::Json& message);
    // The monitor holding the rectangle's centre, or none.
    std::optional<Monitor> monitor_at(const Rect& outer) const;
    void handle_request(const std::shared_ptr<Connection>& connection, const serde::Json& message);
    void quit_on_end_of_input();

    void fire_window_event(const std::string& label, WindowEventKind kind);
    void notify_window(std::string_view action, const WindowState& state);
    Result<void, TextError> change_window(std::string_view label, const std::function<void(WindowState&)>& change);
    void broadcast(const std::string& line);
    void stop_input();
    void stop_io();

    HeadlessOptions options_;
    std::vector<Monitor> monitors_;
    std::atomic<MonitorQueries> monitor_queries_{MonitorQueries::Answer};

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

    // Invokes not answered yet, so that every one is answered once even when the loop ends.
    std::shared_ptr<Ledger> ledger_;

    // What the I/O thread alone touches.
    struct IoState {
        std::map<int, std::shared_ptr<Connection>> open;  // by descriptor
        bool input_stopped = false;
        bool accept_paused = false;  // out of descriptors: the listening socket rests a moment
        bool accept_logged = false;
        std::chrono::steady_clock::time_point resume_accept{};
    } io_;
    std::thread io_thread_;
    std::thread stdin_thread_;
    std::atomic<size_t> buffered_input_{0};
    std::atomic<bool> stopping_{false};
    bool input_stopped_ = false;  // guarded by loop_mutex_
    int epoll_fd_ = -1;
    int wake_fd_ = -1;        // the I/O thread's doorbell: ends it when stopping_
    int input_stop_fd_ = -1;  // stays readable once input must stop
    int listen_fd_ = -1;

    // The desktop's tray icon on the session bus, when one accepted it; its events are posted to
    // the loop. Last, so that it stops before anything its events reach goes away.
    std::unique_ptr<StatusNotifier> status_notifier_;
};

}  // namespace ondrel::platform
