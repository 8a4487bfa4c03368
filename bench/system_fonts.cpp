// list_system_fonts through the in-process dispatcher: the first call, which reads the installed
// fonts through fontconfig, and the later calls, which only copy the kept list. With --first the
// program makes the first call alone and exits, to be timed as a whole process beside
// `fc-list : family`; --none makes no call, for the process's own start-up and set-up.
// Usage: bench_system_fonts [--first|--none] [LATER_CALLS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "src/commands/dispatcher.hpp"

using namespace ondrel;
using Clock = std::chrono::steady_clock;

namespace {

// One call; the answer's size in bytes.
size_t call(platform::Host& host, app::commands::Dispatcher& dispatcher) {
    size_t bytes = 0;
    platform::Invoke inv;
    inv.host = &host;
    inv.message.command = "list_system_fonts";
    inv.responder = platform::Responder("list_system_fonts", [&](platform::Reply r) { bytes = r.json.size(); });
    dispatcher.invoke_handler(inv);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const bool first_only = argc > 1 && std::strcmp(argv[1], "--first") == 0;
    const bool no_call = argc > 1 && std::strcmp(argv[1], "--none") == 0;
    const int later_calls = argc > (first_only ? 2 : 1) ? std::atoi(argv[first_only ? 2 : 1]) : 2000;
    auto host = std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    app::commands::Dispatcher dispatcher([](std::function<void()> f) { f(); });

    if (no_call) return 0;
    const auto start = Clock::now();
    const size_t bytes = call(*host, dispatcher);
    const double first_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (first_only) return bytes > 2 ? 0 : 1;

    std::vector<double> us;
    us.reserve(static_cast<size_t>(later_calls));
    for (int i = 0; i < later_calls; ++i) {
        const auto t = Clock::now();
        call(*host, dispatcher);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("first list_system_fonts: %.2f ms (%zu bytes of answer)\n", first_ms, bytes);
    if (!us.empty()) {
        std::printf("later calls (%d): median %.1f us, p99 %.1f us, max %.1f us\n", later_calls, us[us.size() / 2],
                    us[us.size() * 99 / 100], us.back());
    }
    return 0;
}
