// The serialisation engine on a generated sheet-like workbook of 1,000,000 cells (about 50 MB of
// JSON): parse and write throughput and peak memory of our JSON value, side by side with
// nlohmann::json and simdjson in the same run, then the descriptor-driven paths (model to text,
// text and tree to model) and the MessagePack round trip of the same model.
//
// Each measurement is the best of a few runs; each peak-memory figure comes from a child process
// that does the one step, as its peak resident memory above what it started with.
#include "serde/serde.hpp"

#include <nlohmann/json.hpp>
#include <malloc.h>
#include <simdjson.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bench {

using namespace ondrel;

struct CellValue : std::variant<std::string, double, bool, std::monostate> {
    using variant::variant;
};
struct Cell {
    std::uint32_t col = 0;
    CellValue value;
    std::optional<std::uint32_t> format_id;
    std::optional<std::string> formula;
};
struct Row {
    std::uint32_t index = 0;
    std::vector<Cell> cells;
    std::optional<double> height;
};
struct Sheet {
    std::string name;
    std::vector<Row> rows;
    std::uint64_t max_col = 0;
    std::map<std::uint32_t, double> column_widths;
};
struct Workbook {
    std::vector<Sheet> sheets;
    std::string active;
};

const serde::Codec& serde_codec(const CellValue*) {
    using namespace serde::dsl;
    static const auto codec = enum_of<CellValue>("CellValue", adjacently_tagged("type", "value"))
                                  .variant("string")
                                  .variant("number")
                                  .variant("bool")
                                  .variant("empty", "Empty");
    return codec;
}
const serde::Codec& serde_codec(const Cell*) {
    using namespace serde::dsl;
    static const auto codec = record<Cell>("Cell")
                                  .field("col", &Cell::col)
                                  .field("value", &Cell::value)
                                  .field("format_id", &Cell::format_id, defaulted | skip_if_none)
                                  .field("formula", &Cell::formula, defaulted | skip_if_none);
    return codec;
}
const serde::Codec& serde_codec(const Row*) {
    using namespace serde::dsl;
    static const auto codec = record<Row>("Row")
                                  .field("index", &Row::index)
                                  .field("cells", &Row::cells)
                                  .field("height", &Row::height, defaulted | skip_if_none);
    return codec;
}
const serde::Codec& serde_codec(const Sheet*) {
    using namespace serde::dsl;
    static const auto codec = record<Sheet>("Sheet")
                                  .field("name", &Sheet::name)
                                  .field("rows", &Sheet::rows)
                                  .field("max_col", &Sheet::max_col, usize)
                                  .field("column_widths", &Sheet::column_widths, defaulted | skip_if_empty);
    return codec;
}
const serde::Codec& serde_codec(const Workbook*) {
    using namespace serde::dsl;
    static const auto codec =
        record<Workbook>("Workbook").field("sheets", &Workbook::sheets).field("active", &Workbook::active);
    return codec;
}

// 4 sheets of 250 rows of 1000 cells: numbers with fractions, whole numbers, texts, flags and
// formulas with their cached values, in the proportions of an ordinary data sheet.
Workbook generate() {
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    const auto next = [&] {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1Dull;
    };
    Workbook wb;
    wb.active = "Plan1";
    for (int s = 0; s < 4; ++s) {
        Sheet sheet;
        sheet.name = "Plan" + std::to_string(s + 1);
        sheet.max_col = 999;
        for (std::uint32_t c = 0; c < 1000; c += 7) sheet.column_widths[c] = 8.43 + static_cast<double>(c % 5);
        for (std::uint32_t r = 0; r < 250; ++r) {
            Row row;
            row.index = r;
            if (r % 10 == 0) row.height = 15.75;
            row.cells.reserve(1000);
            for (std::uint32_t c = 0; c < 1000; ++c) {
                Cell cell;
                cell.col = c;
                const std::uint64_t roll = next() % 100;
                if (roll < 45) {
                    cell.value = static_cast<double>(next() % 10000000) / 100.0;
                } else if (roll < 60) {
                    cell.value = static_cast<double>(next() % 100000);
                } else if (roll < 85) {
                    cell.value = "Item " + std::to_string(next() % 100000);
                } else if (roll < 92) {
                    cell.value = (next() & 1) != 0;
                } else {
                    cell.value = static_cast<double>(next() % 1000000) / 7.0;
                    cell.formula = "SUM(A" + std::to_string(r + 1) + ":C" + std::to_string(r + 1) + ")";
                }
                if (roll % 3 == 0) cell.format_id = static_cast<std::uint32_t>(next() % 40);
                row.cells.push_back(std::move(cell));
            }
            sheet.rows.push_back(std::move(row));
        }
        wb.sheets.push_back(std::move(sheet));
    }
    return wb;
}

// CPU time of this thread: the machine is shared, and time spent waiting for a core is not ours.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds_of(const std::function<void()>& f, int runs) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double t0 = thread_seconds();
        f();
        best = std::min(best, thread_seconds() - t0);
    }
    return best;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long status_kb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// Peak resident memory, in MB, that one run of f adds to the process. Measured in a child, whose
// peak is first reset to its current size (a forked child inherits its parent's peak).
double peak_mb(const std::function<void()>& f) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Free memory the parent kept would be reused without showing: hand it back first.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = status_kb("VmRSS");
        f();
        const long extra = status_kb("VmHWM") - before;
        if (write(fds[1], &extra, sizeof extra) != sizeof extra) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long extra = -1;
    if (read(fds[0], &extra, sizeof extra) != sizeof extra) extra = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return static_cast<double>(extra) / 1024.0;
}

std::string cpu_model() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "?";
}

void row(const char* what, double bytes, double seconds, double memory_mb) {
    std::printf("%-44s %9.1f ms %9.0f MB/s", what, seconds * 1000, bytes / seconds / 1e6);
    if (memory_mb >= 0) std::printf(" %9.0f MB peak", memory_mb);
    std::printf("\n");
}

}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    // "profile": one parse of our own and nothing else, for running under a profiler.
    if (argc > 1 && std::string(argv[1]) == "profile") {
        const std::string text = serde::to_json(generate());
        return serde::parse_json(text).has_value() ? 0 : 1;
    }
    std::printf("CPU: %s, %ld online cores shared with other work; thread CPU time, best of 3-5 runs\n", cpu_model().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    const Workbook wb = generate();
    const std::string text = serde::to_json(wb);
    const double mb = static_cast<double>(text.size());
    std::printf("document: 1,000,000 cells, %.1f MB of compact JSON\n\n", mb / 1e6);
    std::printf("%-44s %12s %14s %14s\n", "step", "time", "throughput", "memory");

    // Parsing text to a tree.
    const double ours_parse = seconds_of([&] { (void)serde::parse_json(text); }, 5);
    row("ondrel parse_json (sorted keys)", mb, ours_parse, peak_mb([&] { (void)serde::parse_json(text); }));
    const double ours_parse_written = seconds_of([&] { (void)serde::parse_json(text, {.keep_text_order = true}); }, 5);
    row("ondrel parse_json (as written)", mb, ours_parse_written,
        peak_mb([&] { (void)serde::parse_json(text, {.keep_text_order = true}); }));
    const double nl_parse = seconds_of([&] { const auto parsed = nlohmann::json::parse(text); }, 3);
    row("nlohmann::json::parse", mb, nl_parse, peak_mb([&] { const auto parsed = nlohmann::json::parse(text); }));
    simdjson::dom::parser simd;
    const simdjson::padded_string padded(text);
    const double simd_parse = seconds_of([&] { (void)simd.parse(padded); }, 5);
    row("simdjson dom::parser::parse", mb, simd_parse, peak_mb([&] {
            simdjson::dom::parser p;
            (void)p.parse(padded);
        }));

    // Writing a tree back to text.
    const serde::Json tree = *serde::parse_json(text);
    std::string out;
    const double ours_write = seconds_of([&] { out = serde::to_json_text(tree); }, 5);
    row("ondrel write_json (tree to text)", static_cast<double>(out.size()), ours_write, -1);
    const nlohmann::json nl_tree = nlohmann::json::parse(text);
    const double nl_write = seconds_of([&] { out = nl_tree.dump(); }, 3);
    row("nlohmann::json::dump", static_cast<double>(out.size()), nl_write, -1);
    const simdjson::dom::element simd_tree = simd.parse(padded).value();
    const double simd_write = seconds_of([&] { out = simdjson::minify(simd_tree); }, 3);
    row("simdjson minify (tree to text)", static_cast<double>(out.size()), simd_write, -1);

    // The descriptor-driven paths of the model.
    const double model_write = seconds_of([&] { out = serde::to_json(wb); }, 5);
    row("ondrel model to text (descriptors)", mb, model_write, -1);
    const double tree_to_model = seconds_of([&] { (void)serde::from_json<Workbook>(tree); }, 3);
    row("ondrel tree to model (IPC path)", mb, tree_to_model, peak_mb([&] { (void)serde::from_json<Workbook>(tree); }));
    const double text_to_model = seconds_of([&] { (void)serde::from_json_text<Workbook>(text); }, 3);
    row("ondrel text to model (direct)", mb, text_to_model, peak_mb([&] { (void)serde::from_json_text<Workbook>(text); }));
    const auto back = serde::from_json_text<Workbook>(text);
    if (!back || serde::to_json(*back) != text) std::printf("!! the model read back differs\n");

    // MessagePack round trip of the same model.
    std::vector<std::uint8_t> bytes;
    const double mp_write = seconds_of([&] { bytes = serde::to_msgpack(wb); }, 5);
    const double mp_read = seconds_of([&] { (void)serde::from_msgpack<Workbook>(bytes); }, 3);
    std::printf("\nMessagePack: %.1f MB; write %.1f ms, read %.1f ms, round trip %.1f ms\n",
                static_cast<double>(bytes.size()) / 1e6, mp_write * 1000, mp_read * 1000, (mp_write + mp_read) * 1000);
    const auto mp_back = serde::from_msgpack<Workbook>(bytes);
    if (!mp_back || serde::to_json(*mp_back) != text) std::printf("!! the MessagePack round trip differs\n");
    return 0;
}
