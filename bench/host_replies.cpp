// The reply path under heavy answers: the heap setting made at start (large buffers reused
// without faulting their pages again) and the reply buffer sized from the command's last answer.
//   BM_Reply4MiB/0 and /1: a 4 MiB answer written and freed again and again, with the heap as it
//     was tuned before (trim threshold only) and as it is tuned now.
//   BM_Window1000x50/0 and /1: a 1,000 x 50 window of cells answered as JSON, likewise.
//   BM_ReplyText/0 and /1: a 50 MB answer written into a fresh string that doubles its way up, and
//     through the responder, whose buffer is sized from the previous answer.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "core/heap.hpp"
#include "platform/invoke.hpp"

using namespace ondrel;
using serde::Json;

namespace {

// 0: only the trim threshold (the mmap threshold stays at glibc's 128 KiB); 1: the start-up setting.
void tune_heap(int64_t setting) {
    if (setting == 1) {
        core::keep_freed_heap_memory();
        return;
    }
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

Json text_rows(size_t rows, size_t columns, size_t cell_bytes) {
    Json window = Json::array();
    for (size_t r = 0; r < rows; ++r) {
        Json row = Json::array();
        for (size_t c = 0; c < columns; ++c) row.push_back(Json(std::string(cell_bytes, static_cast<char>('a' + c % 26))));
        window.push_back(std::move(row));
    }
    return window;
}

// Cells as a window answer carries them: value, text as shown, kind and style.
Json cell_window() {
    Json window = Json::array();
    for (int r = 0; r < 1000; ++r) {
        Json row = Json::array();
        for (int c = 0; c < 50; ++c) {
            const double value = r * 50.25 + c;
            row.push_back(Json::object({{"v", value}, {"t", "n"}, {"s", c % 7}, {"d", std::to_string(value)}}));
        }
        window.push_back(std::move(row));
    }
    return window;
}

void answer(benchmark::State& state, const Json& value, const char* command) {
    size_t bytes = 0;
    for (auto _ : state) {
        platform::Responder responder(command, [&](platform::Reply reply) {
            bytes += reply.json.size();
            benchmark::DoNotOptimize(reply.json.data());
        });
        responder.resolve(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_Reply4MiB(benchmark::State& state) {
    tune_heap(state.range(0));
    static const Json value = text_rows(4096, 1, 1024 - 4);
    answer(state, value, "bench_4mib");
}
BENCHMARK(BM_Reply4MiB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Window1000x50(benchmark::State& state) {
    tune_heap(state.range(0));
    static const Json value = cell_window();
    answer(state, value, "bench_window");
}
BENCHMARK(BM_Window1000x50)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReplyText(benchmark::State& state) {
    tune_heap(1);
    static const Json value = text_rows(50'000, 1, 1000);
    if (state.range(0) == 0) {
        size_t bytes = 0;
        for (auto _ : state) {
            std::string text = serde::to_json_text(value);
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
        state.SetBytesProcessed(static_cast<int64_t>(bytes));
        return;
    }
    answer(state, value, "bench_50mb");
}
BENCHMARK(BM_ReplyText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
