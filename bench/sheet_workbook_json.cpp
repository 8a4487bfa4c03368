// The workbook record as it crosses the IPC boundary, on a generated workbook of about 50 MB of
// JSON: 1,000,000 mixed cells (numbers, texts, flags, formulas with cached values) whose formats
// travel by index into the workbook's table, and a few records of every family (rules, filters,
// validations, charts, drawings, pivots, comments, tables, names, queries, the SQLite origin).
//
// Steps, each the best of a few runs of thread CPU time, with the peak resident memory a child
// process adds doing the step once:
//   - text to the IPC value tree, beside simdjson's DOM parse of the same text;
//   - Workbook to JSON text;
//   - tree to Workbook (the IPC path) and text to Workbook (direct).
//
//     bench_sheet_workbook_json [profile-write | profile-parse]
#include "serde/serde.hpp"
#include "sheets/model/workbook.hpp"

#include <malloc.h>
#include <simdjson.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace {

using namespace ondrel;
using namespace ondrel::sheets;

std::uint64_t g_state = 0x2545F4914F6CDD1Dull;
std::uint64_t next_random() {
    g_state ^= g_state >> 12;
    g_state ^= g_state << 25;
    g_state ^= g_state >> 27;
    return g_state * 0x2545F4914F6CDD1Dull;
}

// A few records of every sheet-level family, each at modest size.
void add_sheet_records(Sheet& sheet) {
    sheet.merges = {MergeRange{0, 0, 0, 3}, MergeRange{10, 2, 12, 2}};
    CfFormat red;
    red.font_color = "FFFF0000";
    red.bold = true;
    sheet.conditional_formats = {ConditionalFormatRule{"A1:A1000", 1, CfCellIs{CfOperator::greater_than, "100", std::nullopt, red}, false},
                                 ConditionalFormatRule{"B1:B1000", 2, CfColorScale{"FFF8696B", std::nullopt, "FF63BE7B", {}}, false},
                                 ConditionalFormatRule{"C1:C1000", 3, CfTopN{10, false, false, std::nullopt}, true}};
    FilterColumn column;
    column.col_id = 1;
    column.allowed_values = {"Norte", "Sul"};
    sheet.auto_filter = AutoFilter{"A1:T1000", {column}, "", std::nullopt, std::nullopt};
    sheet.sort_state = SortState{"A2:T1000", {SortCondition{"B2:B1000", true}}};
    DataValidation validation;
    validation.type = "list";
    validation.sqref = "D2:D1000";
    validation.formula1 = "\"Sim,Não\"";
    sheet.data_validations = {validation};
    SheetsChart chart;
    chart.id = "chart1";
    chart.title = "Vendas";
    chart.chart_xml_raw = "<c:chartSpace/>";
    sheet.charts = {chart};
    SheetDrawingObject drawing;
    drawing.id = "img1";
    sheet.drawing_objects = {drawing};
    sheet.cell_comments = {CellComment{4, 2, "Revisar valor", "Ana", std::nullopt}};
    sheet.sparklines = {Sparkline{"A1:F1", "G1", SparkKind::line}};
    PivotTable pivot;
    pivot.id = "1";
    pivot.source_range = "Dados!A1:D50";
    pivot.target_cell = "F3";
    pivot.rows = {"Região"};
    pivot.values = {"Valor"};
    pivot.value_aggs = {PivotAgg::sum};
    sheet.pivot_tables = {pivot};
    SheetsTable table;
    table.name = "Tabela1";
    table.range = "A1:C100";
    table.columns = {"Região", "Mês", "Total"};
    sheet.tables = {table};
    sheet.frozen_pane = FrozenPane{1, 0};
    for (std::uint32_t c = 0; c < 20; c += 3) sheet.column_widths[c] = 8.43 + static_cast<double>(c % 5);
    for (std::uint32_t r = 0; r < 50000; r += 97) sheet.row_heights[r] = 15.75;
}

// 4 sheets of 12,500 rows of 20 cells: numbers with fractions, whole numbers, texts, flags and
// formulas with their cached values; a third of the cells carry a format index.
Workbook generate() {
    Workbook wb;
    for (int f = 0; f < 40; ++f) {
        CellFormat format;
        format.bold = f % 2 == 0;
        format.num_format = f % 3 == 0 ? "#,##0.00" : "0%";
        format.font_family = "Calibri";
        format.font_size = 11.0;
        wb.cell_formats.push_back(format);
    }
    std::vector<FormatHandle> by_index;
    for (std::uint32_t f = 0; f < 40; ++f) by_index.push_back(make_format_index(f));
    for (int s = 0; s < 4; ++s) {
        Sheet sheet;
        sheet.name = "Plan" + std::to_string(s + 1);
        sheet.max_col = 20;
        sheet.rows_loaded = true;
        std::vector<Row> rows(12500);
        for (std::uint32_t r = 0; r < rows.size(); ++r) {
            auto& cells = rows[r].cells;
            cells.reserve(20);
            for (std::uint32_t c = 0; c < 20; ++c) {
                Cell& cell = cells.emplace_back();
                const std::uint64_t roll = next_random() % 100;
                if (roll < 45) {
                    cell.value = CellValue::number(static_cast<double>(next_random() % 10000000) / 100.0);
                } else if (roll < 60) {
                    cell.value = CellValue::number(static_cast<double>(next_random() % 100000));
                } else if (roll < 85) {
                    cell.value = CellValue::string("Item " + std::to_string(next_random() % 100000));
                } else if (roll < 92) {
                    cell.value = CellValue::boolean((next_random() & 1) != 0);
                } else {
                    cell.value = CellValue::number(static_cast<double>(next_random() % 1000000) / 7.0);
                    cell.formula = "SUM(A" + std::to_string(r + 1) + ":C" + std::to_string(r + 1) + ")";
                }
                if (roll % 3 == 0) cell.format = by_index[next_random() % by_index.size()];
            }
        }
        sheet.rows = RowList(std::move(rows));
        add_sheet_records(sheet);
        wb.sheets.push_back(std::move(sheet));
    }
    wb.named_ranges = make_named_ranges({NamedRange{"Total", "=Plan1!$A$1:$A$100", std::nullopt, false, ""},
                                         NamedRange{"Taxa", "0.1", 0, true, ""}});
    wb.scenarios = {Scenario{"Alta", {ScenarioCell{"B2", "42"}}}};
    wb.data_tables = {DataTable{"Plan1", "B2:E9", true, false, "A1", "A2", false, false}};
    wb.consultas = {ConsultaSalva{"q1", "Vendas", "select * from v", "Plan1", "A1", std::nullopt, 10, 2,
                                  {FonteDaConsulta{"v", TipoDaFonte::csv, "v.csv", std::nullopt}}, std::nullopt}};
    wb.previas_de_dados = {PreviaDeDados{"Plan4", "/c/q.db", 1000000}};
    wb.origem_sqlite = OrigemSqlite{"/d/b.db", {TabelaDoSqlite{"Plan4", "v", false, false,
                                                               {ColunaDoSqlite{"id", "INTEGER", TipoDaColuna::inteiro, 1, std::nullopt}},
                                                               std::nullopt, 12500, std::nullopt}}};
    wb.persons = {Person{"{P1}", "Ana Lima", std::nullopt, std::nullopt}};
    wb.active_sheet = 0;
    return wb;
}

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

// The same for a step whose result is freed after the clock stops: simdjson's parser keeps its
// document for the next parse, so the tree's release is timed apart rather than counted in.
template <typename T>
std::pair<double, double> seconds_and_release_of(const std::function<T()>& f, int runs) {
    double best = 1e300;
    double release = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double t0 = thread_seconds();
        std::optional<T> kept(f());
        const double t1 = thread_seconds();
        kept.reset();
        best = std::min(best, t1 - t0);
        release = std::min(release, thread_seconds() - t1);
    }
    return {best, release};
}

long status_kb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// Peak resident memory, in MB, that one run of f adds, measured in a child whose peak is first
// reset to its current size.
double peak_mb(const std::function<void()>& f) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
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

void row(const char* what, double bytes, double seconds, double memory_mb) {
    std::printf("%-40s %9.1f ms %9.0f MB/s", what, seconds * 1000, bytes / seconds / 1e6);
    if (memory_mb >= 0) std::printf(" %9.0f MB peak", memory_mb);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const Workbook wb = generate();
    const std::string text = serde::to_json(wb);
    const std::string mode = argc > 1 ? argv[1] : "";
    // One step alone, for running under a profiler.
    if (mode == "dump") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (mode == "profile-write") {
        std::string out;
        for (int i = 0; i < 10; ++i) out = serde::to_json(wb);
        return out.size() == text.size() ? 0 : 1;
    }
    if (mode == "profile-parse") {
        // The trees are kept until the end, so that the profile shows the parse and not the release.
        std::vector<serde::Json> trees;
        for (int i = 0; i < 8; ++i) {
            auto tree = serde::parse_json(text);
            if (!tree) return 1;
            trees.push_back(std::move(*tree));
        }
        std::_Exit(0);
    }
    const double mb = static_cast<double>(text.size());
    std::printf("workbook: 4 sheets, 1,000,000 cells, %.1f MB of compact JSON; thread CPU time, best of 3-5 runs\n\n",
                mb / 1e6);

    const auto [ours_parse, ours_release] = seconds_and_release_of<std::expected<serde::Json, serde::JsonParseError>>(
        [&] { return serde::parse_json(text); }, 5);
    row("text to IPC value tree (ours)", mb, ours_parse, peak_mb([&] { (void)serde::parse_json(text); }));
    row("  releasing that tree", mb, ours_release, -1);
    simdjson::dom::parser simd;
    const simdjson::padded_string padded(text);
    const double simd_parse = seconds_of([&] { (void)simd.parse(padded); }, 5);
    row("text to DOM (simdjson)", mb, simd_parse, peak_mb([&] {
            simdjson::dom::parser p;
            (void)p.parse(padded);
        }));
    std::printf("%-40s %9.2fx\n\n", "ours / simdjson", ours_parse / simd_parse);

    std::string out;
    const double write = seconds_of([&] { out = serde::to_json(wb); }, 5);
    row("Workbook to JSON text", mb, write, peak_mb([&] { out = serde::to_json(wb); }));

    const serde::Json tree = *serde::parse_json(text);
    const double tree_to_model = seconds_of([&] { (void)serde::from_json<Workbook>(tree); }, 3);
    row("tree to Workbook (IPC path)", mb, tree_to_model, peak_mb([&] { (void)serde::from_json<Workbook>(tree); }));
    const double text_to_model = seconds_of([&] { (void)serde::from_json_text<Workbook>(text); }, 3);
    row("text to Workbook (direct)", mb, text_to_model, peak_mb([&] { (void)serde::from_json_text<Workbook>(text); }));

    const auto back = serde::from_json<Workbook>(tree);
    if (!back || serde::to_json(*back) != text) std::printf("!! the workbook read back differs\n");
    return 0;
}
