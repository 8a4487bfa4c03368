#pragma once
// Peer processes of the tests (a D-Bus daemon, a keyring, an IMAP server): started with a fixed
// argument list and environment, stopped by their own process id with a bounded wait.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ondrel::testing_support {

class PeerProcess {
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    PeerProcess(PeerProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    PeerProcess& operator=(PeerProcess&& other) noexcept {
        if (this != &other) {
            stop();
            pid_ = other.pid_;
            other.pid_ = -1;
        }
        return *this;
    }
    ~PeerProcess() { stop(); }

    // Starts `argv` with this process's environment plus `extra_env` ("NAME=value"); `input`, when
    // given, is written to its standard input, which is then closed. Output goes to `log_file`.
    static PeerProcess start(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
                             const std::filesystem::path& log_file, const std::string* input = nullptr) {
        std::vector<std::string> env_text;
        for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
        for (const auto& extra : extra_env) {
            const auto name = extra.substr(0, extra.find('=') + 1);
            std::erase_if(env_text, [&](const std::string& s) { return s.starts_with(name); });
            env_text.push_back(extra);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);

        int pipe_fds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (input != nullptr && ::pipe2(pipe_fds, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 1, log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        PeerProcess process;
        pid_t pid = -1;
        if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0) process.pid_ = pid;
        posix_spawn_file_actions_destroy(&actions);
        if (pipe_fds[0] >= 0) {
            ::close(pipe_fds[0]);
            if (process.pid_ > 0) {
                [[maybe_unused]] auto n = ::write(pipe_fds[1], input->data(), input->size());
            }
            ::close(pipe_fds[1]);
        }
        return process;
    }

    bool running() const { return pid_ > 0; }
    // The caller reaped the process itself.
    void forget() { pid_ = -1; }
    pid_t pid() const { return pid_; }

    // SIGTERM, then SIGKILL after `grace`; always reaped.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000)) {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + grace;
        while (std::chrono::steady_clock::now() < until) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Polls `ready` every 20 ms until it holds or `limit` passes.
template <class F>
bool wait_until(F ready, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ready();
}

// A TCP port of 127.0.0.1 that was free a moment ago (0 when none was found), for a peer started next.
inline std::uint16_t free_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

// Whether something listens on that port of 127.0.0.1.
inline bool loopback_port_accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

inline std::filesystem::path make_temp_dir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace ondrel::testing_support
