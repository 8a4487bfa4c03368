// Logging pipeline figures: the cost of an event the filter drops, and how many lines per second
// reach the daily file when eight threads log at full speed with the default filter.
//
//   bench_log_pipeline [lines per thread]
#include "core/log/init.hpp"
#include "core/log/log.hpp"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace log = ondrel::log;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU time of the calling thread per call, so that other load on the machine does not count.
template <class F>
double nanoseconds_per_call(std::uint64_t calls, F&& call) {
    const double start = thread_cpu_seconds();
    for (std::uint64_t i = 0; i < calls; ++i) call(i);
    return (thread_cpu_seconds() - start) * 1e9 / static_cast<double>(calls);
}

std::uint64_t count_lines(const std::filesystem::path& dir) {
    std::uint64_t lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) ++lines;
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t per_thread = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 250'000;
    const int threads = 8;
    ::unsetenv("ONDREL_LOG");  // the default filter: info, refinery_core=warn

    std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-bench-XXXXXX").string();
    const std::filesystem::path dir = ::mkdtemp(pattern.data());
    auto guard = log::init_logging(dir);
    if (!guard) {
        fmt::print(stderr, "{}\n", guard.error().message());
        return 1;
    }

    // Filtered out by the level alone (debug is above every directive of the default filter).
    const std::uint64_t calls = 200'000'000;
    const double debug_ns = nanoseconds_per_call(calls, [](std::uint64_t i) {
        log::debug("ondrel_sheets::reader", "célula lida", {{"linha", i}, {"coluna", 3}});
    });
    // Filtered out by its target's directive (info of the migration runner, below warn).
    const double target_ns = nanoseconds_per_call(calls / 10, [](std::uint64_t i) {
        log::info("refinery_core::traits", "migração aplicada", {{"versao", i}});
    });
    fmt::print("filtered-out event, level check only:    {:.2f} ns\n", debug_ns);
    fmt::print("filtered-out event, target directive:    {:.2f} ns\n", target_ns);

    // One thread, a pace the writer keeps up with: the emitting thread's cost of a written line.
    const std::uint64_t single = 100'000;
    for (int warm_up = 0; warm_up < 3; ++warm_up) {
        for (std::uint64_t i = 0; i < single; ++i) log::info("ondrel_lib", "aquecimento");
        log::flush(std::chrono::seconds(60));
    }
    const double single_ns = nanoseconds_per_call(single, [](std::uint64_t i) {
        log::info("ondrel_sheets::reader", "linha lida",
                  {{"aba", 1}, {"linha", i}, {"path", "/home/ana/Relatório.xlsx"}});
    });
    log::flush(std::chrono::seconds(60));
    fmt::print("accepted event on one thread (format + queue): {:.0f} ns\n", single_ns);

    const std::uint64_t before = count_lines(dir);
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (std::uint64_t i = 0; i < per_thread; ++i) {
                log::info("ondrel_sheets::reader", "linha lida",
                          {{"aba", t}, {"linha", i}, {"path", "/home/ana/Relatório.xlsx"}});
            }
        });
    }
    const auto start = Clock::now();
    go.store(true);
    for (auto& w : workers) w.join();
    const double emit_seconds = seconds_since(start);
    log::flush(std::chrono::seconds(60));
    const double total_seconds = seconds_since(start);

    const std::uint64_t emitted = per_thread * threads;
    const std::uint64_t written = count_lines(dir) - before;
    fmt::print("{} threads x {} info events with the default filter\n", threads, per_thread);
    fmt::print("  emitting:  {:.0f} events/s ({:.3f} s)\n", emitted / emit_seconds, emit_seconds);
    fmt::print("  in file:   {} lines, {:.0f} lines/s until the last was written ({:.3f} s)\n",
               written, written / total_seconds, total_seconds);
    fmt::print("  dropped by the full queue: {} ({:.1f}%)\n", emitted - written,
               100.0 * static_cast<double>(emitted - written) / static_cast<double>(emitted));
    std::filesystem::remove_all(dir);
    return 0;
}
