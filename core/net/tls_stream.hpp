#pragma once
// A TLS client stream over a TCP connection (OpenSSL 3): TLS 1.2 at least, server name
// indication, the peer's chain verified against the trusted roots and its names against the host
// the caller meant to reach. There is no switch to accept an invalid certificate; a test passes
// its own CA file in the config instead.
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/net/net_error.hpp"
#include "core/net/tcp_stream.hpp"

namespace ondrel::net {

struct TlsConfig {
    // The host name (or IP literal) whose certificate is expected; also sent as SNI when a name.
    std::string server_name;
    // PEM file of trusted roots; empty means the system's trust store.
    std::string ca_file;
};

class TlsStream {
public:
    TlsStream();
    TlsStream(TlsStream&&) noexcept;
    TlsStream& operator=(TlsStream&&) noexcept;
    ~TlsStream();

    // Tls errors carry OpenSSL's text (with the verification failure when there was one).
    static std::expected<TlsStream, NetError> handshake(TcpStream tcp, const TlsConfig& config, Deadline deadline,
                                                        const CancelSignal* cancel = nullptr);

    // Some bytes into `buffer`; 0 when the peer closed the stream.
    std::expected<std::size_t, NetError> read_some(std::span<char> buffer, Deadline deadline,
                                                   const CancelSignal* cancel = nullptr);
    std::expected<void, NetError> write_all(std::string_view bytes, Deadline deadline,
                                            const CancelSignal* cancel = nullptr);
    // Sends close_notify without waiting for the peer's.
    void shutdown();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace ondrel::net
