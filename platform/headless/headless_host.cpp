#include "platform/headless/headless_host.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "core/text/quoted.hpp"
#include "platform/base64.hpp"

namespace ondrel::platform {

using serde::Json;

namespace {

constexpr std::string_view kLogTarget = "ondrel_platform::headless";
// Reading stops for this long when the process has no descriptor left for a new connection.
constexpr auto kAcceptBackoff = std::chrono::milliseconds(200);
// What is queued for the drivers when the loop ends is written within this time, or left.
constexpr auto kFlushTimeout = std::chrono::seconds(5);

std::string sys_error(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

void ring(int fd) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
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
                           {"minimized", w.minimized},
                           {"fullscreen", w.fullscreen}});
    if (w.min_inner_size) {
        j.set("min_inner_size", Json::object({{"width", w.min_inner_size->first}, {"height", w.min_inner_size->second}}));
    }
    if (w.data_dir) j.set("data_dir", w.data_dir->string());
    if (w.clipboard_read_origin) j.set("clipboard_read_origin", *w.clipboard_read_origin);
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

// Labels come from the drivers too: echoed quoted and cut.
std::string no_such_window(std::string_view label) { return "janela inexistente: " + text::quoted_excerpt(label); }

std::string error_line(std::string_view message) {
    return serde::to_json_text(Json::object({{"type", "error"}, {"message", text::bounded_message(message, 1000)}}));
}

}  // namespace

// An invoke waiting for its answer: the answer and the host's "ended unanswered" at the end of the
// loop race for it, and the first one wins.
struct HeadlessHost::PendingReply {
    std::weak_ptr<Connection> connection;
    std::string id_text;
    std::string command;
    std::atomic<bool> answered{false};
};

struct HeadlessHost::Ledger {
    std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<PendingReply>> open;
    uint64_t next = 0;

    uint64_t add(std::shared_ptr<PendingReply> pending) {
        std::lock_guard lock(mutex);
        open.emplace(next, std::move(pending));
        return next++;
    }
    void remove(uint64_t key) {
        std::lock_guard lock(mutex);
        open.erase(key);
    }
    bool empty() {
        std::lock_guard lock(mutex);
        return open.empty();
    }
    std::map<uint64_t, std::shared_ptr<PendingReply>> take() {
        std::lock_guard lock(mutex);
        return std::exchange(open, {});
    }
};

namespace {

// The reply in three pieces (frame, value, end of frame): the value, which may be tens of
// megabytes, is moved as it is, never copied into a larger string.
std::array<std::string, 3> reply_pieces(std::string_view id_text, Reply reply) {
    std::string head = "{\"type\":\"reply\",\"id\":";
    head += id_text;
    switch (reply.kind) {
        case Reply::Kind::Json: head += ",\"ok\":"; return {std::move(head), std::move(reply.json), "}\n"};
        case Reply::Kind::Bytes: head += ",\"ok_b64\":\""; return {std::move(head), base64_encode(reply.bytes), "\"}\n"};
        case Reply::Kind::Error: head += ",\"error\":"; return {std::move(head), std::move(reply.json), "}\n"};
    }
    return {};
}

std::string mib(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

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

HeadlessHost::HeadlessHost(HeadlessOptions options) : options_(std::move(options)), ledger_(std::make_shared<Ledger>()) {
    monitors_ = options_.monitors;
    if (monitors_.empty()) monitors_.push_back({"virtual-1", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1.0, true});
}

Result<std::unique_ptr<HeadlessHost>, TextError> HeadlessHost::create(HeadlessOptions options) {
    std::unique_ptr<HeadlessHost> host(new HeadlessHost(std::move(options)));
    host->epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    host->wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    host->input_stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (host->epoll_fd_ < 0 || host->wake_fd_ < 0 || host->input_stop_fd_ < 0) return fail(sys_error("headless: epoll"));
    for (int fd : {host->wake_fd_, host->input_stop_fd_}) {
        if (!host->watch(fd, EPOLLIN)) return fail(sys_error("headless: epoll"));
    }
    // Standard output is a driver from the start, so that what start-up announces reaches it.
    if (host->options_.use_stdio) {
        host->connections_.push_back(
            Connection::stdio(host->options_.input_fd, host->options_.output_fd, host->options_.output_queue_cap));
    }
    if (host->options_.socket_path) {
        auto bound = host->bind_socket(*host->options_.socket_path);
        if (!bound) return std::unexpected(bound.error());
    }
    return host;
}

HeadlessHost::~HeadlessHost() {
    stop_io();
    for (int fd : {epoll_fd_, wake_fd_, input_stop_fd_}) {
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

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return fail(sys_error("socket " + p));
    // The socket is born private: no moment exists in which another user could connect.
    mode_t old_mask = ::umask(0177);
    int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old_mask);
    if (rc != 0 || ::chmod(p.c_str(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        std::string why = sys_error("socket " + p);
        ::close(fd);
        return fail(why);
    }
    listen_fd_ = fd;
    if (!watch(fd, EPOLLIN)) return fail(sys_error("socket " + p));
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
        stdin_thread_ = std::thread([this, stdio = connections_.front()] { read_stdin(stdio); });
    }
    io_thread_ = std::thread([this] { run_io(); });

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

    stop_input();
    drain_until_answered();
    answer_unanswered();
    // Work that never ran is dropped; any invoke inside it has been answered above, or answers
    // that it ended unanswered as it goes.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(loop_mutex_);
        dropped.swap(queue_);
    }
    dropped.clear();
    broadcast(serde::to_json_text(Json::object({{"type", "exit"}, {"code", code}})));
    wait_flushed(kFlushTimeout);
    stop_io();
    return code;
}

// Invokes asked for before the end keep running, and the loop keeps serving what they post,
// until every one is answered or the time is up.
void HeadlessHost::drain_until_answered() {
    const auto deadline = std::chrono::steady_clock::now() + options_.drain_timeout;
    for (;;) {
        if (ledger_->empty()) return;
        std::function<void()> work;
        {
            std::unique_lock lock(loop_mutex_);
            const auto wake = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
            loop_wake_.wait_until(lock, wake, [&] { return !queue_.empty(); });
            if (std::chrono::steady_clock::now() >= deadline) return;
            if (queue_.empty()) continue;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

void HeadlessHost::answer_unanswered() {
    for (auto& [key, pending] : ledger_->take()) {
        if (pending->answered.exchange(true)) continue;
        auto c = pending->connection.lock();
        if (!c) continue;
        Reply reply{Reply::Kind::Error, serde::to_json_text(Json(unanswered_error(pending->command))), {}};
        auto pieces = reply_pieces(pending->id_text, std::move(reply));
        c->write_pieces(pieces);
        c->pending.fetch_sub(1);
    }
}

void HeadlessHost::wait_flushed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        bool all = true;
        {
            std::lock_guard lock(connections_mutex_);
            for (auto& c : connections_) all = all && c->flushed();
        }
        if (all || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void HeadlessHost::stop_input() {
    {
        std::lock_guard lock(loop_mutex_);
        if (input_stopped_) return;
        input_stopped_ = true;
    }
    ring(input_stop_fd_);
}

void HeadlessHost::stop_io() {
    stop_input();
    stopping_ = true;
    ring(wake_fd_);
    if (io_thread_.joinable()) io_thread_.join();
    if (stdin_thread_.joinable()) stdin_thread_.join();
    std::vector<std::shared_ptr<Connection>> connections;
    {
        std::lock_guard lock(connections_mutex_);
        connections.swap(connections_);
    }
    for (auto& c : connections) {
        if (c->is_stdio()) {
            c->stop_writer(std::chrono::seconds(1));
        } else if (int fd = c->detach_socket(); fd >= 0) {
            ::close(fd);
        }
    }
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

// The one thread that accepts, reads and writes every socket connection.
void HeadlessHost::run_io() {
    epoll_event events[64];
    while (!stopping_) {
        int timeout = -1;
        if (io_.accept_paused) {
            const auto left = io_.resume_accept - std::chrono::steady_clock::now();
            timeout = static_cast<int>(std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
        }
        const int n = ::epoll_wait(epoll_fd_, events, std::size(events), timeout);
        if (n < 0 && errno != EINTR) {
            log::error(kLogTarget, "epoll_wait falhou", {{"erro", std::strerror(errno)}});
            break;
        }
        if (io_.accept_paused && std::chrono::steady_clock::now() >= io_.resume_accept && !io_.input_stopped) {
            io_.accept_paused = false;
            watch(listen_fd_, EPOLLIN);
        }
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wake_fd_) {
                uint64_t count = 0;
                [[maybe_unused]] ssize_t r = ::read(wake_fd_, &count, sizeof count);
            } else if (fd == input_stop_fd_) {
                stop_reading_sockets();
            } else if (fd == listen_fd_) {
                if (!io_.input_stopped) accept_ready();
            } else if (auto found = io_.open.find(fd); found != io_.open.end()) {
                serve(found->second, events[i].events);
            }
        }
    }
    for (auto& [fd, c] : std::map(io_.open)) close_connection(c);
}

bool HeadlessHost::watch(int fd, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    return ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &ev) == 0;
}

// Reads and writes what one socket is ready for, and closes it once it has ended.
void HeadlessHost::serve(std::shared_ptr<Connection> c, uint32_t ready) {
    bool alive = true;
    if ((ready & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 && !c->read_done) alive = read_socket(c);
    if (alive && (ready & (EPOLLERR | EPOLLHUP)) != 0 && c->read_done) alive = false;  // nobody left to answer
    if (alive) alive = c->flush_socket();
    if (!alive || c->finished()) close_connection(c);
}

void HeadlessHost::accept_ready() {
    for (;;) {
        const int accepted = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The connection stays in the backlog; trying again at once would only spin until
                // some descriptor is freed. Logged once per shortage, not once per attempt.
                if (!io_.accept_logged) {
                    log::warn(kLogTarget, "sem descritores para novas conexões; nova tentativa em instantes",
                              {{"erro", std::strerror(errno)}});
                    io_.accept_logged = true;
                }
                io_.accept_paused = true;
                io_.resume_accept = std::chrono::steady_clock::now() + kAcceptBackoff;
                ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, listen_fd_, nullptr);
            }
            return;
        }
        io_.accept_logged = false;
        // Only the user who runs the application may drive it, whatever the file mode says.
        ucred peer{};
        socklen_t len = sizeof peer;
        if (::getsockopt(accepted, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
            log::warn(kLogTarget, "conexão recusada: outro usuário", {{"uid", static_cast<uint64_t>(peer.uid)}});
            ::close(accepted);
            continue;
        }
        if (!watch(accepted, EPOLLIN)) {
            ::close(accepted);
            continue;
        }
        auto c = std::make_shared<Connection>(accepted, epoll_fd_, options_.output_queue_cap);
        io_.open.emplace(accepted, c);
        std::lock_guard lock(connections_mutex_);
        connections_.push_back(std::move(c));
    }
}

// The host is ending: no new connection, no new input; what is owed is still written.
void HeadlessHost::stop_reading_sockets() {
    if (io_.input_stopped) return;
    io_.input_stopped = true;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, input_stop_fd_, nullptr);
    if (listen_fd_ >= 0 && !io_.accept_paused) ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, listen_fd_, nullptr);
    io_.accept_paused = false;
    for (auto& [fd, c] : io_.open) c->stop_reading(false);
}

void HeadlessHost::close_connection(const std::shared_ptr<Connection>& c) {
    const int fd = c->detach_socket();
    if (fd < 0) return;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    io_.open.erase(fd);
    release_input(*c);
    std::lock_guard lock(connections_mutex_);
    std::erase(connections_, c);
}

// Reads what one socket has now (one chunk, so that a busy client does not starve the others).
bool HeadlessHost::read_socket(const std::shared_ptr<Connection>& connection) {
    char chunk[65536];
    ssize_t n = ::read(connection->in_fd(), chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n < 0) return false;
    if (n == 0) {
        // The client may have shut only its sending side: it still gets what it asked for.
        end_of_input(connection);
        connection->stop_reading(true);
        return true;
    }
    if (!feed(connection, std::string_view(chunk, static_cast<size_t>(n)))) connection->stop_reading(true);
    return true;
}

void HeadlessHost::read_stdin(std::shared_ptr<Connection> connection) {
    char chunk[65536];
    for (;;) {
        pollfd fds[2] = {{connection->in_fd(), POLLIN, 0}, {input_stop_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) return;  // the host is ending
        ssize_t n = ::read(connection->in_fd(), chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        if (!feed(connection, std::string_view(chunk, static_cast<size_t>(n)))) break;
    }
    end_of_input(connection);
    post([this] { quit_on_end_of_input(); });
}

// Splits what arrived into lines and handles each; false when the connection must stop reading
// (its input would pass the budget of all connections together).
bool HeadlessHost::feed(const std::shared_ptr<Connection>& connection, std::string_view bytes) {
    std::string& buffer = connection->in;
    if (connection->skipping) {
        const size_t nl = bytes.find('\n');
        if (nl == std::string_view::npos) return true;  // still the tail of an oversized line
        connection->skipping = false;
        bytes.remove_prefix(nl + 1);
    }
    size_t scanned = buffer.size();
    buffer.append(bytes);
    size_t line_start = 0;
    for (size_t nl = buffer.find('\n', scanned); nl != std::string::npos; nl = buffer.find('\n', line_start)) {
        std::string_view line(buffer.data() + line_start, nl - line_start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) handle_line(connection, line);
        line_start = nl + 1;
    }
    buffer.erase(0, line_start);
    if (buffer.size() > options_.max_line_bytes) {
        connection->write_line(error_line("mensagem longa demais: limite de " + mib(options_.max_line_bytes) + " por linha"));
        buffer.clear();
        buffer.shrink_to_fit();
        connection->skipping = true;
    }
    // Charge the unfinished line to the budget shared by every connection.
    if (buffer.size() >= connection->in_counted) {
        buffered_input_ += buffer.size() - connection->in_counted;
    } else {
        buffered_input_ -= connection->in_counted - buffer.size();
    }
    connection->in_counted = buffer.size();
    if (buffered_input_.load() <= options_.input_budget) return true;
    log::warn(kLogTarget, "entrada recusada: memória de mensagens pendentes esgotada",
              {{"limite", static_cast<uint64_t>(options_.input_budget)}});
    connection->write_line(error_line("mensagem recusada: as mensagens pendentes de todas as conexões passam de " +
                                      mib(options_.input_budget) + "; conexão encerrada"));
    release_input(*connection);
    return false;
}

// End of a connection's input: a last line without a newline still counts.
void HeadlessHost::end_of_input(const std::shared_ptr<Connection>& connection) {
    if (!connection->skipping && !connection->in.empty()) {
        std::string last = std::move(connection->in);
        release_input(*connection);
        feed(connection, last + "\n");
    }
    release_input(*connection);
}

void HeadlessHost::release_input(Connection& connection) {
    buffered_input_ -= connection.in_counted;
    connection.in_counted = 0;
    connection.in.clear();
    connection.in.shrink_to_fit();
}

void HeadlessHost::quit_on_end_of_input() {
    for (const WindowState& w : windows()) {
        [[maybe_unused]] auto r = destroy_window(w.label);
    }
    // Destroyed events are queued behind this step; let them run before the loop ends.
    post([this] { exit(0); });
}

void HeadlessHost::handle_line(const std::shared_ptr<Connection>& connection, std::string_view line) {
    auto parsed = serde::parse_json(line, kInvokeArgsParsing);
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
    if (type == "monitors") return handle_monitors_action(connection, message);
    if (type == "request") return handle_request(connection, message);
    if (type == "exit") {
        const int code = static_cast<int>(int_member(message, "code").value_or(0));
        post([this, code] { exit(code); });
        return;
    }
    connection->write_line(error_line("tipo de mensagem desconhecido: " + text::quoted_excerpt(type)));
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

    auto pending = std::make_shared<PendingReply>();
    pending->connection = connection;
    pending->id_text = serde::to_json_text(*id);
    pending->command = m.command;
    const uint64_t key = ledger_->add(pending);
    connection->pending.fetch_add(1);
    // The sink holds no pointer to the host: an answer may come from a task that outlives it.
    invoke->responder = Responder(m.command, [pending, ledger = ledger_, key](Reply reply) {
        if (pending->answered.exchange(true)) return;
        ledger->remove(key);
        auto c = pending->connection.lock();
        if (!c) return;
        auto pieces = reply_pieces(pending->id_text, std::move(reply));
        c->write_pieces(pieces);
        if (c->pending.fetch_sub(1) == 1) c->poke();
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
    else if (action == "minimize" || action == "unminimize") r = set_window_minimized(label, action == "minimize");
    else if (action == "fullscreen" || action == "unfullscreen") r = set_window_fullscreen(label, action == "fullscreen");
    else if (action == "move" || action == "resize") {
        auto current = window(label);
        if (!current) {
            r = fail(no_such_window(label));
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
        r = fail("ação de janela desconhecida: " + text::quoted_excerpt(action));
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
        connection->write_line(error_line("ação de bandeja desconhecida: " + text::quoted_excerpt(action)));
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

void HeadlessHost::handle_monitors_action(const std::shared_ptr<Connection>& connection, const Json& message) {
    const std::string queries = string_member(message, "queries");
    if (queries == "answer") return set_monitor_queries(MonitorQueries::Answer);
    if (queries == "fail") return set_monitor_queries(MonitorQueries::Fail);
    if (queries == "none") return set_monitor_queries(MonitorQueries::NoPrimary);
    connection->write_line(error_line("modo de monitores desconhecido: " + text::quoted_excerpt(queries)));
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
        if (it == windows_.end()) return fail(no_such_window(label));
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
        w.restore_outer.reset();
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
        if (maximized == w.maximized) return;
        w.maximized = maximized;
        if (maximized) {
            if (!w.fullscreen) w.restore_outer = w.outer;
            w.outer = monitor_at(w.outer).value_or(monitors_.front()).work_area;
        } else if (!w.fullscreen && w.restore_outer) {
            w.outer = *std::exchange(w.restore_outer, std::nullopt);
        }
    });
}

Result<void, TextError> HeadlessHost::set_window_minimized(std::string_view label, bool minimized) {
    return change_window(label, [&](WindowState& w) {
        w.minimized = minimized;
        if (minimized) w.focused = false;
    });
}

Result<void, TextError> HeadlessHost::set_window_fullscreen(std::string_view label, bool fullscreen) {
    return change_window(label, [&](WindowState& w) {
        if (fullscreen == w.fullscreen) return;
        w.fullscreen = fullscreen;
        if (fullscreen) {
            if (!w.maximized) w.restore_outer = w.outer;
            w.outer = monitor_at(w.outer).value_or(monitors_.front()).area;
        } else if (w.maximized) {
            w.outer = monitor_at(w.outer).value_or(monitors_.front()).work_area;
        } else if (w.restore_outer) {
            w.outer = *std::exchange(w.restore_outer, std::nullopt);
        }
    });
}

Result<void, TextError> HeadlessHost::grant_clipboard_read(std::string_view label, std::string_view origin) {
    return change_window(label, [&](WindowState& w) { w.clipboard_read_origin = std::string(origin); });
}

std::optional<Monitor> HeadlessHost::monitor_at(const Rect& outer) const {
    const int64_t cx = int64_t{outer.x} + outer.width / 2;
    const int64_t cy = int64_t{outer.y} + outer.height / 2;
    for (const Monitor& m : monitors_) {
        if (cx >= m.area.x && cx < int64_t{m.area.x} + m.area.width && cy >= m.area.y &&
            cy < int64_t{m.area.y} + m.area.height) {
            return m;
        }
    }
    return std::nullopt;
}

namespace {
constexpr std::string_view kMonitorQueryFailed = "consulta de monitores falhou";
}

Result<std::optional<Monitor>, TextError> HeadlessHost::primary_monitor() const {
    switch (monitor_queries_.load()) {
        case MonitorQueries::Fail: return fail(std::string(kMonitorQueryFailed));
        case MonitorQueries::NoPrimary: return std::optional<Monitor>();
        case MonitorQueries::Answer: break;
    }
    for (const Monitor& m : monitors_) {
        if (m.primary) return std::optional<Monitor>(m);
    }
    return std::optional<Monitor>();
}

Result<std::vector<Monitor>, TextError> HeadlessHost::available_monitors() const {
    if (monitor_queries_.load() == MonitorQueries::Fail) return fail(std::string(kMonitorQueryFailed));
    return monitors_;
}

Result<std::optional<Monitor>, TextError> HeadlessHost::current_monitor(std::string_view label) const {
    if (monitor_queries_.load() == MonitorQueries::Fail) return fail(std::string(kMonitorQueryFailed));
    auto w = window(label);
    if (!w) return fail(no_such_window(label));
    return monitor_at(w->outer);
}

Result<void, TextError> HeadlessHost::focus_window(std::string_view label) {
    WindowState snapshot;
    {
        std::lock_guard lock(windows_mutex_);
        bool found = false;
        for (const WindowState& w : windows_) found = found || w.label == label;
        if (!found) return fail(no_such_window(label));
        for (WindowState& w : windows_) {
            w.focused = w.label == label;
            if (w.focused) snapshot = w;
        }
    }
    notify_window("changed", snapshot);
    fire_window_event(std::string(label), WindowEventKind::Focused);
    return {};
}

Result<void, TextError> HeadlessHost::close_window(std::string_view label) {
    if (!window(label)) return fail(no_such_window(label));
    fire_window_event(std::string(label), WindowEventKind::CloseRequested);
    return {};
}

Result<void, TextError> HeadlessHost::destroy_window(std::string_view label) {
    WindowState gone;
    {
        std::lock_guard lock(windows_mutex_);
        auto it = std::find_if(windows_.begin(), windows_.end(), [&](const WindowState& w) { return w.label == label; });
        if (it == windows_.end()) return fail(no_such_window(label));
        gone = std::move(*it);
        windows_.erase(it);
    }
    notify_window("destroyed", gone);
    fire_window_event(gone.label, WindowEventKind::Destroyed);
    return {};
}

Result<void, TextError> HeadlessHost::set_tray(TraySpec wanted) {
    if (!options_.tray_available) return fail("nenhuma área de notificação disponível");
    status_notifier_.reset();
    auto desktop = StatusNotifier::start(wanted, [this](const TrayEvent& event) {
        post([this, event] {
            if (tray_handler_) tray_handler_(event);
        });
    });
    if (desktop) {
        status_notifier_ = std::move(*desktop);
    } else {
        log::debug(kLogTarget, "ícone de bandeja do desktop indisponível — só o substituto do headless",
                   {{"error", desktop.error().message()}});
    }
    Json menu = Json::array();
    for (const TrayMenuItem& item : wanted.menu) menu.push_back(Json::object({{"id", item.id}, {"text", item.text}}));
    Json notice = Json::object({{"type", "tray"},
                                {"action", "set"},
                                {"id", wanted.id},
                                {"tooltip", wanted.tooltip},
                                {"has_icon", !wanted.icon_rgba.empty()},
                                {"status_notifier", status_notifier_ != nullptr},
                                {"menu", std::move(menu)}});
    {
        std::lock_guard lock(windows_mutex_);
        tray_ = std::move(wanted);
    }
    broadcast(serde::to_json_text(notice));
    return {};
}

void HeadlessHost::remove_tray() {
    status_notifier_.reset();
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
