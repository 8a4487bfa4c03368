#pragma once
// Runs the lumaro executable as a child process for end-to-end tests: standard input and output
// are pipes, the environment points the XDG folders into a temporary folder, and lines of the
// JSON protocol are read with a timeout so that a broken build fails instead of hanging.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serde/json.hpp"

namespace ondrel::app::testing {

inline std::filesystem::path lumaro_path() { return std::filesystem::path(ONDREL_BINARY_DIR) / "src" / "lumaro"; }

// A line reader over a descriptor, with a deadline.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    std::optional<std::string> next(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[4096];
            ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // The next line whose "type" is the one asked for (others are skipped), parsed.
    std::optional<serde::Json> next_of(std::string_view type) {
        while (auto line = next()) {
            auto j = serde::parse_json(*line);
            if (j && (*j)["type"].get_string() == type) return std::move(*j);
        }
        return std::nullopt;
    }

private:
    int fd_;
    std::string buffer_;
};

class AppProcess {
public:
    AppProcess(const std::filesystem::path& exe, const std::vector<std::string>& args,
               const std::vector<std::string>& env) {
        int in[2], out[2], err[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
            std::vector<std::string> all = {exe.string()};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            for (const auto& e : env) ::putenv(::strdup(e.c_str()));
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        stderr_ = err[0];
        out_reader_.emplace(stdout_);
    }
    ~AppProcess() {
        close_stdin();
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {stdout_, stderr_}) {
            if (fd >= 0) ::close(fd);
        }
    }

    pid_t pid() const { return pid_; }
    LineReader& out() { return *out_reader_; }
    bool send(const std::string& line) {
        std::string framed = line + "\n";
        return ::write(stdin_, framed.data(), framed.size()) == static_cast<ssize_t>(framed.size());
    }
    void close_stdin() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }
    // Exit status, waiting up to the timeout; -1 when it did not end, 128+N for signal N.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status_) {
            int st = 0;
            pid_t r = ::waitpid(pid_, &st, WNOHANG);
            if (r == pid_) {
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) return -1;
            ::usleep(2000);
        }
        return *status_;
    }
    void kill_hard() {
        ::kill(pid_, SIGKILL);
        wait();
    }
    std::string read_stderr() {
        std::string all;
        char chunk[4096];
        for (ssize_t n; (n = ::read(stderr_, chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<size_t>(n));
        return all;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1, stderr_ = -1;
    std::optional<LineReader> out_reader_;
    std::optional<int> status_;
};

// A temporary folder for one test, removed afterwards, with the environment that points the
// application's XDG folders and HOME into it.
struct TempXdg {
    explicit TempXdg(const std::string& tag) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("ondrel-" + tag + "-" + std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        env = {"XDG_DATA_HOME=" + (root / "data").string(), "XDG_STATE_HOME=" + (root / "state").string(),
               "HOME=" + (root / "home").string()};
    }
    ~TempXdg() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
    std::vector<std::string> env;
};

// A connected Unix socket client.
inline int connect_unix(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace ondrel::app::testing
