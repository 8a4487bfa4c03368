#include "sheets/consulta/csv_dados.hpp"

#include "sheets/consulta/mod.hpp"
#include "sheets/model/workbook.hpp"
#include "storage/sqlite/connection.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace ondrel::sheets::consulta {
namespace {

namespace fs = std::filesystem;

class CsvComoDados : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ondrel_csv_dados_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path arquivo(const std::string& bytes, const std::string& nome = "f.csv") const {
        const fs::path p = dir_ / nome;
        std::ofstream out(p, std::ios::binary);
        out << bytes;
        return p;
    }
    fs::path destino() const { return dir_ / "dados.db"; }

    // Each row of `sql` as "v|v|v" with SQLite's typeof in brackets: 1.5[real]|x[text].
    std::vector<std::string> linhas(const std::string& sql) const {
        auto db = storage::sqlite::Connection::open(destino());
        EXPECT_TRUE(db.has_value());
        auto stmt = db->prepare(sql);
        EXPECT_TRUE(stmt.has_value()) << sql;
        std::vector<std::string> out;
        while (stmt && *stmt->step()) {
            std::string row;
            for (int c = 0; c < stmt->column_count(); ++c) {
                if (c) row += '|';
                sqlite3_stmt* h = stmt->handle();
                const int type = sqlite3_column_type(h, c);
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(h, c));
                row += text ? text : "";
                row += type == SQLITE_INTEGER ? "[int]" : type == SQLITE_FLOAT ? "[real]" : type == SQLITE_TEXT ? "[text]" : "[null]";
            }
            out.push_back(row);
        }
        return out;
    }

    fs::path dir_;
};

CsvImportOptions opcoes(char32_t delimitador, bool cabecalho, std::string nome = "dados") {
    CsvImportOptions o;
    o.delimiter = delimitador;
    o.has_header = cabecalho;
    o.sheet_name = std::move(nome);
    return o;
}

std::string linha_de_campos(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += i ? ",x" : "x";
    return s + "\n";
}

TEST_F(CsvComoDados, CountsRecordsAndWidestLine) {
    struct Caso {
        std::string bytes;
        char32_t delimitador;
        ContagemDoCsv contagem;
    };
    const Caso casos[] = {
        {"", U',', {0, 0, 0}},
        {"a,b\r\nc", U',', {2, 2, 6}},
        {"a,b\n\n\n", U',', {3, 2, 6}},
        {"a\rb\r\n", U',', {2, 1, 5}},
        {"\"x,\ny\",z\n1", U',', {2, 2, 10}},        // a quoted line break and delimiter count nothing
        {"\"a\"\"b,c\",d", U',', {1, 2, 10}},       // a doubled quote leaves and re-enters
        {"a;b,c\n", U';', {1, 2, 6}},
        {"\"open,\n,\n", U',', {1, 1, 9}},          // an unclosed quote swallows the rest
        {"a\tb\tc", U'\t', {1, 3, 5}},
        // UTF-16LE and UTF-16BE after their marks: U+0A05 holds the bytes 05 0A, U+2C00 the byte 2C.
        {std::string("\xFF\xFE" "a\0,\0\x05\x0A\x00\x2C\n\0" "b\0", 14), U',', {2, 2, 14}},
        {std::string("\xFE\xFF\0a\0,\x0A\x05\x2C\x00\0\n\0b", 14), U',', {2, 2, 14}},
    };
    // Small pieces split a CR from its LF, a quote from its partner and a UTF-16 unit in two:
    // the scan carries its state over, so every piece size counts alike.
    for (const Caso& c : casos) {
        for (const std::size_t pedaco : {std::size_t{1}, std::size_t{2}, std::size_t{3}, kPedacoDaContagem}) {
            ControleDaConsulta controle;
            const auto contagem = contar_linhas_csv(arquivo(c.bytes), c.delimitador, controle, pedaco);
            ASSERT_TRUE(contagem.has_value()) << c.bytes;
            EXPECT_EQ(*contagem, c.contagem) << c.bytes << " em pedaços de " << pedaco;
        }
    }
}

// The count settles 64 bytes at a time where it can; one byte at a time it takes none of
// those shortcuts. Both must agree on text dense with quotes, line ends and delimiters.
TEST_F(CsvComoDados, BlockScanAgreesWithTheByteScan) {
    std::uint32_t semente = 2024;
    const auto proximo = [&] { return semente = semente * 1103515245u + 12345u; };
    for (const std::string_view alfabeto : {std::string_view("aaaaaaa,,;\"\n\r"), std::string_view("abcdefghij,\n"),
                                            std::string_view("a\t\t\"\"\r\n")}) {
        std::string bytes;
        for (int k = 0; k < 40000; ++k) bytes += alfabeto[(proximo() >> 16) % alfabeto.size()];
        const fs::path caminho = arquivo(bytes);
        for (const char32_t delimitador : {U',', U'\t', U'"', U'\n'}) {
            ControleDaConsulta controle;
            const auto um_a_um = contar_linhas_csv(caminho, delimitador, controle, 1);
            const auto em_blocos = contar_linhas_csv(caminho, delimitador, controle, 4099);
            ASSERT_TRUE(um_a_um.has_value() && em_blocos.has_value());
            EXPECT_EQ(*em_blocos, *um_a_um) << alfabeto << " delimitador " << static_cast<std::uint32_t>(delimitador);
        }
    }
}

TEST_F(CsvComoDados, RefusalsAndTheirTexts) {
    struct Caso {
        std::string bytes;
        CsvImportOptions opcoes;
        bool cancelado;
        std::string mensagem;
    };
    const Caso casos[] = {
        {"", opcoes(U',', false), false, "CSV vazio"},
        {"a", opcoes(U':', false), false, "delimitador inválido: ':'"},
        {"a", opcoes(U',', false), true, "cancelado"},
        {linha_de_campos(1901), opcoes(U',', false), false,
         "falha no banco temporário: o CSV tem 1901 colunas; o máximo é 1900"},
    };
    for (const Caso& c : casos) {
        ControleDaConsulta controle;
        controle.cancelar->store(c.cancelado);
        const auto dados = csv_como_dados(arquivo(c.bytes), false, c.opcoes, destino(), 0, controle);
        ASSERT_FALSE(dados.has_value()) << c.mensagem;
        EXPECT_EQ(dados.error().message(), c.mensagem);
        // Every one of these is found before the database is touched.
        EXPECT_FALSE(fs::exists(destino())) << c.mensagem;
    }
    ControleDaConsulta controle;
    const auto ausente = csv_como_dados(dir_ / "nao_existe.csv", false, opcoes(U',', false), destino(), 0, controle);
    ASSERT_FALSE(ausente.has_value());
    EXPECT_EQ(ausente.error().message(), "falha ao ler o CSV: No such file or directory (os error 2)");
    const auto largo = contar_linhas_csv(arquivo("a"), U'€', controle);
    ASSERT_FALSE(largo.has_value());
    EXPECT_EQ(largo.error().message(), "delimitador inválido: '€'");
}

TEST_F(CsvComoDados, StoredValuesAndTheirTypes) {
    struct Caso {
        std::string bytes;
        CsvImportOptions opcoes;
        bool windows_1252;
        std::uint64_t colunas;
        std::vector<std::string> linhas;
    };
    const Caso casos[] = {
        {"1,5;x;3", opcoes(U';', false), false, 3, {"1.5[real]|x[text]|3[int]"}},
        {"=1+1,-5,007,12345678901234567\n1\n\n,\"a\nb\"\n", opcoes(U',', false), false, 4,
         {"'=1+1[text]|-5[int]|007[text]|1.23456789012346e+16[real]", "1[int]|[null]|[null]|[null]",
          "[null]|a\nb[text]|[null]|[null]"}},
        {"\n\n", opcoes(U',', false), false, 1, {}},
        {"caf\xE9;\x80", opcoes(U';', false), true, 2, {"caf\xC3\xA9[text]|\xE2\x82\xAC[text]"}},
        // The UTF-8 mark wins over windows-1252.
        {"\xEF\xBB\xBF" "caf\xC3\xA9", opcoes(U';', false), true, 1, {"caf\xC3\xA9[text]"}},
        // UTF-16LE and UTF-16BE with non-ASCII text: "ç,ਅ\n2,€".
        {std::string("\xFF\xFE\xE7\0,\0\x05\x0A\n\0" "2\0,\0\xAC\x20", 16), opcoes(U',', false), false, 2,
         {"\xC3\xA7[text]|\xE0\xA8\x85[text]", "2[int]|\xE2\x82\xAC[text]"}},
        {std::string("\xFE\xFF\0\xE7\0,\x0A\x05\0\n\0" "2\0,\x20\xAC", 16), opcoes(U',', false), false, 2,
         {"\xC3\xA7[text]|\xE0\xA8\x85[text]", "2[int]|\xE2\x82\xAC[text]"}},
    };
    for (const Caso& c : casos) {
        ControleDaConsulta controle;
        const auto dados = csv_como_dados(arquivo(c.bytes), c.windows_1252, c.opcoes, destino(), 0, controle);
        ASSERT_TRUE(dados.has_value()) << c.bytes << ": " << dados.error().message();
        EXPECT_EQ(dados->colunas, c.colunas) << c.bytes;
        EXPECT_EQ(dados->total_de_linhas, c.linhas.size()) << c.bytes;
        EXPECT_EQ(controle.progresso->load(), c.linhas.size());
        EXPECT_EQ(linhas("SELECT * FROM dados"), c.linhas) << c.bytes;
        EXPECT_TRUE(dados->previa.rows.empty());
        // A file of line breaks gives a table of the single column A.
        if (c.bytes == "\n\n") {
            EXPECT_EQ(linhas("SELECT name FROM pragma_table_info('__dados_base')"), std::vector<std::string>{"A[text]"});
        }
    }
}

TEST_F(CsvComoDados, WidestAllowedFileLoads) {
    ControleDaConsulta controle;
    const auto dados = csv_como_dados(arquivo(linha_de_campos(1900) + "1,2\n"), false, opcoes(U',', false), destino(), 0, controle);
    ASSERT_TRUE(dados.has_value()) << dados.error().message();
    EXPECT_EQ(dados->colunas, 1900U);
    EXPECT_EQ(linhas("SELECT COUNT(*), SUM(A), COUNT(" + letras_da_coluna(1899) + ") FROM dados"),
              std::vector<std::string>{"2[int]|1.0[real]|1[int]"});
}

TEST_F(CsvComoDados, HeaderNamesPreviewAndAmbiguousNames) {
    // "Preço" names column A; "a" in column B could also mean column A; "Total" is given twice;
    // the last header field has no name left.
    const std::string csv = "Preço,a,Total,Total,%%\n1,2,3,4,5\n\n6,7\n8,9,10,11,12,13\n";
    ControleDaConsulta controle;
    const auto dados = csv_como_dados(arquivo(csv), false, opcoes(U',', true, ""), destino(), 3, controle);
    ASSERT_TRUE(dados.has_value()) << dados.error().message();
    EXPECT_EQ(dados->colunas, 6U);
    EXPECT_EQ(dados->total_de_linhas, 3U);
    EXPECT_EQ(dados->cabecalhos, (std::vector<std::string>{"preco", "coluna_A", "coluna_B", "coluna_C", "coluna_D"}));
    EXPECT_EQ(dados->previa.name, "");
    EXPECT_EQ(dados->previa.max_col, 6U);
    const auto& previa = dados->previa.rows.get();
    ASSERT_EQ(previa.size(), 3U);
    EXPECT_EQ(previa[0].cells[0].value, CellValue::string("Preço"));
    EXPECT_EQ(previa[1].cells[4].value, CellValue::number(5));
    EXPECT_TRUE(previa[2].cells.empty());  // the blank line, as an empty row
    EXPECT_EQ(linhas("SELECT preco, coluna_D, F FROM dados ORDER BY A"),
              (std::vector<std::string>{"1[int]|4[int]|[null]", "6[int]|[null]|[null]", "8[int]|11[int]|13[int]"}));
    auto db = storage::sqlite::Connection::open(destino());
    ASSERT_TRUE(db.has_value());
    const std::vector<std::pair<std::string, std::vector<std::string>>> ambiguos = {{"a", {"A", "B"}}, {"total", {"C", "D"}}};
    EXPECT_EQ(ler_ambiguos(*db), ambiguos);

    // A query over the data database as its base reads the header names.
    OpcoesDaConsulta consulta;
    consulta.base = destino();
    const auto r = run_query(Workbook{}, "SELECT SUM(preco) AS s FROM dados", consulta, ControleDaConsulta{});
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->linhas.size(), 1U);
    EXPECT_EQ(r->linhas[0][0], CellValue::number(15));
}

TEST_F(CsvComoDados, CancelRaisedAtRow5000StopsAtTheCheckOfRow8192) {
    // A pipe lets the test hold the loader at row 5000: the writer hands the whole file to the
    // scan, then 5000 rows to the load, waits until they are inserted, raises the cancel and sends
    // the rest.
    // The load stops reading while the writer may still be sending the rest: that write must
    // fail, not end the test program.
    struct IgnorarSigpipe {
        void (*antes)(int) = std::signal(SIGPIPE, SIG_IGN);
        ~IgnorarSigpipe() { std::signal(SIGPIPE, antes); }
    } ignorar;
    const fs::path fifo = dir_ / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string primeiras;
    std::string resto;
    for (int i = 1; i <= 20000; ++i) (i <= 5000 ? primeiras : resto) += std::to_string(i) + ",x\n";
    ControleDaConsulta controle;
    // The scan overwrites this with its counts, and the load resets it to 0 only after the scan
    // has closed the pipe: 0 tells the writer that the load is the next reader.
    constexpr std::uint64_t kAntesDaVarredura = ~std::uint64_t{0};
    controle.progresso->store(kAntesDaVarredura);
    const auto esperar = [&](std::uint64_t valor) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (controle.progresso->load() != valor && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
    };
    std::thread escritor([&] {
        {
            std::ofstream out(fifo, std::ios::binary);
            out << primeiras << resto;
        }
        esperar(0);
        std::ofstream out(fifo, std::ios::binary);
        out << primeiras << std::flush;
        esperar(5000);
        controle.cancelar->store(true);
        out << resto;
    });
    const auto dados = csv_como_dados(fifo, false, opcoes(U',', false), destino(), 0, controle);
    escritor.join();
    ASSERT_FALSE(dados.has_value());
    EXPECT_EQ(dados.error().message(), "cancelado");
    EXPECT_EQ(controle.progresso->load(), 8192U);
}

}  // namespace
}  // namespace ondrel::sheets::consulta
