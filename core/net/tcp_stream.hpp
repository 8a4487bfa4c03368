#pragma once
// A TCP connection to a named host. Resolution runs on the blocking pool (getaddrinfo cannot be
// interrupted; a late answer is dropped), then the resolved addresses are tried in the order the
// resolver gives them until one accepts; the deadline covers resolution and every attempt.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "core/net/net_error.hpp"

namespace ondrel::net {

class TcpStream {
public:
    TcpStream() = default;
    explicit TcpStream(int fd) : fd_(fd) {}
    TcpStream(TcpStream&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TcpStream& operator=(TcpStream&& other) noexcept;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;
    ~TcpStream();

    // Io errors carry the system's text of the last failed attempt; a name without any address
    // gives "could not resolve to any address".
    static std::expected<TcpStream, NetError> connect(std::string_view host, std::uint16_t port, Deadline deadline,
                                                      const CancelSignal* cancel = nullptr);

    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    void close();

private:
    int fd_ = -1;
};

}  // namespace ondrel::net
