#include "platform/headless/headless_host.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "platform/base64.hpp"

namespace ondrel::platform {

using serde::Json;

namespace {

constexpr std::string_view kLogTarget = "ondrel_platform::headless";
// A line is one message; raw bodies (an autosaved document) make some large, but not unbounded.
constexpr size_t kMaxLineBytes = size_t{512} << 20;

std::string sys_error(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

Json rect_json(const Rect& r) {
    return Json::object({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
}

Json window_json(const WindowState& w) {
    Json j = Json::object({{"label", w.label},
                           {"url", w.url},
                           {"title", w.title},
                           {"outer", rect_json(w.outer)},
                           {"scale", w.scale},
                           {"visible", w.visible},
                           {"focused", w.focused},
                           {"maximized", w.maximized},
                           {"minimized", w.minimized}});
    if (w.min_inner_size) {
        j.set("min_inner_size", Json::object({{"width", w.min_inner_size->first}, {"height", w.min_inner_size->second}}));
    }
    if (w.data_dir) j.set("data_dir", w.data_dir->string());
    return j;
}

std::optional<int64_t> int_member(const Json& message, std::string_view key) {
    const Json* v = message.find(key);
    return v ? v->get_i64() : std::nullopt;
}

std::string string_member(const Json& message, std::string_view key, std::string_view fallback = {}) {
    const Json* v = message.find(key);
    auto s = v ? v->get_string() : std::nullopt;
    return std::string(s.value_or(fallback));
}

std::vector<std::pair<std::string, std::string>> headers_member(const Json& message) {
    std::vector<std::pair<std::string, std::string>> headers;
    const Json* h = message.find("headers");
    if (h == nullptr || !h->is_object()) return headers;
    for (const auto& member : h->members()) {
        std::string name = text::ascii_lower(member.key());
        auto value = member.value.get_string();
        if (value) headers.emplace_back(std::move(name), std::string(*value));
    }
    return headers;
}

std::string error_line(std::string_view message) {
    return serde::to_json_text(Json::object({{"type", "error"}, {"message", message}}));
}

}  // namespace

// One peer of the protocol: standard input and output, or one accepted socket connection.
struct HeadlessHost::Connection {
    int in_fd = -1;
    int out_fd = -1;
    bool is_stdio = false;
    std::mutex write_mutex;
    bool closed = false;

    void write_line(const std::string& line) {
        std::lock_guard lock(write_mutex);
        if (closed) return;
        std::string framed = line;
        framed += '\n';
        if (!write_all(out_fd, framed)) closed = true;  // the peer went away: drop what follows
    }

    void close() {
        std::lock_guard lock(write_mutex);
        if (closed && in_fd < 0) return;
        closed = true;
        if (!is_stdio && in_fd >= 0) ::close(in_fd);
        in_fd = -1;
    }
};

Result<std::vector<Monitor>, TextError> parse_monitors(std::string_view wanted) {
    std::vector<Monitor> monitors;
    size_t start = 0;
    while (start <= wanted.size()) {
        size_t comma = wanted.find(',', start);
        std::string_view item = wanted.substr(start, comma == std::string_view::npos ? wanted.npos : comma - start);
        auto bad = [&] { return fail("monitor inválido \"" + std::string(item) + "\": esperado LARGURAxALTURA[+X+Y][@ESCALA]"); };
        Monitor m;
        const char* p = item.data();
        const char* end = item.data() + item.size();
        auto number = [&](auto& out) {
            auto [next, ec] = std::from_chars(p, end, out);
            if (ec != std::errc()) return false;
            p = next;
            return true;
        };
        uint32_t w = 0, h = 0;
        if (!number(w) || p == end || *p++ != 'x' || !number(h) || w == 0 || h == 0) return bad();
        int32_t x = 0, y = 0;
        if (p != end && *p == '+') {
            ++p;
            if (!number(x) || p == end || *p++ != '+' || !number(y)) return bad();
        }
        double scale = 1.0;
        if (p != end && *p == '@') {
            ++p;
            if (!number(scale) || !(scale > 0 && scale <= 8)) return bad();
        }
        if (p != end) return bad();
        m.name = "virtual-" + std::to_string(monitors.size() + 1);
        m.area = m.work_area = {x, y, w, h};
        m.scale = scale;
        m.primary = monitors.empty();
        monitors.push_back(std::move(m));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return monitors;
}

HeadlessHost::HeadlessHost(HeadlessOptions options) : options_(std::move(options)) {
    monitors_ = options_.monitors;
    if (monitors_.empty()) monitors_.push_back({"virtual-1", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1.0, true});
}

Result<std::unique_ptr<HeadlessHost>, TextError> HeadlessHost::create(HeadlessOptions options) {
    std::unique_ptr<HeadlessHost> host(new HeadlessHost(std::move(options)));
    if (::pipe2(host->wake_pipe_, O_CLOEXEC) != 0) return fail(sys_error("headless: pipe"));
    // Standard output is a driver from the start, so that what start-up announces reaches it.
    if (host->options_.use_stdio) {
        auto stdio = std::make_shared<Connection>();
        stdio->in_fd = STDIN_FILENO;
        stdio->out_fd = STDOUT_FILENO;
        stdio->is_stdio = true;
        host->connections_.push_back(std::move(stdio));
    }
    if (host->options_.socket_path) {
        auto bound = host->bind_socket(*host->options_.socket_path);
        if (!bound) return std::unexpected(bound.error());
    }
    return host;
}

HeadlessHost::~HeadlessHost() {
    stop_io();
    for (int fd : wake_pipe_) {
        if (fd >= 0) ::close(fd);
    }
}

Result<void, TextError> HeadlessHost::bind_socket(const std::filesystem::path& path) {
    const std::string p = path.string();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (p.empty() || p.size() >= sizeof addr.sun_path) return fail("caminho de socket inválido: " + p);
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);

    // A leftover socket of a dead process is replaced; a live one, or any other kind of file, is
    // left alone.
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return fail("o caminho do socket já existe e não é um socket: " + p);
        int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool live = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) ::close(probe);
        if (live) return fail("outro processo já atende no socket " + p);
        ::unlink(p.c_str());
    }

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(sys_error("socket " + p));
    // The socket is born private: no moment exists in which another user could connect.
    mode_t old_mask = ::umask(0177);
    int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old_mask);
    if (rc != 0 || ::chmod(p.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        std::string why = sys_error("socket " + p);
        ::close(fd);
        return fail(why);
    }
    listen_fd_ = fd;
    return {};
}

void HeadlessHost::register_uri_scheme(std::string scheme, SchemeHandler handler) {
    schemes_.insert_or_assign(std::move(scheme), std::move(handler));
}

// ---------------------------------------------------------------------------------------------
// The event loop

void HeadlessHost::post(std::function<void()> work) {
    {
        std::lock_guard lock(loop_mutex_);
        queue_.push_back(std::move(work));
    }
    loop_wake_.notify_one();
}

void HeadlessHost::exit(int code) {
    {
        std::lock_guard lock(loop_mutex_);
        if (!exit_code_) exit_code_ = code;
    }
    loop_wake_.notify_one();
}

int HeadlessHost::run() {
    if (options_.use_stdio) {
        std::lock_guard lock(connections_mutex_);
        std::shared_ptr<Connection> stdio = connections_.front();
        readers_.emplace_back([this, stdio] { read_connection(stdio); });
    }
    if (listen_fd_ >= 0) {
        std::lock_guard lock(connections_mutex_);
        readers_.emplace_back([this] { accept_connections(); });
    }

    int code = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(loop_mutex_);
            loop_wake_.wait(lock, [&] { return exit_code_ || !queue_.empty(); });
            if (exit_code_) {
                code = *exit_code_;
                break;
            }
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }

    // Work that never ran is dropped; any invoke inside it answers that it ended unanswered.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(loop_mutex_);
        dropped.swap(queue_);
    }
    dropped.clear();
    broadcast(serde::to_json_text(Json::object({{"type", "exit"}, {"code", code}})));
    stop_io();
    return code;
}

void HeadlessHost::stop_io() {
    if (wake_pipe_[1] >= 0) {
        const char byte = 'x';
        [[maybe_unused]] ssize_t n = ::write(wake_pipe_[1], &byte, 1);
    }
    std::vector<std::thread> readers;
    {
        std::lock_guard lock(connections_mutex_);
        readers.swap(readers_);
    }
    for (auto& t : readers) {
        if (t.joinable()) t.join();
    }
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard lock(connections_mutex_);
        connections.swap(connections_);
        // Readers started by the acceptor while it was ending.
        readers.swap(readers_);
    }
    for (auto& t : readers) {
        if (t.joinable()) t.join();
    }
    for (auto& c : connections) c->close();
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        listen_fd_ = -1;
        if (options_.socket_path) ::unlink(options_.socket_path->c_str());
    }
}

void HeadlessHost::broadcast(const std::string& line) {
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard lock(connections_mutex_);
        connections = connections_;
    }
    for (auto& c : connections) c->write_line(line);
    if (options_.observer) options_.observer(line);
}

// ---------------------------------------------------------------------------------------------
// Reading the drivers

void HeadlessHost::accept_connections() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Only the user who runs the application may drive it, whatever the file mode says.
        ucred peer{};
        socklen_t len = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
            log::warn(kLogTarget, "conexão recusada: outro usuário", {{"uid", static_cast<uint64_t>(peer.uid)}});
            ::close(fd);
            continue;
        }
        auto connection = std::make_shared<Connection>();
        connection->in_fd = connection->out_fd = fd;
        std::lock_guard lock(connections_mutex_);
        connections_.push_back(connection);
        readers_.emplace_back([this, connection] { read_connection(connection); });
    }
}

void HeadlessHost::read_connection(std::shared_ptr<Connection> connection) {
    std::string buffer;
    char chunk[65536];
    bool too_long = false;
    for (;;) {
        pollfd fds[2] = {{connection->in_fd, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) return;  // the host is ending
        ssize_t n = ::read(connection->in_fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        size_t scanned = buffer.size();
        buffer.append(chunk, static_cast<size_t>(n));
        size_t line_start = 0;
        for (size_t nl = buffer.find('\n', scanned); nl != std::string::npos; nl = buffer.find('\n', line_start)) {
            if (too_long) {
                too_long = false;  // the rest of an oversized line
            } else {
                std::string_view line(buffer.data() + line_start, nl - line_start);
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                if (!line.empty()) handle_line(connection, line);
            }
            line_start = nl + 1;
        }
        buffer.erase(0, line_start);
        if (buffer.size() > kMaxLineBytes) {
            connection->write_line(error_line("mensagem longa demais: limite de 512 MiB por linha"));
            buffer.clear();
            too_long = true;
        }
    }
    if (connection->is_stdio) {
        post([this] { quit_on_end_of_input(); });
        return;
    }
    connection->close();
    std::lock_guard lock(connections_mutex_);
    std::erase(connections_, connection);
}

void HeadlessHost::quit_on_end_of_input() {
    for (const WindowState& w : windows()) {
        [[maybe_unused]] auto r = destroy_window(w.label);
    }
    // Destroyed events are queued behind this step; let them run before the loop ends.
    post([this] { exit(0); });
}

void HeadlessHost::handle_line(const std::shared_ptr<Connection>& connection, std::string_view line) {
    auto parsed = serde::parse_json(line);
    if (!parsed || !parsed->is_object()) {
        connection->write_line(error_line(parsed ? "mensagem inválida: esperado um objeto JSON"
                                                 : "mensagem inválida: " + parsed.error().message()));
        return;
    }
    const Json& message = *parsed;
    const std::string type = string_member(message, "type");
    if (type == "invoke") return handle_invoke(connection, message);
    if (type == "window") {
        post([this, message] { handle_window_action(message); });
        return;
    }
    if (type == "tray") return handle_tray_action(connection, message);
    if (type == "request") return handle_request(connection, message);
    if (type == "exit") {
        const int code = static_cast<int>(int_member(message, "code").value_or(0));
        post([this, code] { exit(code); });
        return;
    }
    connection->write_line(error_line("tipo de mensagem desconhecido: " + type));
}

void HeadlessHost::handle_invoke(const std::shared_ptr<Connection>& connection, const Json& message) {
    const Json* id = message.find("id");
    const Json* command = message.find("command");
    if (id == nullptr || command == nullptr || !command->is_string()) {
        connection->write_line(error_line("invoke inválido: \"id\" e \"command\" são obrigatórios"));
        return;
    }
    auto invoke = std::make_shared<Invoke>();
    invoke->host = this;
    InvokeMessage& m = invoke->message;
    m.command = std::string(command->as_string());
    m.window_label = string_member(message, "window", "main");
    m.headers = headers_member(message);
    if (const Json* body = message.find("body_b64")) {
        auto bytes = body->is_string() ? base64_decode(body->as_string()) : std::nullopt;
        if (!bytes) {
            connection->write_line(error_line("invoke inválido: \"body_b64\" não é base64"));
            return;
        }
        m.raw_body = std::move(*bytes);
    } else if (const Json* args = message.find("args"); args != nullptr && !args->is_null()) {
        m.args = *args;
    }

    const std::string id_text = serde::to_json_text(*id);
    std::weak_ptr<Connection> weak = connection;
    invoke->responder = Responder(m.command, [weak, id_text](Reply reply) {
        auto c = weak.lock();
        if (!c) return;
        std::string line = "{\"type\":\"reply\",\"id\":" + id_text;
        switch (reply.kind) {
            case Reply::Kind::Json: line += ",\"ok\":" + reply.json; break;
            case Reply::Kind::Bytes: line += ",\"ok_b64\":\"" + base64_encode(reply.bytes) + "\""; break;
            case Reply::Kind::Error: line += ",\"error\":" + reply.json; break;
        }
        line += '}';
        c->write_line(line);
    });
    post([this, invoke] {
        Invoke& call = *invoke;
        if (invoke_handler_ && invoke_handler_(call)) return;
        call.responder.reject(command_not_found_error(call.message.command));
    });
}

void HeadlessHost::handle_window_action(const Json& message) {
    const std::string label = string_member(message, "label", "main");
    const std::string action = string_member(message, "action");
    Result<void, TextError> r;
    if (action == "close") r = close_window(label);
    else if (action == "destroy") r = destroy_window(label);
    else if (action == "focus") r = focus_window(label);
    else if (action == "show" || action == "hide") r = set_window_visible(label, action == "show");
    else if (action == "maximize" || action == "unmaximize") r = set_window_maximized(label, action == "maximize");
    else if (action == "move" || action == "resize") {
        auto current = window(label);
        if (!current) {
            r = fail("janela inexistente: " + label);
        } else {
            Rect outer = current->outer;
            if (action == "move") {
                outer.x = static_cast<int32_t>(int_member(message, "x").value_or(outer.x));
                outer.y = static_cast<int32_t>(int_member(message, "y").value_or(outer.y));
            } else {
                outer.width = static_cast<uint32_t>(std::max<int64_t>(1, int_member(message, "width").value_or(outer.width)));
                outer.height = static_cast<uint32_t>(std::max<int64_t>(1, int_member(message, "height").value_or(outer.height)));
            }
            r = set_window_outer(label, outer);
        }
    } else {
        r = fail("ação de janela desconhecida: " + action);
    }
    if (!r) broadcast(error_line(r.error().message()));
}

void HeadlessHost::handle_tray_action(const std::shared_ptr<Connection>& connection, const Json& message) {
    const std::string action = string_member(message, "action");
    TrayEvent event;
    if (action == "click") event.kind = TrayEvent::Kind::Click;
    else if (action == "double_click") event.kind = TrayEvent::Kind::DoubleClick;
    else if (action == "menu") {
        event.kind = TrayEvent::Kind::MenuItem;
        event.item_id = string_member(message, "id");
    } else {
        connection->write_line(error_line("ação de bandeja desconhecida: " + action));
        return;
    }
    post([this, connection, event] {
        {
            std::lock_guard lock(windows_mutex_);
            if (!tray_) {
                connection->write_line(error_line("nenhum ícone de bandeja"));
                return;
            }
        }
        if (tray_handler_) tray_handler_(event);
    });
}

void HeadlessHost::handle_request(const std::shared_ptr<Connection>& connection, const Json& message) {
    const Json* id = message.find("id");
    SchemeRequest request;
    request.url = string_member(message, "url");
    request.method = string_member(message, "method", "GET");
    request.headers = headers_member(message);
    if (const Json* body = message.find("body_b64")) {
        auto bytes = body->is_string() ? base64_decode(body->as_string()) : std::nullopt;
        if (bytes) request.body = std::move(*bytes);
    }
    const size_t scheme_end = request.url.find("://");
    const std::string scheme = scheme_end == std::string::npos ? "" : request.url.substr(0, scheme_end);
    if (scheme_end != std::string::npos) {
        size_t path_at = request.url.find('/', scheme_end + 3);
        request.path = path_at == std::string::npos ? "/" : request.url.substr(path_at);
        if (size_t cut = request.path.find_first_of("?#"); cut != std::string::npos) request.path.resize(cut);
    }
    const Json id_value = id ? *id : Json();
    std::weak_ptr<Connection> weak = connection;
    SchemeResponder respond = [weak, id_value](SchemeResponse response) {
        auto c = weak.lock();
        if (!c) return;
        Json headers = Json::object();
        for (const auto& [name, value] : response.headers) headers.set(name, value);
        c->write_line(serde::to_json_text(Json::object({{"type", "response"},
                                                        {"id", id_value},
                                                        {"status", response.status},
                                                        {"headers", std::move(headers)},
                                                        {"body_b64", base64_encode(response.body)}})));
    };
    post([this, scheme, request = std::move(request), respond = std::move(respond)]() mutable {
        auto handler = schemes_.find(scheme);
        if (handler == schemes_.end()) {
            respond(SchemeResponse{404, {{"Content-Type", "text/plain; charset=utf-8"}}, {}});
            return;
        }
        handler->second(std::move(request), std::move(respond));
    });
}

// ---------------------------------------------------------------------------------------------
// Windows and tray

void HeadlessHost::notify_window(std::string_view action, const WindowState& state) {
    broadcast(serde::to_json_text(Json::object({{"type", "window"}, {"action", action}, {"window", window_json(state)}})));
}

void HeadlessHost::fire_window_event(const std::string& label, WindowEventKind kind) {
    post([this, label, kind] {
        if (kind == WindowEventKind::CloseRequested) {
            WindowEvent event(label, kind);
            if (window_handler_) window_handler_(event);
            if (!event.close_prevented()) [[maybe_unused]] auto r = destroy_window(label);
            return;
        }
        WindowEvent event(label, kind);
        if (window_handler_) window_handler_(event);
    });
}

Result<void, TextError> HeadlessHost::create_window(const WindowSpec& wanted) {
    const Monitor& primary = monitors_.front();
    WindowState w;
    w.label = wanted.label;
    w.url = wanted.url;
    w.title = wanted.title;
    w.scale = primary.scale;
    w.outer.width = static_cast<uint32_t>(wanted.inner_width * primary.scale);
    w.outer.height = static_cast<uint32_t>(wanted.inner_height * primary.scale);
    w.outer.x = primary.work_area.x + (static_cast<int32_t>(primary.work_area.width) - static_cast<int32_t>(w.outer.width)) / 2;
    w.outer.y = primary.work_area.y + (static_cast<int32_t>(primary.work_area.height) - static_cast<int32_t>(w.outer.height)) / 2;
    w.min_inner_size = wanted.min_inner_size;
    w.visible = wanted.visible;
    w.data_dir = wanted.data_dir;
    {
        std::lock_guard lock(windows_mutex_);
        for (const WindowState& other : windows_) {
            if (other.label == wanted.label) return fail("já existe uma janela com o rótulo " + wanted.label);
        }
        if (w.visible) {
            for (WindowState& other : windows_) other.focused = false;
            w.focused = true;
        }
        windows_.push_back(w);
    }
    notify_window("created", w);
    return {};
}

std::vector<WindowState> HeadlessHost::windows() const {
    std::lock_guard lock(windows_mutex_);
    return windows_;
}

std::optional<WindowState> HeadlessHost::window(std::string_view label) const {
    std::lock_guard lock(windows_mutex_);
    for (const WindowState& w : windows_) {
        if (w.label == label) return w;
    }
    return std::nullopt;
}

Result<void, TextError> HeadlessHost::change_window(std::string_view label,
                                                    const std::function<void(WindowState&)>& change) {
    WindowState snapshot;
    {
        std::lock_guard lock(windows_mutex_);
        auto it = std::find_if(windows_.begin(), windows_.end(), [&](const WindowState& w) { return w.label == label; });
        if (it == windows_.end()) return fail("janela inexistente: " + std::string(label));
        change(*it);
        snapshot = *it;
    }
    notify_window("changed", snapshot);
    return {};
}

Result<void, TextError> HeadlessHost::set_window_title(std::string_view label, std::string_view title) {
    return change_window(label, [&](WindowState& w) { w.title = std::string(title); });
}

Result<void, TextError> HeadlessHost::set_window_outer(std::string_view label, Rect outer) {
    auto r = change_window(label, [&](WindowState& w) {
        w.outer = outer;
        w.maximized = false;
    });
    if (r) {
        fire_window_event(std::string(label), WindowEventKind::Moved);
        fire_window_event(std::string(label), WindowEventKind::Resized);
    }
    return r;
}

Result<void, TextError> HeadlessHost::set_window_visible(std::string_view label, bool visible) {
    return change_window(label, [&](WindowState& w) {
        w.visible = visible;
        if (!visible) w.focused = false;
    });
}

Result<void, TextError> HeadlessHost::set_window_maximized(std::string_view label, bool maximized) {
    return change_window(label, [&](WindowState& w) {
        w.maximized = maximized;
        if (maximized) w.outer = monitors_.front().work_area;
    });
}

Result<void, TextError> HeadlessHost::focus_window(std::string_view label) {
    {
        std::lock_guard lock(windows_mutex_);
        bool found = false;
        for (WindowState& w : windows_) {
            w.focused = w.label == label;
            if (w.focused) {
                w.visible = true;
                w.minimized = false;
                found = true;
            }
        }
        if (!found) return fail("janela inexistente: " + std::string(label));
    }
    fire_window_event(std::string(label), WindowEventKind::Focused);
    return {};
}

Result<void, TextError> HeadlessHost::close_window(std::string_view label) {
    if (!window(label)) return fail("janela inexistente: " + std::string(label));
    fire_window_event(std::string(label), WindowEventKind::CloseRequested);
    return {};
}

Result<void, TextError> HeadlessHost::destroy_window(std::string_view label) {
    WindowState gone;
    {
        std::lock_guard lock(windows_mutex_);
        auto it = std::find_if(windows_.begin(), windows_.end(), [&](const WindowState& w) { return w.label == label; });
        if (it == windows_.end()) return fail("janela inexistente: " + std::string(label));
        gone = std::move(*it);
        windows_.erase(it);
    }
    notify_window("destroyed", gone);
    fire_window_event(gone.label, WindowEventKind::Destroyed);
    return {};
}

Result<void, TextError> HeadlessHost::set_tray(TraySpec wanted) {
    Json menu = Json::array();
    for (const TrayMenuItem& item : wanted.menu) menu.push_back(Json::object({{"id", item.id}, {"text", item.text}}));
    Json notice = Json::object({{"type", "tray"},
                                {"action", "set"},
                                {"id", wanted.id},
                                {"tooltip", wanted.tooltip},
                                {"has_icon", !wanted.icon_rgba.empty()},
                                {"menu", std::move(menu)}});
    {
        std::lock_guard lock(windows_mutex_);
        tray_ = std::move(wanted);
    }
    broadcast(serde::to_json_text(notice));
    return {};
}

void HeadlessHost::remove_tray() {
    {
        std::lock_guard lock(windows_mutex_);
        if (!tray_) return;
        tray_.reset();
    }
    broadcast(serde::to_json_text(Json::object({{"type", "tray"}, {"action", "removed"}})));
}

// ---------------------------------------------------------------------------------------------
// Events

void HeadlessHost::emit(std::string_view event, const Json& payload) {
    broadcast(serde::to_json_text(Json::object({{"type", "event"}, {"event", event}, {"payload", payload}})));
}

void HeadlessHost::emit_to(std::string_view label, std::string_view event, const Json& payload) {
    broadcast(serde::to_json_text(
        Json::object({{"type", "event"}, {"event", event}, {"payload", payload}, {"target", label}})));
}

void HeadlessHost::announce_ready(const Json& details) {
    Json line = details.is_object() ? details : Json::object();
    line.set("type", "ready");
    broadcast(serde::to_json_text(line));
}

}  // namespace ondrel::platform
