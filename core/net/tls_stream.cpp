#include "core/net/tls_stream.hpp"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>

#include "core/os_error.hpp"
#include "core/tasks/pools.hpp"

namespace ondrel::net {

struct TlsStream::State {
    TcpStream tcp;
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    ~State() {
        if (ssl != nullptr) SSL_free(ssl);
        if (ctx != nullptr) SSL_CTX_free(ctx);
    }
};

namespace {

// OpenSSL's queued errors as one line, oldest first; the queue is emptied.
std::string openssl_errors() {
    std::string text;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty()) text += "; ";
        text += buffer;
    }
    return text;
}

NetError tls_failure(SSL* ssl, int ssl_error, int saved_errno) {
    std::string text;
    if (ssl != nullptr) {
        const long verify = SSL_get_verify_result(ssl);
        if (verify != X509_V_OK) text = std::string("certificate verify failed: ") + X509_verify_cert_error_string(verify);
    }
    const std::string queued = openssl_errors();
    if (text.empty()) text = queued;
    if (text.empty() && ssl_error == SSL_ERROR_SYSCALL) {
        text = saved_errno != 0 ? os_error_text(saved_errno) : "conexão encerrada pelo servidor durante o TLS";
    }
    if (text.empty()) text = "erro de TLS " + std::to_string(ssl_error);
    return NetError(NetError::Kind::Tls, text);
}

// A write to a socket whose peer has gone raises SIGPIPE, which would end the process. OpenSSL
// writes with plain send(), so each call into it blocks the signal on this thread and swallows
// one that it raised, leaving the process's handlers alone.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeGuard() {
        if (!was_pending_) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec zero{0, 0};
                sigtimedwait(&pipe_, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool was_pending_ = false;
};

// Waits for what OpenSSL asked for; false with the error otherwise.
std::expected<void, NetError> wait_for(int fd, int ssl_error, Deadline deadline, const CancelSignal* cancel) {
    const short events = ssl_error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN;
    return tasks::block_in_place([&] { return wait_ready(fd, events, deadline, cancel); });
}

}  // namespace

TlsStream::TlsStream() = default;
TlsStream::TlsStream(TlsStream&&) noexcept = default;
TlsStream& TlsStream::operator=(TlsStream&&) noexcept = default;
TlsStream::~TlsStream() = default;

std::expected<TlsStream, NetError> TlsStream::handshake(TcpStream tcp, const TlsConfig& config, Deadline deadline,
                                                        const CancelSignal* cancel) {
    ERR_clear_error();
    auto state = std::make_unique<State>();
    state->tcp = std::move(tcp);
    state->ctx = SSL_CTX_new(TLS_client_method());
    if (state->ctx == nullptr) return std::unexpected(tls_failure(nullptr, 0, 0));
    SSL_CTX_set_min_proto_version(state->ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(state->ctx, SSL_VERIFY_PEER, nullptr);
    // A peer that drops the connection without close_notify reads as an ordinary end of stream;
    // the protocol above (IMAP's tagged completions) detects truncation itself.
    SSL_CTX_set_options(state->ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_mode(state->ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    const int roots = config.ca_file.empty()
                          ? SSL_CTX_set_default_verify_paths(state->ctx)
                          : SSL_CTX_load_verify_locations(state->ctx, config.ca_file.c_str(), nullptr);
    if (roots != 1) return std::unexpected(tls_failure(nullptr, 0, 0));
    state->ssl = SSL_new(state->ctx);
    if (state->ssl == nullptr || SSL_set_fd(state->ssl, state->tcp.fd()) != 1) {
        return std::unexpected(tls_failure(nullptr, 0, 0));
    }
    in6_addr ip{};
    const bool is_ip = ::inet_pton(AF_INET, config.server_name.c_str(), &ip) == 1 ||
                       ::inet_pton(AF_INET6, config.server_name.c_str(), &ip) == 1;
    X509_VERIFY_PARAM* param = SSL_get0_param(state->ssl);
    if (is_ip) {
        // No SNI for an address (RFC 6066); the certificate must name the address itself.
        if (X509_VERIFY_PARAM_set1_ip_asc(param, config.server_name.c_str()) != 1) {
            return std::unexpected(tls_failure(nullptr, 0, 0));
        }
    } else {
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set_tlsext_host_name(state->ssl, config.server_name.c_str()) != 1 ||
            SSL_set1_host(state->ssl, config.server_name.c_str()) != 1) {
            return std::unexpected(tls_failure(nullptr, 0, 0));
        }
    }
    for (;;) {
        errno = 0;
        const int rc = [&] {
            SigpipeGuard guard;
            return SSL_connect(state->ssl);
        }();
        if (rc == 1) break;
        const int saved = errno;
        const int error = SSL_get_error(state->ssl, rc);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            return std::unexpected(tls_failure(state->ssl, error, saved));
        }
        if (auto ready = wait_for(state->tcp.fd(), error, deadline, cancel); !ready) return std::unexpected(ready.error());
    }
    TlsStream stream;
    stream.state_ = std::move(state);
    return stream;
}

std::expected<std::size_t, NetError> TlsStream::read_some(std::span<char> buffer, Deadline deadline,
                                                          const CancelSignal* cancel) {
    for (;;) {
        ERR_clear_error();
        errno = 0;
        std::size_t got = 0;
        const int rc = [&] {
            SigpipeGuard guard;
            return SSL_read_ex(state_->ssl, buffer.data(), buffer.size(), &got);
        }();
        if (rc == 1) return got;
        const int saved = errno;
        const int error = SSL_get_error(state_->ssl, 0);
        if (error == SSL_ERROR_ZERO_RETURN) return 0;
        if (error == SSL_ERROR_SYSCALL && saved == 0 && ERR_peek_error() == 0) return 0;
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            if (error == SSL_ERROR_SYSCALL && saved != 0) return std::unexpected(NetError(NetError::Kind::Io, os_error_text(saved)));
            return std::unexpected(tls_failure(nullptr, error, saved));
        }
        if (auto ready = wait_for(state_->tcp.fd(), error, deadline, cancel); !ready) return std::unexpected(ready.error());
    }
}

std::expected<void, NetError> TlsStream::write_all(std::string_view bytes, Deadline deadline, const CancelSignal* cancel) {
    while (!bytes.empty()) {
        ERR_clear_error();
        errno = 0;
        std::size_t written = 0;
        const int rc = [&] {
            SigpipeGuard guard;
            return SSL_write_ex(state_->ssl, bytes.data(), bytes.size(), &written);
        }();
        if (rc == 1) {
            bytes.remove_prefix(written);
            continue;
        }
        const int saved = errno;
        const int error = SSL_get_error(state_->ssl, 0);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            if (error == SSL_ERROR_SYSCALL && saved != 0) return std::unexpected(NetError(NetError::Kind::Io, os_error_text(saved)));
            if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)) {
                return std::unexpected(NetError(NetError::Kind::Closed, "conexão encerrada pelo servidor"));
            }
            return std::unexpected(tls_failure(nullptr, error, saved));
        }
        if (auto ready = wait_for(state_->tcp.fd(), error, deadline, cancel); !ready) return std::unexpected(ready.error());
    }
    return {};
}

void TlsStream::shutdown() {
    if (state_ && state_->ssl != nullptr) {
        ERR_clear_error();
        SigpipeGuard guard;
        SSL_shutdown(state_->ssl);
        ERR_clear_error();
    }
}

}  // namespace ondrel::net
