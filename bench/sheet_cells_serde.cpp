// A sheet of one million cells (numbers, texts, formulas, a few formats) written and read as JSON
// and as MessagePack: throughput over the encoded size and the peak heap each step adds.
//
//     bench_sheet_cells_serde [rows=50000] [cols=20]
#include "serde/serde.hpp"
#include "sheets/model/cell.hpp"

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};

void note_alloc(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    const std::size_t now = g_current.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n);
    note_alloc(p);
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    g_current.fetch_sub(malloc_usable_size(p));
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace ondrel;
using namespace ondrel::sheets;

std::vector<Row> make_rows(std::size_t rows, std::size_t cols) {
    std::vector<FormatHandle> formats;
    for (int i = 0; i < 4; ++i) {
        CellFormat f;
        f.bold = i % 2 == 0;
        f.num_format = i == 1 ? "0.00%" : "#,##0.00";
        f.font_family = "Calibri";
        f.font_size = 11.0;
        if (i == 3) f.borders = CellBorders{BorderEdge{"thin", "FF000000"}, std::nullopt, BorderEdge{"thin", std::nullopt},
                                            std::nullopt, std::nullopt, false, false};
        formats.push_back(make_format(std::move(f)));
    }
    std::vector<Row> out(rows);
    std::uint64_t n = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        auto& cells = out[r].cells;
        cells.reserve(cols);
        for (std::size_t c = 0; c < cols; ++c, ++n) {
            Cell& cell = cells.emplace_back();
            switch (n % 20) {
                case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
                    cell.value = CellValue::number(static_cast<double>(n) * 0.37 + static_cast<double>(r));
                    break;
                case 10: case 11: case 12: case 13:
                    cell.value = CellValue::string("Produto " + std::to_string(n % 5000) + " — região Sul");
                    break;
                case 14: case 15: case 16:
                    cell.formula = "SOMA(A" + std::to_string(r + 1) + ":J" + std::to_string(r + 1) + ")*2";
                    cell.value = CellValue::number(static_cast<double>(n) * 1.5);
                    break;
                case 17: cell.value = CellValue::boolean(n % 2 == 0); break;
                case 18: cell.value = CellValue::datetime("2024-03-15T10:30:00"); break;
                default: break;  // empty
            }
            if (n % 10 == 0) cell.format = formats[(n / 10) % formats.size()];
            if (n % 97 == 0) cell.format = make_format_index(static_cast<std::uint32_t>(n % 7));
        }
    }
    return out;
}

struct Step {
    double seconds = 1e30;      // wall clock, best of three
    double cpu_seconds = 1e30;  // this thread's CPU time, best of three (less hurt by a busy machine)
    std::size_t peak_bytes = 0;
};

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

template <class F>
Step measure(F&& f) {
    Step best;
    for (int round = 0; round < 3; ++round) {
        const std::size_t base = g_current.load();
        g_peak.store(base);
        const double c0 = thread_cpu_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best.cpu_seconds = std::min(best.cpu_seconds, thread_cpu_seconds() - c0);
        best.seconds = std::min(best.seconds, std::chrono::duration<double>(t1 - t0).count());
        best.peak_bytes = std::max(best.peak_bytes, g_peak.load() - base);
    }
    return best;
}

void report(const char* what, std::size_t encoded, const Step& s) {
    std::printf("%-34s %7.0f ms %6.1f MB/s | CPU %7.0f ms %6.1f MB/s | peak heap +%6.1f MB\n", what, s.seconds * 1e3,
                static_cast<double>(encoded) / 1e6 / s.seconds, s.cpu_seconds * 1e3,
                static_cast<double>(encoded) / 1e6 / s.cpu_seconds, static_cast<double>(s.peak_bytes) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 50'000;
    const std::size_t cols = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20;
    const std::size_t before = g_current.load();
    const std::vector<Row> sheet = make_rows(rows, cols);
    std::printf("%zu cells in %zu rows; model %.1f MB\n", rows * cols, rows, static_cast<double>(g_current.load() - before) / 1e6);

    std::string json;
    const Step json_write = measure([&] {
        json.clear();
        json.shrink_to_fit();
        serde::append_json(json, sheet);
    });
    std::printf("JSON %.1f MB\n", static_cast<double>(json.size()) / 1e6);
    report("JSON write", json.size(), json_write);

    const Step json_read = measure([&] {
        auto back = serde::from_json_text<std::vector<Row>>(json);
        if (!back || back->size() != rows) std::abort();
    });
    report("JSON read (text)", json.size(), json_read);

    const Step json_tree = measure([&] {
        auto parsed = serde::parse_json(json);
        if (!parsed) std::abort();
        auto back = serde::from_json<std::vector<Row>>(*parsed);
        if (!back || back->size() != rows) std::abort();
    });
    report("JSON read (parse + tree, IPC path)", json.size(), json_tree);

    std::vector<std::uint8_t> bytes;
    const Step mp_write = measure([&] {
        bytes.clear();
        bytes.shrink_to_fit();
        serde::write_msgpack(bytes, serde::codec_of<std::vector<Row>>(), &sheet);
    });
    std::printf("MessagePack %.1f MB\n", static_cast<double>(bytes.size()) / 1e6);
    report("MessagePack write", bytes.size(), mp_write);

    const Step mp_read = measure([&] {
        auto back = serde::from_msgpack<std::vector<Row>>(bytes);
        if (!back || back->size() != rows) std::abort();
    });
    report("MessagePack read", bytes.size(), mp_read);

    {
        const std::size_t base = g_current.load();
        auto from_text = serde::from_json_text<std::vector<Row>>(json);
        const std::size_t text_model = g_current.load() - base;
        auto from_bytes = serde::from_msgpack<std::vector<Row>>(bytes);
        const std::size_t bytes_model = g_current.load() - base - text_model;
        std::printf("model read back: from JSON %.1f MB, from MessagePack %.1f MB\n",
                    static_cast<double>(text_model) / 1e6, static_cast<double>(bytes_model) / 1e6);
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("process peak RSS %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1e3);
    return 0;
}
