// Saving edits into the database file: one transaction, deletes first, assigned keys, and the
// file left as it was on every failure.
#include "sheets/sqlite_file/salvamento.hpp"

#include "sheets/tests/sqlite_file/banco_de_teste.hpp"

#include <fstream>

namespace ondrel::sheets::sqlite_file {
namespace {

using namespace teste;

class SalvamentoSqlite : public ::testing::Test {
public:
    void SetUp() override {
        criar_banco(caminho, R"(
            CREATE TABLE itens (id INTEGER PRIMARY KEY, nome TEXT UNIQUE, qtd INTEGER);
            INSERT INTO itens VALUES (1, 'a', 10), (2, 'b', 20), (3, 'c', 30);
            CREATE TABLE par (x TEXT, y INTEGER, v TEXT, PRIMARY KEY (x, y));
            INSERT INTO par VALUES ('k', 1, 'um'), ('k', 2, 'dois');
            CREATE TABLE arquivos (id INTEGER PRIMARY KEY, dados BLOB);
        )");
        auto livro = abrir_sqlite(caminho, kLinhasDaGrade, kLinhasDaGrade);
        ASSERT_TRUE(livro.has_value()) << livro.error().message();
        aberto = std::move(*livro);
    }

    std::vector<Row>& linhas(std::string_view aba) {
        return editadas.at(*find_sheet_index(editadas, aba)).rows.make_mut();
    }

    ResultadoSqlite<ResumoDoSalvamento> salvar() { return salvar_sqlite(*aberto.origem_sqlite, aberto.sheets, editadas); }

    std::vector<std::string> itens() { return linhas_do_banco(caminho, "SELECT id, nome, qtd FROM itens ORDER BY id"); }

    ondrel::testing::TempDir dir;
    std::filesystem::path caminho = dir / "loja.sqlite";
    Workbook aberto;
    std::vector<Sheet> editadas;

    void copiar() { editadas = aberto.sheets; }
};

TEST_F(SalvamentoSqlite, NothingChangedLeavesTheFileUnopened) {
    copiar();
    std::filesystem::remove(caminho);
    const auto r = salvar();
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ(*r, ResumoDoSalvamento{});
    EXPECT_FALSE(std::filesystem::exists(caminho));
}

TEST_F(SalvamentoSqlite, EditsReachTheFileAndAssignedKeysComeBack) {
    copiar();
    auto& it = linhas("itens");
    it[1].cells[2] = Cell(n(11));                          // update of one column
    it[2] = Row{};                                         // cleared: delete
    it.push_back(linha({vazio(), t("d"), n(40)}));         // new, key left to the database
    it.push_back(linha({n(9), t("e"), vazio()}));          // new with its own key
    auto& par = linhas("par");
    par[2].cells[2] = Cell(t("DOIS"));
    linhas("arquivos").push_back(linha({vazio(), t("Binário (3 bytes)")}));  // nothing but a blob to write
    const auto r = salvar();
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ(r->updates, 2u);
    EXPECT_EQ(r->inserts, 3u);
    EXPECT_EQ(r->deletes, 1u);
    EXPECT_EQ(r->chaves_atribuidas,
              (std::vector<ChaveAtribuida>{{"itens", 4, 0, 4}, {"arquivos", 1, 0, 1}}));
    EXPECT_EQ(itens(), (std::vector<std::string>{"1|a|11", "3|c|30", "4|d|40", "9|e|NULL"}));
    EXPECT_EQ(linhas_do_banco(caminho, "SELECT * FROM par ORDER BY y"), (std::vector<std::string>{"k|1|um", "k|2|DOIS"}));
    EXPECT_EQ(linhas_do_banco(caminho, "SELECT id, dados FROM arquivos"), (std::vector<std::string>{"1|NULL"}));
}

TEST_F(SalvamentoSqlite, AKeyFreedByADeleteCanBeTakenInTheSameSave) {
    copiar();
    auto& it = linhas("itens");
    it[1] = Row{};
    it.push_back(linha({n(4), t("a"), n(1)}));  // the UNIQUE name of the deleted record
    const auto r = salvar();
    ASSERT_TRUE(r.has_value()) << r.error().message();
    EXPECT_EQ(itens(), (std::vector<std::string>{"2|b|20", "3|c|30", "4|a|1"}));
}

TEST_F(SalvamentoSqlite, FailuresLeaveTheDatabaseAsItWas) {
    struct Caso {
        std::string nome;
        std::function<void(SalvamentoSqlite&)> preparar;
        std::string_view codigo;
        std::string mensagem;  // empty: not checked
    };
    const Caso casos[] = {
        {"terceira instrução viola UNIQUE",
         [](SalvamentoSqlite& s) {
             auto& it = s.linhas("itens");
             it[1].cells[2] = Cell(n(1));
             it[2].cells[2] = Cell(n(2));
             it[3].cells[1] = Cell(t("a"));
         },
         "banco", "UNIQUE constraint failed: itens.nome"},
        {"registro apagado por outro programa",
         [](SalvamentoSqlite& s) {
             s.linhas("itens")[1].cells[2] = Cell(n(99));
             s.linhas("itens")[3].cells[2] = Cell(n(98));
             criar_banco(s.caminho, "DELETE FROM itens WHERE id = 3;");
         },
         "banco", "o registro de chave 3 de \"itens\" não existe mais no banco; nada foi gravado"},
        {"arquivo trocado por outro que não é banco",
         [](SalvamentoSqlite& s) {
             s.linhas("itens")[1].cells[2] = Cell(n(99));
             std::filesystem::remove(s.caminho);
             std::ofstream(s.caminho) << "isto não é um banco de dados SQLite";
         },
         "nao_e_sqlite", ""},
    };
    for (const auto& c : casos) {
        std::filesystem::remove(caminho);
        SetUp();
        copiar();
        c.preparar(*this);
        const auto depois_de_preparar = itens();
        const auto r = salvar();
        ASSERT_FALSE(r.has_value()) << c.nome;
        EXPECT_EQ(r.error().codigo(), c.codigo) << c.nome;
        if (!c.mensagem.empty()) {
            const auto* banco = std::get_if<SqliteSaveError::Banco>(&r.error().v);
            ASSERT_NE(banco, nullptr) << c.nome;
            EXPECT_NE(banco->mensagem.find(c.mensagem), std::string::npos) << c.nome << ": " << banco->mensagem;
        }
        EXPECT_EQ(itens(), depois_de_preparar) << c.nome;
        EXPECT_NE(depois_de_preparar, (std::vector<std::string>{})) << c.nome;
    }
}

TEST_F(SalvamentoSqlite, AnotherWriterMakesTheSaveBusy) {
    copiar();
    linhas("itens")[1].cells[2] = Cell(n(99));
    auto outro = storage::sqlite::Connection::open(caminho);
    ASSERT_TRUE(outro.has_value());
    ASSERT_TRUE(outro->execute_batch("BEGIN IMMEDIATE; UPDATE itens SET qtd = 0 WHERE id = 2;").has_value());
    const auto inicio = std::chrono::steady_clock::now();
    const auto r = salvar();
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(1400));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().codigo(), "ocupado");
    ASSERT_TRUE(outro->execute_batch("ROLLBACK").has_value());
    EXPECT_EQ(itens(), (std::vector<std::string>{"1|a|10", "2|b|20", "3|c|30"}));
}

TEST(ClausulaWhere, KeyItemsAreNumberedFromTheGivenParameter) {
    EXPECT_EQ(clausula_where({{"id", ValorSql(std::int64_t{1})}}, 2), "\"id\" IS ?2");
    EXPECT_EQ(clausula_where({{"x", ValorSql("k")}, {"a\"b", ValorSql()}}, 1), "\"x\" IS ?1 AND \"a\"\"b\" IS ?2");
}

}  // namespace
}  // namespace ondrel::sheets::sqlite_file
