// Round trips of a trivial synchronous command: through the in-process dispatcher, and through the
// headless host's Unix socket (one client waiting for each answer, then a client keeping 64 calls
// in flight). Prints calls per second.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/headless/headless_host.hpp"
#include "src/commands/dispatcher.hpp"

using namespace ondrel;
using Clock = std::chrono::steady_clock;

namespace {

void trivial_area(app::commands::CommandSlots& slots) {
    slots.fill(app::commands::CommandArea::App, "app_info",
               [](app::commands::CommandCall&) -> app::commands::Answer { return serde::Json("Ondrel"); });
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void in_process() {
    auto host = std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    app::commands::Dispatcher dispatcher([](std::function<void()> f) { f(); }, trivial_area);
    size_t answered = 0;
    constexpr size_t kCalls = 2'000'000;
    auto start = Clock::now();
    for (size_t i = 0; i < kCalls; ++i) {
        platform::Invoke inv;
        inv.host = host.get();
        inv.message.command = "app_info";
        inv.responder = platform::Responder("app_info", [&](platform::Reply) { ++answered; });
        dispatcher.invoke_handler(inv);
    }
    double s = seconds_since(start);
    std::printf("in-process dispatcher: %zu calls in %.3f s = %.0f calls/s (%.0f ns/call)\n", answered, s,
                answered / s, s * 1e9 / answered);
}

size_t read_replies(int fd, size_t wanted, std::string& buffer) {
    size_t got = 0;
    char chunk[65536];
    while (got < wanted) {
        for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
            buffer.erase(0, nl + 1);
            if (++got == wanted) return got;
        }
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return got;
        buffer.append(chunk, static_cast<size_t>(n));
    }
    return got;
}

void over_socket() {
    const auto path = std::filesystem::temp_directory_path() / ("ondrel-bench-" + std::to_string(::getpid()) + ".sock");
    auto host = std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = path, .monitors = {}, .observer = {}}));
    app::commands::Dispatcher dispatcher([](std::function<void()> f) { f(); }, trivial_area);
    host->set_invoke_handler([&](platform::Invoke& inv) { return dispatcher.invoke_handler(inv); });
    std::thread loop([&] { host->run(); });

    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    while (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::this_thread::yield();
    const std::string line = "{\"type\":\"invoke\",\"id\":1,\"command\":\"app_info\"}\n";
    std::string buffer;

    constexpr size_t kPingPong = 50'000;
    auto start = Clock::now();
    size_t done = 0;
    for (size_t i = 0; i < kPingPong; ++i) {
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
        done += read_replies(fd, 1, buffer);
    }
    double s = seconds_since(start);
    std::printf("socket, one call at a time: %zu calls in %.3f s = %.0f round trips/s (%.1f us each)\n", done, s,
                done / s, s * 1e6 / done);

    constexpr size_t kPipelined = 400'000, kWindow = 64;
    std::string batch;
    for (size_t i = 0; i < kWindow; ++i) batch += line;
    start = Clock::now();
    done = 0;
    for (size_t sent = 0; sent < kPipelined; sent += kWindow) {
        if (::write(fd, batch.data(), batch.size()) != static_cast<ssize_t>(batch.size())) break;
        done += read_replies(fd, kWindow, buffer);
    }
    s = seconds_since(start);
    std::printf("socket, %zu calls in flight: %zu calls in %.3f s = %.0f calls/s\n", kWindow, done, s, done / s);

    ::close(fd);
    host->exit(0);
    loop.join();
}

}  // namespace

int main() {
    in_process();
    over_socket();
}
