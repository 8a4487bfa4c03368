#pragma once
// An IMAP peer of our own for what a real server will not do on request (a late greeting, silence,
// BYE at login, a refusal with a response code, a bad certificate): TLS (or plain) connections on
// 127.0.0.1, one after another, served on a thread by a script that reads the client's lines and
// writes replies. The moment each connection was accepted is kept, for tests of reconnection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::testing_support {

class ScriptedSession {
public:
    ScriptedSession(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}

    // One line without its CRLF; empty with ok=false when the client went quiet for 5 s or left.
    bool read_line(std::string& line) {
        for (;;) {
            const auto end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                std::lock_guard lock(mutex_);
                lines_.push_back(line);
                return true;
            }
            if (!fill()) return false;
        }
    }
    // Exactly n raw bytes (a literal's content).
    bool read_bytes(std::size_t n, std::string& out) {
        while (buffer_.size() < n) {
            if (!fill()) return false;
        }
        out = buffer_.substr(0, n);
        buffer_.erase(0, n);
        return true;
    }
    void send(std::string_view text) {
        if (ssl_ != nullptr) {
            SSL_write(ssl_, text.data(), static_cast<int>(text.size()));
        } else {
            [[maybe_unused]] auto n = ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
        }
    }
    // The tag of a command line ("A0001 LOGIN ..." gives "A0001").
    static std::string tag_of(const std::string& line) { return line.substr(0, line.find(' ')); }

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    bool fill() {
        pollfd p{fd_, POLLIN, 0};
        if (ssl_ == nullptr || SSL_pending(ssl_) == 0) {
            if (::poll(&p, 1, 5000) != 1) return false;
        }
        char chunk[4096];
        const int n = ssl_ != nullptr ? SSL_read(ssl_, chunk, sizeof chunk)
                                      : static_cast<int>(::recv(fd_, chunk, sizeof chunk, 0));
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_;
    SSL* ssl_;
    std::string buffer_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class ScriptedServer {
public:
    using Script = std::function<void(ScriptedSession&)>;
    // The script of the connection with this index (0 for the first accepted).
    using ScriptOfConnection = std::function<void(ScriptedSession&, std::size_t)>;
    enum class Mode { Tls, Plain, SilentTcp };

    // `cert`/`key` are PEM files (Tls mode only). One connection.
    ScriptedServer(Mode mode, std::string cert, std::string key, Script script)
        : ScriptedServer(mode, std::move(cert), std::move(key),
                         [script = std::move(script)](ScriptedSession& s, std::size_t) { script(s); }, 1) {}
    // `connections` connections, served one after another.
    ScriptedServer(Mode mode, std::string cert, std::string key, ScriptOfConnection script, std::size_t connections)
        : mode_(mode), cert_(std::move(cert)), key_(std::move(key)), script_(std::move(script)),
          connections_(connections) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listen_fd_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listen_fd_);
    }

    std::uint16_t port() const { return port_; }
    // The lines the client sent on the last connection, once every script has ended.
    std::vector<std::string> received() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }
    // When each connection so far was accepted.
    std::vector<std::chrono::steady_clock::time_point> accepted_at() const {
        std::lock_guard lock(accepted_mutex_);
        return accepted_at_;
    }

private:
    void serve() {
        // The client may leave while we write: that must end this thread's script, not the test.
        sigset_t pipe_signal;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
        for (std::size_t index = 0; index < connections_ && !stop_; ++index) {
            pollfd p{listen_fd_, POLLIN, 0};
            while (!stop_ && ::poll(&p, 1, 100) == 0) {
            }
            if (stop_) return;
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            {
                std::lock_guard lock(accepted_mutex_);
                accepted_at_.push_back(std::chrono::steady_clock::now());
            }
            serve_connection(fd, index);
        }
    }

    void serve_connection(int fd, std::size_t index) {
        if (mode_ == Mode::SilentTcp) {
            // Accepts and says nothing until the client gives up.
            pollfd c{fd, POLLIN, 0};
            while (!stop_) {
                if (::poll(&c, 1, 100) == 1) {
                    char b[512];
                    if (::recv(fd, b, sizeof b, 0) <= 0) break;
                }
            }
            ::close(fd);
            return;
        }
        SSL_CTX* ctx = nullptr;
        SSL* ssl = nullptr;
        if (mode_ == Mode::Tls) {
            ctx = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_chain_file(ctx, cert_.c_str());
            SSL_CTX_use_PrivateKey_file(ctx, key_.c_str(), SSL_FILETYPE_PEM);
            ssl = SSL_new(ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) != 1) {
                ERR_clear_error();
                SSL_free(ssl);
                SSL_CTX_free(ctx);
                ::close(fd);
                return;
            }
        }
        ScriptedSession session(fd, ssl);
        script_(session, index);
        received_ = session.lines();
        if (ssl != nullptr) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
            SSL_CTX_free(ctx);
        }
        ::close(fd);
    }

    Mode mode_;
    std::string cert_, key_;
    ScriptOfConnection script_;
    std::size_t connections_ = 1;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<std::string> received_;
    mutable std::mutex accepted_mutex_;
    std::vector<std::chrono::steady_clock::time_point> accepted_at_;
};

}  // namespace ondrel::testing_support
