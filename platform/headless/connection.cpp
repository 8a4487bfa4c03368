#include "platform/headless/connection.hpp"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <utility>

#include "core/log/log.hpp"

namespace ondrel::platform::headless {

namespace {

constexpr std::string_view kLogTarget = "ondrel_platform::headless";

// Blocking write of a whole buffer; false when the descriptor refuses (the reader went away).
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

Connection::Connection(int socket_fd, int epoll_fd, size_t output_cap)
    : socket_fd_(socket_fd), epoll_fd_(epoll_fd), in_fd_(socket_fd), out_fd_(socket_fd), output_cap_(output_cap) {}

std::shared_ptr<Connection> Connection::stdio(int in_fd, int out_fd, size_t output_cap) {
    std::shared_ptr<Connection> c(new Connection());
    c->is_stdio_ = true;
    c->in_fd_ = in_fd;
    c->out_fd_ = out_fd;
    c->output_cap_ = output_cap;
    // The writer holds the connection, so that a writer left behind on a driver that never reads
    // still writes into a live object when the driver wakes.
    c->writer_ = std::thread([self = c] { self->run_writer(); });
    return c;
}

Connection::~Connection() {
    if (!writer_.joinable()) return;
    // The last owner is either the writer itself, on its way out, or someone after it returned.
    if (writer_.get_id() == std::this_thread::get_id()) {
        writer_.detach();
    } else {
        writer_.join();
    }
}

void Connection::write_line(std::string line) {
    line += '\n';
    std::array<std::string, 1> pieces{std::move(line)};
    write_pieces(pieces);
}

void Connection::write_pieces(std::span<std::string> pieces) {
    size_t size = 0;
    for (const std::string& piece : pieces) size += piece.size();
    std::lock_guard lock(mutex_);
    if (closed_) return;
    if (out_bytes_ + size > output_cap_) {
        drop_locked("a fila de saída passou do limite: o cliente não lê o que recebe");
        return;
    }
    const bool was_empty = out_.empty();
    out_bytes_ += size;
    for (std::string& piece : pieces) {
        if (!piece.empty()) out_.push_back(std::move(piece));
    }
    if (is_stdio_) {
        changed_.notify_all();
        return;
    }
    // Write what fits now, so that a reader that keeps up gets its answer without a hop through
    // the I/O thread; the rest waits for the socket to become writable.
    if (was_empty) send_queued_locked();
    if (!closed_) update_interest_locked();
}

void Connection::send_queued_locked() {
    while (!closed_ && !out_.empty()) {
        const std::string& front = out_.front();
        ssize_t n = ::send(socket_fd_, front.data() + front_sent_, front.size() - front_sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n < 0) {
            drop_locked(nullptr);  // the peer went away: this connection ends, nothing else
            return;
        }
        front_sent_ += static_cast<size_t>(n);
        out_bytes_ -= static_cast<size_t>(n);
        if (front_sent_ == front.size()) {
            out_.pop_front();
            front_sent_ = 0;
        }
    }
}

bool Connection::flush_socket() {
    std::lock_guard lock(mutex_);
    poked_ = false;
    send_queued_locked();
    if (!closed_) update_interest_locked();
    return !closed_;
}

void Connection::stop_reading(bool input_ended) {
    std::lock_guard lock(mutex_);
    reading_ = false;
    input_ended_ = input_ended_ || input_ended;
    read_done = true;
    if (!closed_ && !is_stdio_) update_interest_locked();
}

void Connection::poke() {
    std::lock_guard lock(mutex_);
    // Only a connection whose input has ended can be waiting for its last answer to close.
    if (closed_ || is_stdio_ || !input_ended_) return;
    poked_ = true;
    update_interest_locked();
}

bool Connection::finished() {
    std::lock_guard lock(mutex_);
    if (closed_) return true;
    return input_ended_ && out_.empty() && pending.load() == 0;
}

bool Connection::flushed() {
    std::lock_guard lock(mutex_);
    return closed_ || out_bytes_ == 0;
}

int Connection::detach_socket() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    out_.clear();
    out_bytes_ = 0;
    return std::exchange(socket_fd_, -1);
}

void Connection::stop_writer(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    writer_stopping_ = true;
    changed_.notify_all();
    if (changed_.wait_for(lock, timeout, [&] { return writer_done_; })) return;
    // The driver does not read its standard output: the process is ending, leave the writer.
    closed_ = true;
    lock.unlock();
    log::warn(kLogTarget, "saída padrão não escoou a tempo; as linhas restantes ficam para trás");
}

void Connection::drop_locked(const char* why) {
    if (closed_) return;
    closed_ = true;
    out_.clear();
    out_bytes_ = 0;
    front_sent_ = 0;
    if (why != nullptr) log::warn(kLogTarget, "cliente desconectado", {{"motivo", why}});
    if (is_stdio_) {
        changed_.notify_all();
        return;
    }
    // The I/O thread sees the hang-up and closes the descriptor; closing it here could hand its
    // number to another file while the I/O thread still watches it.
    ::shutdown(socket_fd_, SHUT_RDWR);
}

void Connection::update_interest_locked() {
    if (is_stdio_ || socket_fd_ < 0) return;
    const uint32_t wanted = (reading_ ? EPOLLIN : 0u) | (!out_.empty() || poked_ ? EPOLLOUT : 0u);
    if (wanted == interest_ && !poked_) return;
    interest_ = wanted;
    epoll_event ev{};
    ev.events = wanted;
    ev.data.fd = socket_fd_;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, socket_fd_, &ev);
}

void Connection::run_writer() {
    // A driver that closes its end while a line is being written must end this connection, not
    // the process: the signal stays pending on this thread and dies with it.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closed_ || writer_stopping_ || !out_.empty(); });
        if (closed_ || out_.empty()) break;
        std::string line = std::move(out_.front());
        out_.pop_front();
        lock.unlock();
        const bool written = write_all(out_fd_, line);
        lock.lock();
        if (!written) {
            drop_locked(nullptr);
            break;
        }
        if (!closed_) out_bytes_ -= line.size();
    }
    writer_done_ = true;
    changed_.notify_all();
}

}  // namespace ondrel::platform::headless
