// CSV commands: sheets_csv_contar_linhas measuring a large generated CSV file, and
// sheets_export_csv writing one sheet of a saved workbook as CSV. A small program, not a Google
// Benchmark: each figure is one long operation, timed from outside as a whole process beside
// the other program's command for the same file.
//
//   bench_sheet_csv --make-csv PATH MB       writes a generated CSV file of about MB megabytes
//   bench_sheet_csv --make-xlsx PATH CELLS   writes a workbook whose sheet "Dados" holds CELLS cells
//   bench_sheet_csv --count CSV              measures CSV through sheets_csv_contar_linhas once
//   bench_sheet_csv --export XLSX OUT        exports "Dados" of XLSX to OUT through sheets_export_csv
//
// The other programs' commands for the same files:
//   wc -l CSV
//   soffice --headless --convert-to csv --outdir DIR XLSX   (less its start-up: --convert-to csv of
//                                                             a one-cell workbook)
#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/writer/workbook_writer.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/tests/invoke_in_process.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace ondrel;
using serde::Json;

int make_csv(const char* path, std::uint64_t megabytes) {
    std::ofstream out(path, std::ios::binary);
    out << "id,cliente,cidade,valor,nota\n";
    const std::uint64_t target = megabytes << 20;
    std::uint64_t written = 0;
    std::string block;
    std::uint32_t seed = 7;
    for (std::uint64_t id = 1; written < target; ++id) {
        seed = seed * 1103515245u + 12345u;
        block += std::to_string(id);
        block += seed % 5 == 0 ? ",\"Silva, Ana\"," : ",Cliente,";
        block += seed % 3 == 0 ? "São Paulo," : "Recife,";
        block += std::to_string(seed % 100000) + ".25,";
        block += seed % 7 == 0 ? "\"duas\nlinhas\"\r\n" : "\r\n";
        if (block.size() > (1 << 20)) {
            out << block;
            written += block.size();
            block.clear();
        }
    }
    out << block;
    return 0;
}

int make_xlsx(const char* path, std::uint64_t cells) {
    constexpr std::uint64_t kColumns = 10;
    sheets::Sheet sheet = sheets::new_sheet("Dados");
    std::vector<sheets::Row> rows;
    std::vector<sheets::CellValue> values(kColumns);
    for (std::uint64_t r = 0; r < cells / kColumns; ++r) {
        for (std::uint64_t c = 0; c < kColumns; ++c) {
            values[c] = c % 2 == 0 ? sheets::CellValue::number(static_cast<double>(r * kColumns + c) / 4)
                                   : sheets::CellValue::string("texto " + std::to_string(r % 1000));
        }
        rows.push_back(sheets::row_from_values(values));
    }
    sheet.rows = sheets::RowList(std::move(rows));
    sheet.max_col = kColumns;
    auto bytes = sheets::writer::write_workbook(sheets::workbook_with_sheet(sheets::default_workbook(), std::move(sheet)));
    if (!bytes) {
        std::fprintf(stderr, "%s\n", bytes.error().message().c_str());
        return 1;
    }
    std::ofstream(path, std::ios::binary) << *bytes;
    return 0;
}

// Runs one command in this process, as the headless host would, and prints its error if any.
int invoke(const std::string& command, Json args) {
    testing::TempDir data;
    auto host = std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    // Only the export opens its workbook under the application database.
    if (command == "sheets_export_csv") {
        host->state().manage(std::make_shared<storage::DbState>(std::move(*storage::open_database(data.path()))));
    }
    app::commands::Dispatcher dispatcher([](std::function<void()> f) { f(); });
    const auto reply = app::testing::invoke_in_process(*host, dispatcher, command, std::move(args));
    if (!reply || reply->kind == platform::Reply::Kind::Error) {
        std::fprintf(stderr, "%s\n", reply ? reply->json.c_str() : "(sem resposta)");
        return 1;
    }
    std::printf("%s\n", reply->json.substr(0, 200).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--make-csv") == 0) return make_csv(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (argc == 4 && std::strcmp(argv[1], "--make-xlsx") == 0) return make_xlsx(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (argc == 3 && std::strcmp(argv[1], "--count") == 0) {
        return invoke("sheets_csv_contar_linhas", Json::object({{"id", "bench"}, {"path", argv[2]}, {"delimiter", ","}}));
    }
    if (argc == 4 && std::strcmp(argv[1], "--export") == 0) {
        return invoke("sheets_export_csv", Json::object({{"path", argv[2]}, {"sheet", "Dados"}, {"outPath", argv[3]}}));
    }
    std::fprintf(stderr, "usage: bench_sheet_csv [--make-csv PATH MB | --make-xlsx PATH CELLS | --count CSV | --export XLSX OUT]\n");
    return 2;
}
