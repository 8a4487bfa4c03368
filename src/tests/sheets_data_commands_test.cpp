// The CSV, JSON and Parquet commands of the spreadsheet as the front end calls them: the measure
// of a CSV file with its progress and cancellation, head and whole reads, CSV text parsed into a
// sheet, exports and saves as CSV or TSV, recovery copies reopened, JSON and Parquet imports, and
// the unavailable database query. The dispatcher runs in the test's process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "sheets/api/construction.hpp"
#include "sheets/tests/dados/parquet_builder.hpp"
#include "sheets/writer/workbook_writer.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/commands/sheets_consulta/registry.hpp"
#include "src/tests/invoke_in_process.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::commands {
namespace {
namespace fs = std::filesystem;
using serde::Json;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void write(const fs::path& p, std::string_view bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class SheetsDataCommands : public ::testing::Test {
protected:
    // "ok: <result as JSON text>" or the error text.
    std::string run(std::string command, Json args) {
        return app::testing::invoke_in_process_text(*host_, dispatcher_, command, std::move(args));
    }
    fs::path file(std::string_view name, std::string_view bytes) {
        const fs::path p = temp_.path() / name;
        write(p, bytes);
        return p;
    }
    std::string path(std::string_view name) const { return (temp_.path() / name).string(); }

    ondrel::testing::TempDir temp_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(SheetsDataCommands, CountingAFile) {
    const struct {
        std::string bytes;
        std::string delimiter;
        std::string answer;
    } cases[] = {
        {"", ",", R"(ok: {"registros":0,"colunas":0,"bytes":0})"},
        {"a,b\r\nc,d", ",", R"(ok: {"registros":2,"colunas":2,"bytes":8})"},
        {"a,b\n\n", ",", R"(ok: {"registros":2,"colunas":2,"bytes":5})"},
        {"\"x,\ny\",z\n", ",", R"(ok: {"registros":1,"colunas":2,"bytes":9})"},
        {"a,b,c\n", ";", R"(ok: {"registros":1,"colunas":1,"bytes":6})"},
        {"a\tb\n", "\t", R"(ok: {"registros":1,"colunas":2,"bytes":4})"},
        {"a", "€", "delimitador inválido: '€'"},
        {"a", ",,", "argumento inválido \"delimiter\" do comando sheets_csv_contar_linhas: esperado um único caractere"},
        {"a", "", "argumento inválido \"delimiter\" do comando sheets_csv_contar_linhas: esperado um único caractere"},
    };
    for (const auto& c : cases) {
        const fs::path p = file("c.csv", c.bytes);
        EXPECT_EQ(run("sheets_csv_contar_linhas", Json::object({{"id", "c1"}, {"path", p.string()}, {"delimiter", c.delimiter}})),
                  c.answer)
            << c.bytes;
        EXPECT_EQ(run("sheets_consulta_progresso", Json::object({{"id", "c1"}})), "ok: null") << "registro ficou para trás";
    }
    EXPECT_EQ(run("sheets_csv_contar_linhas", Json::object({{"id", "c1"}, {"path", path("falta.csv")}, {"delimiter", ","}})),
              "falha ao ler o CSV: No such file or directory (os error 2)");
    EXPECT_EQ(run("sheets_consulta_cancelar", Json::object({{"id", "c1"}})), "ok: false");
}

// A count reads a pipe the test feeds: the progress grows as lines arrive, and a cancel ends the
// count with "cancelado" at the next piece, after which the id is gone.
TEST_F(SheetsDataCommands, ProgressAndCancellationOfARunningCount) {
    const fs::path pipe = temp_.path() / "fluxo.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string answer;
    std::thread count([&] {
        answer = run("sheets_csv_contar_linhas", Json::object({{"id", "longa"}, {"path", pipe.string()}, {"delimiter", ","}}));
    });
    std::ofstream feed(pipe, std::ios::binary);
    const auto progress_reaches = [&](std::string_view expected) {
        for (int i = 0; i < 500; ++i) {
            if (run("sheets_consulta_progresso", Json::object({{"id", "longa"}})) == expected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    for (int i = 0; i < 10; ++i) feed << "a,b\n";
    feed.flush();
    EXPECT_TRUE(progress_reaches("ok: 10"));
    for (int i = 0; i < 5; ++i) feed << "c,d\n";
    feed.flush();
    EXPECT_TRUE(progress_reaches("ok: 15"));
    EXPECT_EQ(run("sheets_consulta_cancelar", Json::object({{"id", "longa"}})), "ok: true");
    feed << "e,f\n";
    feed.flush();
    count.join();
    EXPECT_EQ(answer, "cancelado");
    EXPECT_EQ(run("sheets_consulta_progresso", Json::object({{"id", "longa"}})), "ok: null");
    EXPECT_EQ(run("sheets_consulta_cancelar", Json::object({{"id", "longa"}})), "ok: false");
}

TEST(ConsultasEmAndamento, TheEndOfAJobLeavesALaterJobOfTheSameIdInPlace) {
    auto first = std::make_unique<sheets_consulta::ConsultaRegistrada>("mesmo");
    {
        const auto second = sheets_consulta::registrar_consulta("mesmo");
        second.controle().progresso->store(7);
        first.reset();
        EXPECT_EQ(sheets_consulta::progresso_da_consulta("mesmo"), 7U);
        EXPECT_TRUE(sheets_consulta::cancelar_consulta("mesmo"));
        EXPECT_TRUE(second.controle().cancelar->load());
    }
    EXPECT_EQ(sheets_consulta::progresso_da_consulta("mesmo"), std::nullopt);
}

TEST_F(SheetsDataCommands, ReadingTheHeadAndTheWholeFile) {
    // Two mebibytes of 16-byte lines: the default head is the first mebibyte, whole lines only.
    std::string lines;
    while (lines.size() < (2U << 20)) lines += "0123456789,abcd\n";
    const fs::path big = file("grande.csv", lines);
    const std::string head = run("sheets_read_csv_head", Json::object({{"path", big.string()}, {"encoding", "utf-8"}}));
    auto parsed = serde::parse_json(std::string_view(head).substr(4));
    ASSERT_TRUE(parsed && parsed->is_string()) << head.substr(0, 80);
    EXPECT_EQ(parsed->as_string(), std::string_view(lines).substr(0, 1 << 20));

    const fs::path latin = file("latin.csv", "caf\xE9\n");
    const struct {
        std::string command;
        Json args;
        std::string answer;
    } cases[] = {
        {"sheets_read_csv_head", Json::object({{"path", latin.string()}, {"encoding", "windows-1252"}, {"maxBytes", 3}}),
         "ok: \"caf\""},
        {"sheets_read_csv_head", Json::object({{"path", latin.string()}, {"encoding", "windows-1252"}, {"maxBytes", Json()}}),
         "ok: \"café\\n\""},
        {"sheets_read_csv_file", Json::object({{"path", latin.string()}, {"encoding", "windows-1252"}}), "ok: \"café\\n\""},
        {"sheets_read_csv_file", Json::object({{"path", latin.string()}, {"encoding", "utf-8"}}), "ok: \"caf\xEF\xBF\xBD\\n\""},
        {"sheets_read_csv_file", Json::object({{"path", path("falta.csv")}, {"encoding", "utf-8"}}),
         "falha ao ler o CSV " + path("falta.csv") + ": No such file or directory (os error 2)"},
        {"sheets_read_csv_head", Json::object({{"path", path("falta.csv")}, {"encoding", "utf-8"}}),
         "falha ao ler o CSV " + path("falta.csv") + ": No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.command, c.args), c.answer) << c.command << " " << serde::to_json_text(c.args);
    // An encoding outside the list and a negative byte budget are argument errors.
    EXPECT_NE(run("sheets_read_csv_file", Json::object({{"path", latin.string()}, {"encoding", "latin1"}})).find("encoding"),
              std::string::npos);
    EXPECT_NE(run("sheets_read_csv_head", Json::object({{"path", latin.string()}, {"encoding", "utf-8"}, {"maxBytes", -1}}))
                  .find("maxBytes"),
              std::string::npos);
}

sheets::Sheet sample_sheet(std::string name) {
    sheets::Sheet sheet = sheets::new_sheet_owned(std::move(name));
    const sheets::CellValue first[] = {sheets::CellValue::string("a,b"), sheets::CellValue::number(1e20),
                                       sheets::CellValue::boolean(true)};
    const sheets::CellValue second[] = {sheets::CellValue::string(" x"), sheets::CellValue::number(-0.0)};
    sheet.rows = sheets::RowList(std::vector<sheets::Row>{sheets::row_from_values(first), sheets::Row{},
                                                          sheets::row_from_values(second)});
    sheet.max_col = 3;
    return sheet;
}

TEST_F(SheetsDataCommands, SavingASheetAsCsvOrTsv) {
    const std::string comma = "\"a,b\",100000000000000000000,TRUE\r\n,,\r\n x,0,";
    const std::string tab = "a,b\t100000000000000000000\tTRUE\r\n\t\t\r\n x\t0\t";
    const struct {
        std::string name;
        std::string csv;
    } cases[] = {{"dados.TSV", tab}, {"dados.tsv", tab}, {"dados.csv", comma}, {"dados.txt", comma},
                 {".tsv", comma},    {"dados.tsv.bak", comma}};
    const Json sheet = *serde::parse_json(serde::to_json(sample_sheet("Vendas")));
    for (const auto& c : cases) {
        EXPECT_EQ(run("sheets_save_sheet_csv", Json::object({{"sheet", sheet}, {"outPath", path(c.name)}})), "ok: null");
        EXPECT_EQ(slurp(temp_.path() / c.name), c.csv) << c.name;
    }
    // A sheet without all its rows is refused and the earlier file stays as it was.
    const fs::path earlier = file("parcial.csv", "antes");
    Json partial = sheet;
    partial.erase("rows_loaded");
    EXPECT_EQ(run("sheets_save_sheet_csv", Json::object({{"sheet", partial}, {"outPath", earlier.string()}})),
              "a planilha \"Vendas\" não chegou inteira — nada foi gravado");
    EXPECT_EQ(slurp(earlier), "antes");
    const std::string failed = run("sheets_save_sheet_csv", Json::object({{"sheet", sheet}, {"outPath", path("nada/x.csv")}}));
    EXPECT_TRUE(failed.starts_with("falha ao escrever '" + path("nada/x.csv") + "': ")) << failed;
}

TEST_F(SheetsDataCommands, ExportingASheetOfASavedWorkbook) {
    auto db = std::make_shared<storage::DbState>(std::move(*storage::open_database(temp_.path() / "app")));
    sheets::Workbook workbook = sheets::default_workbook();
    workbook.sheets.push_back(sample_sheet("Outra"));
    workbook.sheets.push_back(sample_sheet("Dados"));
    auto bytes = sheets::writer::write_workbook(workbook);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    const fs::path xlsx = file("livro.xlsx", *bytes);
    const fs::path out = file("saida.csv", std::string(200, 'z'));  // longer than the export: nothing of it may stay

    const auto export_csv = [&](std::string sheet, std::string out_path) {
        return run("sheets_export_csv", Json::object({{"path", xlsx.string()}, {"sheet", sheet}, {"outPath", out_path}}));
    };
    EXPECT_EQ(export_csv("Dados", out.string()), "estado não registrado para \"state\" do comando sheets_export_csv");
    host_->state().manage(db);
    EXPECT_EQ(export_csv("Dados", out.string()), "ok: null");
    EXPECT_EQ(slurp(out), "\"a,b\",100000000000000000000,TRUE\r\n,,\r\n x,0,");
    // Comma whatever the extension; names compare byte for byte.
    EXPECT_EQ(export_csv("Dados", path("saida.tsv")), "ok: null");
    EXPECT_EQ(slurp(temp_.path() / "saida.tsv"), slurp(out));
    EXPECT_EQ(export_csv("dados", out.string()), "planilha 'dados' não encontrada no workbook.");
    EXPECT_TRUE(export_csv("Dados", path("nada/x.csv")).starts_with("falha ao escrever '" + path("nada/x.csv") + "': "));
    EXPECT_TRUE(run("sheets_export_csv", Json::object({{"path", path("falta.xlsx")}, {"sheet", "Dados"}, {"outPath", out.string()}}))
                    .starts_with("falha ao ler o arquivo " + path("falta.xlsx")));

    try {
        auto guard = db->lock();
        throw std::runtime_error("falha com o banco travado");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(export_csv("Dados", out.string()), "lock DB: poisoned lock: another task failed inside");
}

TEST_F(SheetsDataCommands, ReopeningRecoveryCopies) {
    const struct {
        std::string file_name;
        std::string sheet_name;
    } cases[] = {
        {"Vendas [2024].autosave.1712345678.csv", "Vendas 2024"},
        {"Vendas.autosave-0123456789abcdef.1712345678.CSV", "Vendas"},
        {"dados.csv", "Plan1"},
        {"   .autosave.12.csv", "Plan1"},
        {"1234567890123456789012345678901234567890.autosave.5.csv", "1234567890123456789012345678901"},
    };
    for (const auto& c : cases) {
        const fs::path p = file(c.file_name, "1.5,texto\r\n2,\"a,b\"");
        const std::string answer = run("sheets_open_autosave_csv", Json::object({{"path", p.string()}}));
        ASSERT_TRUE(answer.starts_with("ok: ")) << answer;
        auto workbook = serde::from_json_text<sheets::Workbook>(std::string_view(answer).substr(4));
        ASSERT_TRUE(workbook.has_value()) << answer;
        ASSERT_EQ(workbook->sheets.size(), 1U);
        EXPECT_EQ(workbook->sheets[0].name, c.sheet_name) << c.file_name;
        // No header: the first line is the first row, and numbers with a point are numbers.
        EXPECT_EQ(sheets::cell_at(workbook->sheets[0], 0, 0)->value, sheets::CellValue::number(1.5));
        EXPECT_EQ(sheets::cell_at(workbook->sheets[0], 1, 1)->value, sheets::CellValue::string("a,b"));
    }
    const fs::path xlsx = file("x.autosave.12.xlsx", "1");
    EXPECT_EQ(run("sheets_open_autosave_csv", Json::object({{"path", xlsx.string()}})),
              "não é uma cópia CSV de recuperação: " + xlsx.string());
    const fs::path empty = file("vazio.autosave.1.csv", "");
    EXPECT_EQ(run("sheets_open_autosave_csv", Json::object({{"path", empty.string()}})), "CSV vazio (sem linhas detectadas)");
    EXPECT_EQ(run("sheets_open_autosave_csv", Json::object({{"path", path("falta.csv")}})),
              "falha ao ler '" + path("falta.csv") + "': No such file or directory (os error 2)");
}

TEST_F(SheetsDataCommands, ImportingCsvText) {
    const Json options = Json::object({{"delimiter", ";"}, {"decimal_separator", Json()}, {"has_header", true}, {"sheet_name", "Dados"}});
    const std::string answer = run("sheets_import_csv", Json::object({{"csvText", "nome;valor\nx;1,5"}, {"options", options}}));
    ASSERT_TRUE(answer.starts_with("ok: ")) << answer;
    auto sheet = serde::from_json_text<sheets::Sheet>(std::string_view(answer).substr(4));
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->name, "Dados");
    EXPECT_EQ(sheets::cell_at(*sheet, 1, 1)->value, sheets::CellValue::number(1.5));

    Json colon = options;
    colon.set("delimiter", ":");
    const struct {
        std::string text;
        Json options;
        std::string answer;
    } refusals[] = {
        {"", options, "CSV vazio (sem linhas detectadas)"},
        {"a", colon, "delimiter invalido: ':' (esperado ',', ';', TAB ou '|')"},
    };
    for (const auto& c : refusals) {
        EXPECT_EQ(run("sheets_import_csv", Json::object({{"csvText", c.text}, {"options", c.options}})), c.answer);
    }
}

TEST_F(SheetsDataCommands, ImportingJsonAndParquet) {
    const struct {
        std::string command;
        std::string name;
        std::string bytes;
        std::string sheet_name;
        std::string answer_start;
    } cases[] = {
        {"sheets_import_json", "um.json", R"({"a": 1})", "", R"(ok: {"estado":"pronta","dados":{"sheet":{"name":"JSON")"},
        {"sheets_import_json", "vazio.json", "[]", "x", R"(ok: {"estado":"erro","erro":{"codigo":"vazio"}})"},
        {"sheets_import_json", "bom.json", "\xEF\xBB\xBF  ", "x", R"(ok: {"estado":"erro","erro":{"codigo":"vazio"}})"},
        {"sheets_import_json", "numero.json", "[1]", "x", R"(ok: {"estado":"erro","erro":{"codigo":"nao_e_tabela"}})"},
        {"sheets_import_json", "quebrado.json", "\n\n[{\"a\": }]", "x",
         R"(ok: {"estado":"erro","erro":{"codigo":"sintaxe","linha":3,"coluna":8,)"},  // lines of the file
        {"sheets_import_parquet", "ruim.parquet", "nada disso", "x", R"(ok: {"estado":"erro","erro":{"codigo":"invalido","mensagem":)"},
    };
    for (const auto& c : cases) {
        const fs::path p = file(c.name, c.bytes);
        const std::string answer = run(c.command, Json::object({{"path", p.string()}, {"nomeDaAba", c.sheet_name}}));
        EXPECT_TRUE(answer.starts_with(c.answer_start)) << c.name << ": " << answer;
    }
    // No warning, no `avisos` key.
    EXPECT_EQ(run("sheets_import_json", Json::object({{"path", path("um.json")}, {"nomeDaAba", ""}})).find("avisos"), std::string::npos);
    EXPECT_EQ(run("sheets_import_json", Json::object({{"path", path("falta.json")}, {"nomeDaAba", "x"}})),
              R"(ok: {"estado":"erro","erro":{"codigo":"sintaxe","linha":0,"coluna":0,"mensagem":"falha ao ler o arquivo )" +
                  path("falta.json") + R"x(: No such file or directory (os error 2)"}})x");
    EXPECT_EQ(run("sheets_import_parquet", Json::object({{"path", path("falta.parquet")}, {"nomeDaAba", "x"}})).substr(0, 50),
              std::string(R"(ok: {"estado":"erro","erro":{"codigo":"io","mensagem":)").substr(0, 50));
    EXPECT_EQ(run("sheets_import_json", Json::object({{"path", path("um.json")}})),
              "argumento inválido \"nomeDaAba\" do comando sheets_import_json: chave obrigatória ausente");
}

// A Parquet file of one INT32 column "n" holding 0 .. rows - 1.
std::string parquet_of(std::size_t rows) {
    using namespace sheets::parquet::teste;
    Coluna n;
    n.nome = "n";
    for (std::size_t k = 0; k < rows; ++k) n.valores.emplace_back(plain_i32(static_cast<std::int32_t>(k)));
    Arquivo a;
    a.linhas_por_grupo = 1 << 20;
    a.colunas = {n};
    return a.montar();
}

TEST_F(SheetsDataCommands, ImportingParquetUpToTheRowsOfASheet) {
    const struct {
        std::size_t rows;
        std::size_t sheet_rows;
        std::string avisos;
    } cases[] = {
        {3, 4, ""},
        {1048575, 1048576, ""},
        {1048576, 1048576, R"(,"avisos":[{"codigo":"acima_da_grade","total":1048576,"grade":1048575}])"},
    };
    for (const auto& c : cases) {
        const fs::path p = file("t.parquet", parquet_of(c.rows));
        const std::string answer = run("sheets_import_parquet", Json::object({{"path", p.string()}, {"nomeDaAba", ""}}));
        ASSERT_TRUE(answer.starts_with(R"(ok: {"estado":"pronta","dados":{"sheet":{"name":"Parquet")")) << answer.substr(0, 120);
        const std::string tail = R"(,"tipos":["inteiro"],"total_de_linhas":)" + std::to_string(c.rows) + c.avisos + "}}";
        EXPECT_TRUE(answer.ends_with(tail)) << answer.substr(answer.size() - std::min<std::size_t>(answer.size(), 200));
        auto reply = serde::parse_json(std::string_view(answer).substr(4));
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ((*reply)["dados"]["sheet"]["rows"].size(), c.sheet_rows) << c.rows;
    }
}

TEST_F(SheetsDataCommands, TheDatabaseQueryIsUnavailableForAnyRequest) {
    for (const Json& pedido : {Json::object({{"sql", "select 1"}}), Json("texto"), Json(3), Json()}) {
        EXPECT_EQ(run("sheets_db_query", Json::object({{"pedido", pedido}})),
                  R"(ok: {"estado":"erro","erro":{"codigo":"indisponivel"}})");
    }
    EXPECT_EQ(run("sheets_db_query", Json::object()), "argumento inválido \"pedido\" do comando sheets_db_query: chave obrigatória ausente");
}

}  // namespace
}  // namespace ondrel::app::commands
