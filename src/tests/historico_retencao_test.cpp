// Retention: thinning by age, the size cap over shared blocks, and what the sweep leaves behind.
#include <gtest/gtest.h>

#include <utime.h>

#include "src/historico_de_versoes/retencao.hpp"
#include "src/historico_de_versoes/versoes.hpp"
#include "src/tests/historico_fixture.hpp"

namespace ondrel::app::historico {
namespace {

using testing::Historico;

constexpr std::int64_t kHora = 3'600'000;
constexpr std::int64_t kDia = 24 * kHora;
// Thursday 2026-12-17 12:00 UTC.
constexpr std::int64_t kAgora = 1'797'508'800'000;
constexpr std::int64_t kMeiaNoiteDeHoje = kAgora - 12 * kHora;

LinhaDeVersao linha(std::int64_t id, std::string documento, std::int64_t criado_em, std::int64_t bytes = 10) {
    return LinhaDeVersao{id, std::move(documento), std::to_string(id) + ".versao", criado_em, bytes, {}};
}

TEST(HistoricoRetencao, ThinningByAgeKeepsOnePerDayThenOnePerWeekThenNothing) {
    struct Caso {
        std::string nome;
        std::vector<LinhaDeVersao> linhas;
        std::vector<std::int64_t> descartadas;
    };
    const std::int64_t anteontem = kMeiaNoiteDeHoje - 2 * kDia;
    std::vector<LinhaDeVersao> dez_na_ultima_hora;
    for (int i = 0; i < 10; ++i) dez_na_ultima_hora.push_back(linha(i + 1, "d", kAgora - i * 60'000));
    // Thursday-to-Thursday weeks: 2026-11-05 (Thursday) 00:00 UTC starts one.
    const std::int64_t quinta = kMeiaNoiteDeHoje - 42 * kDia;
    const std::vector<Caso> casos = {
        {"the only version, a year old, stays", {linha(1, "d", kAgora - 365 * kDia)}, {}},
        {"ten saves in the last hour stay", dez_na_ultima_hora, {}},
        {"one a day: the latest of that day",
         {linha(1, "d", anteontem + 9 * kHora), linha(2, "d", anteontem + 15 * kHora), linha(3, "d", anteontem + 23 * kHora),
          linha(4, "d", kAgora - kHora)},
         {1, 2}},
        {"one a week: 40 and 42 days old in the same week",
         {linha(1, "d", quinta + kHora), linha(2, "d", quinta + 2 * kDia), linha(3, "d", kAgora)},
         {1}},
        {"182 days old and not the newest goes", {linha(1, "d", kAgora - 182 * kDia), linha(2, "d", kAgora)}, {1}},
        {"equal times: the higher id is the newer",
         {linha(5, "d", anteontem + kHora), linha(4, "d", anteontem + kHora), linha(6, "d", kAgora)},
         {4}},
        {"documents are thinned apart",
         {linha(1, "a", anteontem + kHora), linha(2, "b", anteontem + 2 * kHora), linha(3, "a", anteontem + 3 * kHora)},
         {1}},
        {"a version dated in the future stays", {linha(1, "d", kAgora + kDia), linha(2, "d", kAgora + 2 * kDia)}, {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(desbastar_por_idade(c.linhas, kAgora), c.descartadas) << c.nome;
}

TEST(HistoricoRetencao, TheCapDropsTheOldestUnprotectedVersionsAcrossDocuments) {
    const std::vector<LinhaDeVersao> linhas = {
        linha(1, "a", 100, 40), linha(2, "b", 150, 40), linha(3, "a", 200, 40),
        linha(4, "b", 250, 40), linha(5, "a", 300, 40),
    };
    EXPECT_EQ(cortar_pelo_teto(linhas, 200), (std::vector<std::int64_t>{}));
    EXPECT_EQ(cortar_pelo_teto(linhas, 150), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(cortar_pelo_teto(linhas, 0), (std::vector<std::int64_t>{1, 2, 3}));
    // The protected newest versions alone may pass the cap.
    EXPECT_EQ(cortar_pelo_teto({linha(1, "a", 1, 500), linha(2, "b", 1, 500)}, 10), (std::vector<std::int64_t>{}));
}

TEST(HistoricoRetencao, BlocksSharedWithAKeptVersionFreeNothing) {
    const auto bloco = [](char c, std::uint64_t gravados) { return RefDeBloco{std::string(64, c), 1, gravados}; };
    std::vector<LinhaDeVersao> linhas = {linha(1, "a", 100), linha(2, "a", 200), linha(3, "a", 300)};
    linhas[0].blocos = {bloco('1', 100), bloco('c', 1000)};  // shares the big block with the newest
    linhas[1].blocos = {bloco('2', 100)};
    linhas[2].blocos = {bloco('3', 100), bloco('c', 1000)};
    // 1,300 bytes on disk; dropping version 1 frees only its own 100.
    EXPECT_EQ(cortar_pelo_teto(linhas, 1'200), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(cortar_pelo_teto(linhas, 1'150), (std::vector<std::int64_t>{1, 2}));
}

void envelhecer(const fs::path& raiz, std::int64_t quando_ms) {
    struct utimbuf tempos {quando_ms / 1000, quando_ms / 1000};
    for (const auto& e : fs::recursive_directory_iterator(raiz)) ::utime(e.path().c_str(), &tempos);
}

TEST(HistoricoRetencao, RemovedVersionsLeaveNoManifestNoBlockAndNoTemporaryAfterTheSweep) {
    Historico h;
    const fs::path doc = h.docs / "a.docx";
    testing::escrever(doc, testing::ruido(300'000, 1));
    ASSERT_TRUE(h.salvar(doc, testing::ruido(300'000, 2), kAgora - 10 * kDia));
    ASSERT_TRUE(h.salvar(doc, testing::ruido(300'000, 3), kAgora - 10 * kDia + kHora));
    ASSERT_TRUE(h.salvar(doc, "fim", kAgora - 5 * kDia));
    // A capture a crash left behind, and a manifest nobody indexed.
    testing::escrever(h.armazem / chave_do_documento(doc) / "1-2-3.tmp", "x");
    testing::escrever(h.armazem / chave_do_documento(doc) / "9.docx.versao", "x");
    testing::escrever(arquivo_do_bloco(h.armazem, std::string(64, 'f')), "orfao");
    envelhecer(h.armazem, kAgora - 2 * kHora);
    // The third save's retention thinned the first version (same day as the second).
    ASSERT_EQ(h.linhas(), 2);

    auto removidas = aplicar_retencao(h.banco, h.armazem, kAgora, 1);  // cap 1: only the newest stays
    ASSERT_TRUE(removidas) << removidas.error();
    EXPECT_EQ(*removidas, 1u);
    EXPECT_EQ(h.linhas(), 1);
    EXPECT_EQ(h.nomes_na_pasta(doc).size(), 1u);
    auto versoes = listar_versoes(h.banco, doc);
    ASSERT_TRUE(versoes && versoes->size() == 1);
    EXPECT_EQ(ler_bytes_da_versao(h.banco, h.armazem, (*versoes)[0].id), testing::ruido(300'000, 3));
    auto manifesto = ler_manifesto(h.armazem / chave_do_documento(doc) / h.nomes_na_pasta(doc)[0]);
    ASSERT_TRUE(manifesto);
    std::size_t blocos = 0;
    for (const auto& e : fs::recursive_directory_iterator(pasta_dos_blocos(h.armazem))) blocos += e.is_regular_file();
    EXPECT_EQ(blocos, manifesto->blocos.size());
    auto ocupado = tamanho_do_historico(h.banco, h.armazem);
    ASSERT_TRUE(ocupado);
    std::uint64_t soma = 0;
    for (const auto& b : manifesto->blocos) soma += b.gravados;
    EXPECT_EQ(*ocupado, soma);
}

TEST(HistoricoRetencao, YoungOrphansWaitForTheGracePeriod) {
    Historico h;
    const fs::path orfao = arquivo_do_bloco(h.armazem, std::string(64, 'e'));
    testing::escrever(orfao, "recente");
    testing::escrever(h.docs / "a.docx", "a");
    ASSERT_TRUE(h.salvar(h.docs / "a.docx", "b", agora_em_ms()));
    EXPECT_TRUE(fs::exists(orfao));
}

}  // namespace
}  // namespace ondrel::app::historico
