// An SQLite database as a workbook: opening a 1,000,000-row, 8-column table timed as a whole
// process beside the sqlite3 program printing the same table as CSV to /dev/null, and 10,000
// updates through gravar_mudancas beside the program running the same statements in one
// transaction; then the in-process time of calcular_mudancas for 1,000 edits over that table.
// Last, a CSV file of 2,000,000 records opened as query data (the command's body: sweep, load,
// preview) beside the program's .import into a fresh database.
// A small program, not a Google Benchmark: each whole-process figure is one process.
//
//   bench_sheet_sqlite                 the comparison (writes its databases under /tmp)
//   bench_sheet_sqlite --abrir DB      opens DB as a workbook
//   bench_sheet_sqlite --gravar DB     runs the 10,000 updates against DB
//   bench_sheet_sqlite --criar DB      writes the 1,000,000-row table into DB, and the updates as
//                                      SQL into DB.sql, for timing the two modes from outside
//   bench_sheet_sqlite --dados CSV DIR opens CSV as query data with DIR as the data folder
#include "sheets/sqlite_file/salvamento.hpp"
#include "src/commands/sheets_consulta/dados.hpp"
#include "storage/sqlite/connection.hpp"

#include "best_time.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace ondrel::sheets;
using namespace ondrel::sheets::sqlite_file;

constexpr int kLinhas = 1'000'000;
constexpr int kAtualizacoes = 10'000;

std::vector<MudancaDeLinha> atualizacoes() {
    std::vector<MudancaDeLinha> out;
    for (int i = 0; i < kAtualizacoes; ++i) {
        const std::int64_t id = 1 + static_cast<std::int64_t>(i) * 97 % kLinhas;
        out.emplace_back(Atualizar{"t", {"a", "c"}, {std::string("novo ") + std::to_string(i), std::int64_t{i}},
                                   {{"id", ValorSql(id)}}});
    }
    return out;
}

std::string sql_das_atualizacoes() {
    std::string sql = "BEGIN IMMEDIATE;\n";
    for (int i = 0; i < kAtualizacoes; ++i) {
        const std::int64_t id = 1 + static_cast<std::int64_t>(i) * 97 % kLinhas;
        sql += "UPDATE \"t\" SET \"a\" = 'novo " + std::to_string(i) + "', \"c\" = " + std::to_string(i) +
               " WHERE \"id\" IS " + std::to_string(id) + ";\n";
    }
    return sql + "COMMIT;\n";
}

bool criar(const fs::path& banco) {
    fs::remove(banco);
    auto db = ondrel::storage::sqlite::Connection::open(banco);
    if (!db) return false;
    return db->execute_batch(R"(
        CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b REAL, c INTEGER, d TEXT, e TEXT, f BOOLEAN, g TEXT);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
        INSERT INTO t SELECT i, 'nome ' || i, i * 1.5, i % 1000, 'cidade ' || (i % 500),
            date('2020-01-01', '+' || (i % 2000) || ' days'), i % 2, hex(i) FROM n;
    )").has_value();
}

int abrir(const char* banco) {
    const auto livro = abrir_sqlite(banco, kLinhasDaGrade, kLinhasDaGrade);
    if (!livro) {
        std::fprintf(stderr, "%s\n", livro.error().message().c_str());
        return 1;
    }
    return livro->sheets.at(0).rows.size() == kLinhas + 1 ? 0 : 1;
}

int gravar(const char* banco) {
    auto db = ondrel::storage::sqlite::Connection::open(banco);
    if (!db) return 1;
    const auto r = gravar_mudancas(*db, atualizacoes());
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error().message().c_str());
        return 1;
    }
    return r->updates == kAtualizacoes ? 0 : 1;
}

constexpr int kRegistrosDoCsv = 2'000'000;

bool escrever_csv(const fs::path& csv) {
    std::ofstream out(csv, std::ios::binary);
    out << "id,valor,nome,quando\n";
    for (int i = 1; i <= kRegistrosDoCsv; ++i) {
        out << i << ',' << (i * 7) % 1000 << ".25,cliente " << i % 977 << ",2024-01-" << 10 + i % 20 << '\n';
    }
    return static_cast<bool>(out);
}

int dados(const char* csv, const char* pasta) {
    ondrel::sheets::CsvImportOptions opcoes;
    opcoes.has_header = true;
    const auto r = ondrel::app::sheets_consulta::abrir_csv_como_dados("bench", pasta, csv, false, opcoes);
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error().c_str());
        return 1;
    }
    return r->dados.total_de_linhas == kRegistrosDoCsv ? 0 : 1;
}

double processo_ms(const std::string& comando) {
    return ondrel::bench::best_ms(3, [&] {
        if (std::system(comando.c_str()) != 0) std::fprintf(stderr, "falhou: %s\n", comando.c_str());
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--abrir") return abrir(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--gravar") return gravar(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--dados") return dados(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--criar") {
        std::ofstream(std::string(argv[2]) + ".sql") << sql_das_atualizacoes();
        return criar(argv[2]) ? 0 : 1;
    }

    const fs::path pasta = fs::temp_directory_path() / "ondrel-bench-sqlite";
    fs::create_directories(pasta);
    const fs::path banco = pasta / "t.sqlite";
    if (!criar(banco)) {
        std::fprintf(stderr, "não criou %s\n", banco.c_str());
        return 1;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string q = "'" + banco.string() + "'";

    const double nosso_abrir = processo_ms(self + " --abrir " + q);
    const double cli_abrir = processo_ms("sqlite3 -csv " + q + " 'SELECT * FROM t' > /dev/null");
    std::printf("abrir_sqlite 1,000,000 x 8: %.0f ms; sqlite3 -csv: %.0f ms; ratio %.2f\n", nosso_abrir, cli_abrir,
                nosso_abrir / cli_abrir);

    std::ofstream(pasta / "updates.sql") << sql_das_atualizacoes();
    const double nosso_gravar = processo_ms(self + " --gravar " + q);
    const double cli_gravar = processo_ms("sqlite3 " + q + " < '" + (pasta / "updates.sql").string() + "'");
    std::printf("gravar_mudancas 10,000 updates: %.0f ms; sqlite3: %.0f ms; ratio %.2f\n", nosso_gravar, cli_gravar,
                nosso_gravar / cli_gravar);

    auto livro = abrir_sqlite(banco, kLinhasDaGrade, kLinhasDaGrade);
    if (!livro) return 1;
    std::vector<Sheet> editadas = livro->sheets;
    auto& rows = editadas[0].rows.make_mut();
    for (int i = 0; i < 1000; ++i) rows[1 + static_cast<std::size_t>(i) * 997 % kLinhas].cells[1] = Cell(CellValue::string("x"));
    std::size_t n = 0;
    const double calc = ondrel::bench::best_ms(3, [&] {
        const auto m = calcular_mudancas(*livro->origem_sqlite, livro->sheets, editadas);
        n = m ? m->size() : 0;
    });
    std::printf("calcular_mudancas 1,000 edits over 1,000,000 rows: %.0f ms (%zu changes)\n", calc, n);

    const fs::path csv = pasta / "dados.csv";
    if (!escrever_csv(csv)) return 1;
    const std::string c = "'" + csv.string() + "'";
    const std::string dados_app = (pasta / "app").string();
    // Each run starts from an empty folder, as the program's import starts from a fresh database.
    const double nosso_dados = processo_ms("rm -rf '" + dados_app + "' && " + self + " --dados " + c + " '" + dados_app + "'");
    const std::string fresco = "'" + (pasta / "fresco.sqlite").string() + "'";
    const double cli_dados = processo_ms("rm -f " + fresco + " && sqlite3 " + fresco + " '.import --csv " + csv.string() + " dados'");
    std::printf("CSV of 2,000,000 records as query data: %.0f ms; sqlite3 .import: %.0f ms; ratio %.2f\n", nosso_dados,
                cli_dados, nosso_dados / cli_dados);
    fs::remove_all(pasta);
    return 0;
}
