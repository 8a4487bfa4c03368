// A query over a CSV file as an outside source: the first run converts the file into the query
// cache, the second reads the cached conversion. Beside it, in the same run, the sqlite3 program
// importing the same file into a fresh database. A small program, not a Google Benchmark: each
// figure is one long operation.
//
//   bench_sheet_query_sources --make PATH ROWS     writes a generated CSV file of ROWS rows
//   bench_sheet_query_sources --query CSV CACHE    one query over CSV with the cache folder CACHE
//   bench_sheet_query_sources CSV                  first run, cached run and sqlite3 .import, timed
//
// The other program's command for the same file, timed from outside beside ours:
//   sqlite3 FRESH.db ".import --csv CSV dados"
#include "sheets/consulta/fontes.hpp"
#include "sheets/consulta/mod.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace ondrel::sheets;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Sales rows: region, seller, value with decimals, quantity and a date text.
int make(const char* path, std::uint64_t rows) {
    static constexpr const char* kRegioes[] = {"Norte", "Sul", "Leste", "Oeste", "Centro-Oeste"};
    std::ofstream out(path, std::ios::binary);
    out << "regiao,vendedor,valor,quantidade,data\n";
    std::uint32_t seed = 777;
    for (std::uint64_t i = 0; i < rows; ++i) {
        seed = seed * 1103515245u + 12345u;
        out << kRegioes[seed % 5] << ",vendedor " << (seed >> 8) % 300 << ',' << (seed >> 4) % 10000 << '.' << (seed >> 2) % 100
            << ',' << (seed >> 12) % 50 << ",2024-" << 1 + (seed >> 20) % 12 << '-' << 1 + (seed >> 16) % 28 << '\n';
    }
    return 0;
}

struct Tempos {
    double preparo = 0;  // finding, converting or reusing the source
    double consulta = 0;  // running the query over the prepared source
    double total() const { return preparo + consulta; }
};

// One query over the whole source: the total per region, or `sql` when given.
std::optional<Tempos> query(const fs::path& csv, const fs::path& cache, const std::string& sql) {
    const FonteDaConsulta fonte{"vendas", TipoDaFonte::csv, fs::absolute(csv).string(), std::nullopt};
    consulta::ControleDaConsulta controle;
    Tempos t;
    const auto start = Clock::now();
    auto preparadas = consulta::preparar_consulta(std::span(&fonte, 1), std::nullopt, cache, controle);
    t.preparo = ms_since(start);
    if (!preparadas) {
        std::fprintf(stderr, "preparar_consulta: %s\n", std::string(preparadas.error().codigo()).c_str());
        return std::nullopt;
    }
    consulta::OpcoesDaConsulta opcoes;
    opcoes.fontes = std::move(*preparadas);
    const auto running = Clock::now();
    const auto r = consulta::run_query(Workbook{}, sql, opcoes, controle);
    t.consulta = ms_since(running);
    if (!r) {
        std::fprintf(stderr, "run_query: %s\n", std::string(r.error().codigo()).c_str());
        return std::nullopt;
    }
    return t;
}

double sqlite3_import(const fs::path& csv, const fs::path& db) {
    fs::remove(db);
    const std::string command = "sqlite3 '" + db.string() + "' \".import --csv '" + csv.string() + "' dados\"";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double ms = ms_since(start);
    if (status != 0) std::fprintf(stderr, "sqlite3 failed (%d)\n", status);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) return make(argv[2], std::strtoull(argv[3], nullptr, 10));
    constexpr const char* kPorRegiao = "SELECT regiao, sum(valor), count(*) FROM vendas GROUP BY regiao";
    constexpr const char* kContagem = "SELECT count(*) FROM vendas";
    if (argc == 4 && std::strcmp(argv[1], "--query") == 0) return query(argv[2], argv[3], kPorRegiao) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_sheet_query_sources [--make PATH ROWS | --query CSV CACHE | CSV]\n");
        return 2;
    }
    const fs::path csv = argv[1];
    const fs::path scratch = fs::temp_directory_path() / ("bench_query_sources_" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    for (const char* sql : {kPorRegiao, kContagem}) {
        Tempos first{1e300, 1e300};
        Tempos cached{1e300, 1e300};
        double best_sqlite = 1e300;
        for (int round = 0; round < 3; ++round) {
            const fs::path cache = scratch / ("cache" + std::to_string(round));
            fs::remove_all(cache);
            const auto a = query(csv, cache, sql);
            const auto b = query(csv, cache, sql);
            if (!a || !b) return 1;
            if (a->total() < first.total()) first = *a;
            if (b->total() < cached.total()) cached = *b;
            best_sqlite = std::min(best_sqlite, sqlite3_import(csv, scratch / "sqlite3.db"));
        }
        std::printf("%s\n", sql);
        std::printf("  first run:   %.0f ms (conversion %.0f ms, query %.0f ms)\n", first.total(), first.preparo, first.consulta);
        std::printf("  cached run:  %.0f ms (preparation %.2f ms, query %.0f ms): %.1f%% of the first\n", cached.total(),
                    cached.preparo, cached.consulta, 100 * cached.total() / first.total());
        std::printf("  sqlite3 .import of the same file: %.0f ms; the first run is %.2fx of it\n", best_sqlite,
                    first.total() / best_sqlite);
    }
    fs::remove_all(scratch);
    return 0;
}
