// What the registry keeps after a save (the sheets as the file now holds them, assigned keys
// filled in) and which files count as inside the application's data folder.
#include "sheets/sqlite_file/pasta_do_app.hpp"
#include "sheets/sqlite_file/salvamento.hpp"

#include "sheets/tests/sqlite_file/banco_de_teste.hpp"

#include <fmt/format.h>

#include <fstream>

namespace ondrel::sheets::sqlite_file {
namespace {

using namespace teste;

// "Itens" with a header and rows 1..n whose first cell is the prefix and the row number.
Sheet aba_numerada(std::string_view nome, std::size_t quantas, std::string_view prefixo, bool carregada) {
    Sheet s;
    s.name = std::string(nome);
    s.rows_loaded = carregada;
    std::vector<Row> linhas{linha({t("id"), t("nome")})};
    for (std::size_t r = 1; r <= quantas; ++r) linhas.push_back(linha({n(static_cast<double>(r)), t(std::string(prefixo) + std::to_string(r))}));
    s.rows = RowList(std::move(linhas));
    return s;
}

std::string primeira_e_ultima(const Sheet& s) {
    const auto& rows = s.rows.get();
    return fmt::format("{} linhas, {} .. {}", rows.size(), rows[1].cells[1].value.text(), rows.back().cells[1].value.text());
}

TEST(BaseDepoisDoSalvamento, PartlyLoadedSheetsTakeTheirLeadingRowsFromTheEdit) {
    const Sheet base = aba_numerada("Itens", 4999, "base", true);
    const struct {
        std::optional<std::uint64_t> carregadas;
        std::size_t editadas;
        bool carregada;
        std::string esperado;
    } casos[] = {
        // The client holds the table's first 200 rows (header included): those come from the edit.
        {200, 199, false, "5000 linhas, edit1 .. base4999"},
        {200, 149, false, "5000 linhas, edit1 .. base4999"},
        // Nothing tells which rows the client holds: the baseline stays.
        {std::nullopt, 199, false, "5000 linhas, base1 .. base4999"},
        // A fully loaded sheet is what was saved.
        {std::nullopt, 10, true, "11 linhas, edit1 .. edit10"},
    };
    for (const auto& c : casos) {
        TabelaDoSqlite tabela;
        tabela.aba = "Itens";
        tabela.linhas_carregadas = c.carregadas;
        const OrigemSqlite origem{"/x.sqlite", {tabela}};
        const Sheet editada = aba_numerada("Itens", c.editadas, "edit", c.carregada);
        const auto nova = base_depois_do_salvamento(origem, std::span(&base, 1), std::span(&editada, 1));
        ASSERT_EQ(nova.size(), 1U);
        EXPECT_EQ(primeira_e_ultima(nova[0]), c.esperado) << c.editadas;
    }
    // With 149 edited rows the edit ends at row 149 and the baseline goes on from row 150.
    TabelaDoSqlite tabela;
    tabela.aba = "Itens";
    tabela.linhas_carregadas = 200;
    const OrigemSqlite origem{"/x.sqlite", {tabela}};
    const Sheet editada = aba_numerada("Itens", 149, "edit", false);
    const auto nova = base_depois_do_salvamento(origem, std::span(&base, 1), std::span(&editada, 1));
    EXPECT_EQ(nova[0].rows.get()[149].cells[1].value.text(), "edit149");
    EXPECT_EQ(nova[0].rows.get()[150].cells[1].value.text(), "base150");
    // A sheet the user added has no baseline: kept as sent.
    const Sheet nova_aba = aba_numerada("Nova", 2, "n", false);
    EXPECT_EQ(base_depois_do_salvamento(origem, std::span(&base, 1), std::span(&nova_aba, 1)).at(0).rows.size(), 3U);
}

TEST(AplicarChavesAtribuidas, KeysLandAsPlainNumbersWhereTheRowsExist) {
    std::vector<Sheet> abas{aba_numerada("Itens", 12, "i", true), aba_numerada("Outra", 1, "o", true)};
    abas[0].rows.make_mut()[12].cells = {Cell(CellValue::string("sem chave"))};
    const std::vector<Sheet> antes = abas;
    const std::vector<ChaveAtribuida> chaves{
        {"Itens", 12, 3, 17},  // beyond the row's cells: empty cells fill the gap
        {"Itens", 40, 0, 99},  // beyond the sheet: skipped
        {"Nenhuma", 1, 0, 5},  // no such sheet: skipped
    };
    const auto depois = aplicar_chaves_atribuidas(abas, chaves);
    const auto& linha12 = depois[0].rows.get()[12].cells;
    ASSERT_EQ(linha12.size(), 4U);
    EXPECT_EQ(linha12[0].value, CellValue::string("sem chave"));
    EXPECT_EQ(linha12[1], Cell{});
    EXPECT_EQ(linha12[3], Cell(CellValue::number(17)));
    EXPECT_EQ(depois[0].rows.size(), 13U);
    EXPECT_EQ(depois[1], antes[1]);
    EXPECT_EQ(abas[0], antes[0]) << "the caller's copy shares rows and must not change";
}

TEST(DentroDaPasta, ComparesResolvedPathsNameByName) {
    ondrel::testing::TempDir dir;
    const auto pasta = dir / "app";
    std::filesystem::create_directories(pasta / "cache");
    std::filesystem::create_directories(dir / "app2");
    for (const auto& f : {pasta / "db.sqlite", pasta / "cache" / "x.sqlite", dir / "app2" / "y.sqlite", dir / "z.sqlite"}) {
        std::ofstream(f) << "x";
    }
    std::filesystem::create_symlink(pasta / "db.sqlite", dir / "atalho.sqlite");
    const struct {
        std::filesystem::path arquivo;
        bool dentro;
    } casos[] = {
        {pasta / "db.sqlite", true},
        {pasta / "cache" / "x.sqlite", true},
        {pasta / "cache" / ".." / "db.sqlite", true},
        {pasta, true},
        {dir / "atalho.sqlite", true},  // a link into the folder is inside
        {dir / "app2" / "y.sqlite", false},
        {dir / "z.sqlite", false},
        {pasta / "falta.sqlite", false},  // cannot be resolved
    };
    for (const auto& c : casos) EXPECT_EQ(dentro_da_pasta(pasta, c.arquivo), c.dentro) << c.arquivo;
    EXPECT_FALSE(dentro_da_pasta(dir / "sem_pasta", pasta / "db.sqlite"));
}

// A path as the user typed it, relative to the working folder, reads and writes that file.
TEST(CaminhoRelativo, OpensAndSavesTheFileOfTheWorkingFolder) {
    ondrel::testing::TempDir dir;
    criar_banco(dir / "loja.sqlite", "CREATE TABLE itens (id INTEGER PRIMARY KEY, nome TEXT); INSERT INTO itens VALUES (1, 'a');");
    const auto antes = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    auto livro = abrir_sqlite("loja.sqlite", kLinhasDaGrade, kLinhasDaGrade);
    std::optional<ResultadoSqlite<ResumoDoSalvamento>> salvo;
    if (livro) {
        std::vector<Sheet> editadas = livro->sheets;
        editadas[0].rows.make_mut()[1].cells[1] = Cell(CellValue::string("A"));
        salvo = salvar_sqlite(*livro->origem_sqlite, livro->sheets, editadas);
    }
    std::filesystem::current_path(antes);
    ASSERT_TRUE(livro.has_value()) << livro.error().message();
    EXPECT_EQ(livro->origem_sqlite->caminho, "loja.sqlite");
    ASSERT_TRUE(salvo && salvo->has_value());
    EXPECT_EQ(linhas_do_banco(dir / "loja.sqlite", "SELECT id, nome FROM itens"), std::vector<std::string>{"1|A"});
}

}  // namespace
}  // namespace ondrel::sheets::sqlite_file
