// Soak of the headless host over its Unix socket: 64 concurrent clients, one of which never reads
// what it is sent, share 100,000 requests; then 100,000 connections one after the other. Prints
// whether every reading client got every answer, the p50/p99/max round-trip latency, the peak
// resident memory, and the resident memory along the sequential connections (it must stay flat).
//
//   bench_host_soak [requests] [sequential connections]
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_host.hpp"

using namespace ondrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClients = 64;

size_t resident_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6));
    }
    return 0;
}

size_t peak_resident_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss);
}

int connect_to(const std::filesystem::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    return fd;
}

bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Reads up to the next line; false when the host hung up.
bool read_line(int fd, std::string& buffer, std::string& line) {
    char chunk[65536];
    for (;;) {
        if (size_t nl = buffer.find('\n'); nl != std::string::npos) {
            line.assign(buffer, 0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::string invoke(size_t id, std::string_view payload) {
    return R"({"type":"invoke","id":)" + std::to_string(id) + R"(,"command":"eco","args":{"texto":")" +
           std::string(payload) + "\"}}\n";
}

}  // namespace

int main(int argc, char** argv) {
    const size_t requests = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100'000;
    const size_t sequential = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100'000;
    char dir_pattern[] = "/tmp/ondrel-soak-XXXXXX";
    if (::mkdtemp(dir_pattern) == nullptr) return 1;
    const std::filesystem::path socket = std::filesystem::path(dir_pattern) / "h.sock";

    platform::HeadlessOptions options;
    options.use_stdio = false;
    options.socket_path = socket;
    auto host = std::move(*platform::HeadlessHost::create(std::move(options)));
    host->set_invoke_handler([](platform::Invoke& call) {
        if (call.message.command != "eco") return false;
        call.responder.resolve(call.message.args);
        return true;
    });
    std::thread loop([&] { host->run(); });

    // The client that never reads: it asks for answers of 64 KiB and lets them pile up.
    const size_t idle_requests = requests / kClients;
    const size_t reading_requests = requests - idle_requests;
    const int idle = connect_to(socket);
    std::thread idle_sender([&] {
        const std::string big(64 << 10, 'g');
        for (size_t i = 0; i < idle_requests; ++i) {
            if (!send_all(idle, invoke(i, big))) break;  // dropped by the host, as it should be
        }
    });

    const std::string payload(200, 'p');
    std::vector<std::vector<double>> latencies(kClients - 1);
    std::atomic<size_t> missing = 0;
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients - 1; ++c) {
        clients.emplace_back([&, c] {
            const int fd = connect_to(socket);
            std::string buffer, line;
            const size_t share = reading_requests / (kClients - 1);
            const size_t mine = share + (static_cast<size_t>(c) < reading_requests % (kClients - 1) ? 1 : 0);
            for (size_t i = 0; i < mine; ++i) {
                const auto sent = Clock::now();
                if (!send_all(fd, invoke(i, payload)) || !read_line(fd, buffer, line) ||
                    line.find("\"id\":" + std::to_string(i) + ",") == std::string::npos) {
                    missing += mine - i;
                    break;
                }
                latencies[static_cast<size_t>(c)].push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
            }
            ::close(fd);
        });
    }
    for (auto& t : clients) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    idle_sender.join();

    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    auto at = [&](double q) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(q * all.size()))]; };
    std::printf("%d clients (one never reading), %zu answers in %.2f s = %.0f answers/s; missing answers: %zu\n", kClients,
                all.size(), elapsed, all.size() / elapsed, missing.load());
    std::printf("round trip: p50 %.0f us, p99 %.0f us, max %.0f us; peak RSS %zu MiB\n", at(0.50), at(0.99),
                all.empty() ? 0.0 : all.back(), peak_resident_kib() >> 10);
    ::close(idle);

    // Sequential connections: open, one round trip, close. Resident memory after each tenth.
    std::string buffer, line;
    std::printf("sequential connections, RSS (KiB):");
    const size_t before = resident_kib();
    for (size_t i = 1; i <= sequential; ++i) {
        const int fd = connect_to(socket);
        buffer.clear();
        if (!send_all(fd, invoke(i, "x")) || !read_line(fd, buffer, line)) {
            std::printf("\nconnection %zu got no answer\n", i);
            return 1;
        }
        ::close(fd);
        if (i % (std::max<size_t>(sequential / 10, 1)) == 0) std::printf(" %zu", resident_kib());
    }
    std::printf("\nRSS before %zu KiB, after %zu KiB\n", before, resident_kib());

    host->exit(0);
    loop.join();
    std::filesystem::remove_all(dir_pattern);
    return missing == 0 ? 0 : 1;
}
