// CSV data: csv_como_dados loading a large generated CSV file into a data database, and
// import_csv turning a 100 MB file into a sheet. A small program, not a Google Benchmark: each
// figure is one long operation.
//
//   bench_sheet_csv_data --make PATH MB     writes a generated CSV file of about MB megabytes
//   bench_sheet_csv_data --load CSV DB      loads CSV into the data database DB once
//   bench_sheet_csv_data --import CSV       decodes CSV and imports it into a sheet once
//   bench_sheet_csv_data CSV                both, timed inside the process, with MB/s
//
// The other programs' commands for the same files, timed from outside beside ours:
//   sqlite3 FRESH.db ".import --csv CSV dados"
//   python3 -c "import csv,sys; sum(1 for _ in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))" CSV
#include "sheets/consulta/csv_dados.hpp"
#include "sheets/csv_import.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace ondrel::sheets;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Rows of an order list: id, customer (sometimes quoted with a comma or a quote), city with
// accents, quantity, price with decimals, a date text and a free note.
int make(const char* path, std::uint64_t megabytes) {
    static constexpr const char* kCidades[] = {"São Paulo", "Recife", "Belém", "Curitiba", "Goiânia", "Maceió"};
    std::ofstream out(path, std::ios::binary);
    out << "id,cliente,cidade,quantidade,preco,data,nota\n";
    const std::uint64_t target = megabytes << 20;
    std::uint64_t written = 0;
    std::uint32_t seed = 12345;
    std::string line;
    for (std::uint64_t id = 1; written < target; ++id) {
        seed = seed * 1103515245u + 12345u;
        line.clear();
        line += std::to_string(id);
        line += ',';
        switch (seed % 7) {
            case 0: line += "\"Silva, Ana\""; break;
            case 1: line += "\"Loja \"\"Boa\"\"\""; break;
            default: line += "Cliente " + std::to_string(seed % 5000);
        }
        line += ',';
        line += kCidades[(seed >> 8) % 6];
        line += ',';
        line += std::to_string((seed >> 4) % 200);
        line += ',';
        line += std::to_string((seed >> 12) % 100000) + "." + std::to_string((seed >> 3) % 100);
        line += ",2024-";
        line += std::to_string(1 + (seed >> 20) % 12) + "-" + std::to_string(1 + (seed >> 16) % 28);
        line += ',';
        if (seed % 3 == 0) line += "entrega expressa";
        line += '\n';
        out << line;
        written += line.size();
    }
    return 0;
}

int load(const char* csv, const char* db, bool quiet) {
    CsvImportOptions options;
    options.delimiter = U',';
    options.has_header = true;
    options.sheet_name = "dados";
    const auto start = Clock::now();
    const auto result = consulta::csv_como_dados(csv, false, options, db, 100, consulta::ControleDaConsulta{});
    const double s = seconds_since(start);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().message().c_str());
        return 1;
    }
    if (!quiet) {
        const double mb = static_cast<double>(std::filesystem::file_size(csv)) / (1 << 20);
        std::printf("csv_como_dados: %llu rows, %.0f MB in %.2f s (%.1f MB/s)\n",
                    static_cast<unsigned long long>(result->total_de_linhas), mb, s, mb / s);
    }
    return 0;
}

int import(const char* csv, bool quiet) {
    const auto start = Clock::now();
    std::ifstream in(csv, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = decode_csv_text(bytes.str(), false);
    CsvImportOptions options;
    options.delimiter = U',';
    options.has_header = true;
    const auto sheet = import_csv(text, options);
    const double s = seconds_since(start);
    if (!sheet) return 1;
    if (!quiet) {
        const double mb = static_cast<double>(text.size()) / (1 << 20);
        std::printf("import_csv: %zu rows, %.0f MB in %.2f s (%.1f MB/s)\n", sheet->rows.size(), mb, s, mb / s);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) return make(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0) return load(argv[2], argv[3], true);
    if (argc == 3 && std::strcmp(argv[1], "--import") == 0) return import(argv[2], true);
    if (argc == 2) {
        const std::string db = std::string(argv[1]) + ".db";
        const int loaded = load(argv[1], db.c_str(), false);
        std::filesystem::remove(db);
        return loaded != 0 ? loaded : import(argv[1], false);
    }
    std::fprintf(stderr, "usage: bench_sheet_csv_data [--make PATH MB | --load CSV DB | --import CSV | CSV]\n");
    return 2;
}
