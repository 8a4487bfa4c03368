// Start-up time of lumaro: from process start to its ready line, over several runs. Cold: each run
// on a new, empty data folder (the folder, logs and database are created); warm: runs on a folder
// that earlier runs left. Usage: bench_startup_time [PATH_TO_LUMARO] [RUNS]
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// One start: milliseconds until a line holding "type":"ready" arrives, then a clean quit.
double time_to_ready(const fs::path& exe, const fs::path& xdg) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return -1;
    auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        ::setenv("XDG_DATA_HOME", (xdg / "data").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (xdg / "state").c_str(), 1);
        ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    std::string seen;
    double ms = -1;
    char chunk[4096];
    while (ms < 0) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0) break;
        ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        seen.append(chunk, static_cast<size_t>(n));
        if (seen.find("\"type\":\"ready\"") != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    ::close(in[1]);  // end of input: a clean quit
    while (::read(out[0], chunk, sizeof chunk) > 0) {
    }
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return ms;
}

void report(const char* name, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("%-5s %zu runs: median %.2f ms, mean %.2f ms, min %.2f ms, max %.2f ms\n", name, ms.size(),
                ms[ms.size() / 2], sum / ms.size(), ms.front(), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    fs::path exe = argc > 1 ? fs::path(argv[1]) : fs::path(ONDREL_SOURCE_DIR) / "build/release/src/lumaro";
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    if (!fs::is_regular_file(exe)) {
        std::fprintf(stderr, "%s is missing: build the lumaro target of this preset first\n", exe.c_str());
        return 1;
    }
    const fs::path root = fs::temp_directory_path() / ("ondrel-bench-inicio-" + std::to_string(::getpid()));
    std::vector<double> cold, warm;
    for (int i = 0; i < runs; ++i) cold.push_back(time_to_ready(exe, root / ("frio-" + std::to_string(i))));
    time_to_ready(exe, root / "quente");
    for (int i = 0; i < runs; ++i) warm.push_back(time_to_ready(exe, root / "quente"));
    fs::remove_all(root);
    if (std::ranges::find(cold, -1.0) != cold.end() || std::ranges::find(warm, -1.0) != warm.end()) {
        std::fprintf(stderr, "some runs of %s never printed their ready line\n", exe.c_str());
        return 1;
    }
    report("cold", cold);
    report("warm", warm);
}
