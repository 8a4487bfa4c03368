#include "core/net/tcp_stream.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/os_error.hpp"
#include "core/tasks/pools.hpp"

namespace ondrel::net {

namespace {

struct Resolved {
    std::vector<sockaddr_storage> addresses;
    std::vector<socklen_t> lengths;
    std::string error;  // empty on success
};

Resolved run_getaddrinfo(const std::string& host, std::uint16_t port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    Resolved out;
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        out.error = rc == EAI_SYSTEM ? os_error_text(errno) : std::string(::gai_strerror(rc));
        return out;
    }
    for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
        sockaddr_storage s{};
        std::memcpy(&s, a->ai_addr, a->ai_addrlen);
        out.addresses.push_back(s);
        out.lengths.push_back(a->ai_addrlen);
    }
    ::freeaddrinfo(list);
    return out;
}

// getaddrinfo on the blocking pool, waited for until the deadline.
std::expected<Resolved, NetError> resolve(std::string_view host, std::uint16_t port, Deadline deadline,
                                          const CancelSignal* cancel) {
    // A literal address needs no resolver.
    Resolved literal = run_getaddrinfo(std::string(host), port, AI_NUMERICHOST);
    if (literal.error.empty()) return literal;

    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Resolved> result;
    };
    auto shared = std::make_shared<Shared>();
    tasks::blocking_pool().spawn([shared, name = std::string(host), port] {
        Resolved r = run_getaddrinfo(name, port, AI_ADDRCONFIG);
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(r);
        shared->done.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    for (;;) {
        if (shared->result) return std::move(*shared->result);
        if (cancel != nullptr && cancel->cancelled()) return std::unexpected(NetError(NetError::Kind::Cancelled, "operação cancelada"));
        auto step = Clock::now() + std::chrono::milliseconds(50);
        if (deadline < step) step = deadline;
        tasks::block_in_place([&] { shared->done.wait_until(lock, step); });
        if (!shared->result && Clock::now() >= deadline) {
            return std::unexpected(NetError(NetError::Kind::Timeout, "tempo esgotado"));
        }
    }
}

}  // namespace

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

TcpStream::~TcpStream() { close(); }

void TcpStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::expected<TcpStream, NetError> TcpStream::connect(std::string_view host, std::uint16_t port, Deadline deadline,
                                                      const CancelSignal* cancel) {
    auto resolved = resolve(host, port, deadline, cancel);
    if (!resolved) return std::unexpected(resolved.error());
    if (!resolved->error.empty()) return std::unexpected(NetError(NetError::Kind::Io, resolved->error));
    if (resolved->addresses.empty()) {
        return std::unexpected(NetError(NetError::Kind::Io, "could not resolve to any address"));
    }
    std::string last_error;
    for (std::size_t i = 0; i < resolved->addresses.size(); ++i) {
        const auto* address = reinterpret_cast<const sockaddr*>(&resolved->addresses[i]);
        TcpStream stream(::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
        if (!stream.is_open()) {
            last_error = os_error_text(errno);
            continue;
        }
        if (::connect(stream.fd(), address, resolved->lengths[i]) != 0) {
            if (errno != EINPROGRESS) {
                last_error = os_error_text(errno);
                continue;
            }
            auto ready = tasks::block_in_place([&] { return wait_ready(stream.fd(), POLLOUT, deadline, cancel); });
            if (!ready) return std::unexpected(ready.error());
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(stream.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                last_error = os_error_text(error);
                continue;
            }
        }
        const int one = 1;
        ::setsockopt(stream.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return stream;
    }
    return std::unexpected(NetError(NetError::Kind::Io, last_error));
}

}  // namespace ondrel::net
