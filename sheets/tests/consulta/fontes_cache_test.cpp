#include "sheets/consulta/fontes.hpp"

#include "core/tests/temp_dir.hpp"
#include "sheets/consulta/mod.hpp"
#include "sheets/tests/formula/formula_fixture.hpp"
#include "storage/sqlite/connection.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace ondrel::sheets::consulta {
namespace {

namespace fs = std::filesystem;

fs::path escrever_arquivo(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

std::set<std::string> nomes_em(const fs::path& pasta) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta, ec)) out.insert(e.path().filename().string());
    return out;
}

FonteDaConsulta fonte(std::string nome, TipoDaFonte tipo, std::string caminho, std::optional<std::string> absoluto = std::nullopt) {
    return FonteDaConsulta{std::move(nome), tipo, std::move(caminho), std::move(absoluto)};
}

void tocar(const fs::path& p, long segundos) {
    const struct timespec vezes[2] = {{segundos, 0}, {segundos, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), vezes, 0), 0);
}

TEST(PreparacaoDaConsulta, CandidatePaths) {
    ondrel::testing::TempDir dir;
    const fs::path livro = dir / "livro";
    const fs::path perto = escrever_arquivo(livro / "dados" / "v.csv", "a\n1\n");
    const fs::path longe = escrever_arquivo(dir / "outro" / "v.csv", "a\n2\n");
    fs::create_directories(livro / "pasta.csv");
    struct Caso {
        std::string nome;
        FonteDaConsulta fonte;
        std::optional<fs::path> pasta;
        std::optional<fs::path> esperado;
    };
    const Caso casos[] = {
        {"relativo ao livro", fonte("v", TipoDaFonte::csv, "dados/v.csv"), livro, perto},
        {"relativo vence o absoluto", fonte("v", TipoDaFonte::csv, "dados/v.csv", longe.string()), livro, perto},
        {"relativo ausente cai no absoluto", fonte("v", TipoDaFonte::csv, "nao/v.csv", longe.string()), livro, longe},
        {"caminho absoluto", fonte("v", TipoDaFonte::csv, longe.string()), std::nullopt, longe},
        // The working folder is never a candidate, even when the file exists there.
        {"relativo sem livro", fonte("v", TipoDaFonte::csv, fs::relative(perto).string()), std::nullopt, std::nullopt},
        {"pasta não é arquivo", fonte("v", TipoDaFonte::csv, "pasta.csv"), livro, std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(resolver_caminho_da_fonte(c.fonte, c.pasta), c.esperado) << c.nome;

    ControleDaConsulta controle;
    const FonteDaConsulta ausentes[] = {fonte("m", TipoDaFonte::csv, "pasta.csv"),
                                         fonte("m", TipoDaFonte::csv, "x.csv", (dir / "y.csv").string())};
    for (const FonteDaConsulta& f : ausentes) {
        const auto r = preparar_consulta(std::span(&f, 1), livro, dir / "cache", controle);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error(), ErroDaConsulta(erro::FonteAusente{"m", f.absoluto.value_or(f.caminho)}));
    }
}

TEST(PreparacaoDaConsulta, CacheKeyTellsVersionsApart) {
    const VersaoDaFonte base{TipoDaFonte::csv, "/dados/ab/c.csv", 10, 1'000'000'000};
    const auto com = [&](auto muda) {
        VersaoDaFonte v = base;
        muda(v);
        return chave_do_cache(v);
    };
    const std::uint64_t chave = chave_do_cache(base);
    EXPECT_EQ(chave, com([](VersaoDaFonte& v) { v.caminho = "/dados/./ab//c.csv"; }));
    const std::uint64_t outras[] = {
        com([](VersaoDaFonte& v) { v.tipo = TipoDaFonte::tsv; }),
        com([](VersaoDaFonte& v) { v.caminho = "/dados/a/bc.csv"; }),
        com([](VersaoDaFonte& v) { v.tamanho = 11; }),
        com([](VersaoDaFonte& v) { v.modificado_ns = 1'000'000'001; }),
        com([](VersaoDaFonte& v) { v.modificado_ns.reset(); }),
    };
    for (const std::uint64_t k : outras) EXPECT_NE(k, chave);
    EXPECT_EQ(nome_do_cache(0xABC), "fonte-0000000000000abc.sqlite");
}

TEST(PreparacaoDaConsulta, ConvertsOnceAndReusesUntilTheFileChanges) {
    ondrel::testing::TempDir dir;
    const fs::path cache = dir / "cache";
    const fs::path csv = escrever_arquivo(dir / "m.csv", "a,b,c\td\n1,2,3\t4\n");
    tocar(csv, 1'700'000'000);
    ControleDaConsulta controle;
    const FonteDaConsulta uma[] = {fonte("m", TipoDaFonte::csv, csv.string())};

    const auto primeira = preparar_consulta(uma, std::nullopt, cache, controle);
    ASSERT_TRUE(primeira.has_value());
    ASSERT_EQ(primeira->size(), 1U);
    EXPECT_EQ((*primeira)[0].tabela, "dados");
    EXPECT_EQ((*primeira)[0].arquivo.parent_path(), cache);
    struct stat antes{};
    ASSERT_EQ(::stat((*primeira)[0].arquivo.c_str(), &antes), 0);

    const auto segunda = preparar_consulta(uma, std::nullopt, cache, controle);
    ASSERT_TRUE(segunda.has_value());
    EXPECT_EQ((*segunda)[0].arquivo, (*primeira)[0].arquivo);
    struct stat depois{};
    ASSERT_EQ(::stat((*segunda)[0].arquivo.c_str(), &depois), 0);
    EXPECT_EQ(depois.st_ino, antes.st_ino);  // not converted again
    EXPECT_EQ(nomes_em(cache).size(), 1U);

    // Touched, same content: a new cache file beside the old one.
    tocar(csv, 1'700'000'100);
    const auto tocada = preparar_consulta(uma, std::nullopt, cache, controle);
    ASSERT_TRUE(tocada.has_value());
    EXPECT_NE((*tocada)[0].arquivo, (*primeira)[0].arquivo);
    EXPECT_TRUE(fs::exists((*primeira)[0].arquivo));

    // The same file as csv and as tsv: two conversions, each split its own way.
    const FonteDaConsulta duas[] = {fonte("c", TipoDaFonte::csv, csv.string()), fonte("t", TipoDaFonte::tsv, csv.string())};
    const auto ambas = preparar_consulta(duas, std::nullopt, cache, controle);
    ASSERT_TRUE(ambas.has_value());
    ASSERT_NE((*ambas)[0].arquivo, (*ambas)[1].arquivo);
    Workbook vazio;
    OpcoesDaConsulta opcoes;
    opcoes.fontes = *ambas;
    const auto r = run_query(vazio, "SELECT c.A, c.C, t.A, t.B FROM c, t", opcoes, controle);
    ASSERT_TRUE(r.has_value()) << r.error().codigo();
    ASSERT_EQ(r->linhas.size(), 1U);
    EXPECT_EQ(r->linhas[0], (std::vector<CellValue>{CellValue::number(1), CellValue::string("3\t4"),
                                                     CellValue::string("1,2,3"), CellValue::number(4)}));
    for (const std::string& nome : nomes_em(cache)) EXPECT_TRUE(nome.ends_with(".sqlite")) << nome;
}

TEST(PreparacaoDaConsulta, FailuresLeaveNoPartialFile) {
    ondrel::testing::TempDir dir;
    const fs::path cache = dir / "cache";
    const fs::path bom = escrever_arquivo(dir / "bom.csv", "a\n1\n");
    const fs::path ruim = escrever_arquivo(dir / "ruim.json", "[1]");
    struct Caso {
        std::string nome;
        std::vector<FonteDaConsulta> fontes;
        bool cancelar;
        ErroDaConsulta erro;
    };
    const Caso casos[] = {
        {"conversão falha", {fonte("b", TipoDaFonte::csv, bom.string()), fonte("r", TipoDaFonte::json, ruim.string())}, false,
         erro::FonteInvalida{"r", "o JSON não é uma lista de registros"}},
        {"cancelada", {fonte("r", TipoDaFonte::json, escrever_arquivo(dir / "ok.json", "[{\"a\":1}]").string())}, true,
         erro::Cancelada{}},
        // Sources after a failing one are not looked at.
        {"para na primeira", {fonte("x", TipoDaFonte::csv, "nao.csv"), fonte("r", TipoDaFonte::json, ruim.string())}, false,
         erro::FonteAusente{"x", "nao.csv"}},
    };
    for (const Caso& c : casos) {
        ControleDaConsulta controle;
        controle.cancelar->store(c.cancelar);
        const auto r = preparar_consulta(c.fontes, dir.path(), cache, controle);
        ASSERT_FALSE(r.has_value()) << c.nome;
        EXPECT_EQ(r.error(), c.erro) << c.nome;
        for (const std::string& nome : nomes_em(cache)) EXPECT_FALSE(nome.ends_with(".parcial")) << c.nome << ": " << nome;
    }
    // The first case's csv stays converted.
    EXPECT_EQ(nomes_em(cache).size(), 1U);

    // A cache folder that cannot be made.
    escrever_arquivo(dir / "bloqueio", "");
    ControleDaConsulta controle;
    const FonteDaConsulta b[] = {fonte("b", TipoDaFonte::csv, bom.string())};
    const auto r = preparar_consulta(b, std::nullopt, dir / "bloqueio" / "cache", controle);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), ErroDaConsulta(erro::FonteInvalida{"b", "Not a directory (os error 20)"}));
}

TEST(PreparacaoDaConsulta, TheCommandsRules) {
    ondrel::testing::TempDir dir;
    const fs::path dados = dir / "dados";
    const fs::path externo = dir / "externo.db";
    {
        auto db = storage::sqlite::Connection::open(externo);
        ASSERT_TRUE(db.has_value());
        ASSERT_TRUE(db->execute_batch("CREATE TABLE metas (regiao TEXT, meta REAL); INSERT INTO metas VALUES ('Sul', 15);"));
        auto interno = storage::sqlite::Connection::open(escrever_arquivo(dados / "app.db", "").string());
        ASSERT_TRUE(interno.has_value());
    }
    ControleDaConsulta controle;
    // Only sqlite sources: no cache folder is made.
    const FonteDaConsulta so_sqlite[] = {fonte("ext", TipoDaFonte::sqlite, externo.string())};
    const auto anexadas = preparar_fontes_do_comando(so_sqlite, std::nullopt, dados, controle);
    ASSERT_TRUE(anexadas.has_value());
    EXPECT_EQ((*anexadas)[0].arquivo, externo);
    EXPECT_FALSE((*anexadas)[0].tabela.has_value());
    EXPECT_FALSE(fs::exists(pasta_do_cache_de_consultas(dados)));
    EXPECT_TRUE(preparar_fontes_do_comando({}, std::nullopt, std::nullopt, controle).value().empty());

    struct Caso {
        std::string nome;
        FonteDaConsulta fonte;
        std::optional<fs::path> dados;
        ErroDaConsulta erro;
    };
    const Caso casos[] = {
        {"sem pasta de dados", fonte("ext", TipoDaFonte::sqlite, externo.string()), std::nullopt,
         erro::Interno{"sem pasta de dados para as fontes"}},
        {"banco do app", fonte("app", TipoDaFonte::sqlite, (dados / "." / "app.db").string()), dados,
         erro::FonteInvalida{"app", "o banco interno do app não entra numa consulta"}},
    };
    for (const Caso& c : casos) {
        const auto r = preparar_fontes_do_comando(std::span(&c.fonte, 1), std::nullopt, c.dados, controle);
        ASSERT_FALSE(r.has_value()) << c.nome;
        EXPECT_EQ(r.error(), c.erro) << c.nome;
    }

    // The command's example: a sheet joined with a csv file next to the workbook.
    const fs::path livro = dir / "t";
    escrever_arquivo(livro / "metas.csv", "regiao,meta\nSul,15\nNorte,4\n");
    const Workbook vendas = formula::testing::workbook({{"vendas", {{"regiao", "valor"}, {"Sul", "10"}, {"Norte", "5"}}}});
    const FonteDaConsulta metas[] = {fonte("metas", TipoDaFonte::csv, "metas.csv")};
    auto preparadas = preparar_fontes_do_comando(metas, livro, dados, controle);
    ASSERT_TRUE(preparadas.has_value());
    OpcoesDaConsulta opcoes;
    opcoes.fontes = *preparadas;
    const auto r = run_query(vendas, "SELECT v.regiao, v.valor, m.meta FROM vendas v JOIN metas m ON m.regiao = v.regiao ORDER BY 1",
                             opcoes, controle);
    ASSERT_TRUE(r.has_value()) << r.error().codigo();
    EXPECT_EQ(r->linhas, (std::vector<std::vector<CellValue>>{
                             {CellValue::string("Norte"), CellValue::number(5), CellValue::number(4)},
                             {CellValue::string("Sul"), CellValue::number(10), CellValue::number(15)}}));
}

}  // namespace
}  // namespace ondrel::sheets::consulta
