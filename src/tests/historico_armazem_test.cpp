// The version store's settings, default cap, document keys and the opened-copies test.
#include <gtest/gtest.h>

#include "src/tests/historico_fixture.hpp"
#include "storage/settings.hpp"

namespace ondrel::app::historico {
namespace {

using testing::Historico;

std::optional<std::uint64_t> sem_sonda(const fs::path&) { return std::nullopt; }
std::optional<std::uint64_t> cem_gigas(const fs::path&) { return 100'000'000'000ULL; }

TEST(HistoricoConfiguracao, OnlyTheExactTextFalseSwitchesTheHistoryOff) {
    Historico h;
    const std::vector<std::pair<std::optional<std::string>, bool>> casos = {
        {std::nullopt, true}, {"false", false}, {"False", true}, {"0", true},
        {"no", true},         {" false", true}, {"true", true},  {"", true},
    };
    for (const auto& [texto, ligado] : casos) {
        if (texto) {
            ASSERT_TRUE(storage::set_app_setting(h.banco, kChaveLigado, *texto));
        } else {
            ASSERT_TRUE(storage::delete_app_setting(h.banco, kChaveLigado));
        }
        EXPECT_EQ(configuracao_do_historico(h.banco, h.dados, false, sem_sonda).ligado, ligado) << texto.value_or("(sem)");
    }
}

TEST(HistoricoConfiguracao, StoredCapReadsAsADecimalOrFallsBackToTheDefault) {
    Historico h;
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> casos = {
        {" +1048576 ", 1'048'576},
        {"-5", std::nullopt},
        {"1e6", std::nullopt},
        {"0", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"18446744073709551615", 18'446'744'073'709'551'615ULL},
        {"18446744073709551616", std::nullopt},
    };
    for (const auto& [texto, teto] : casos) {
        ASSERT_TRUE(storage::set_app_setting(h.banco, kChaveTeto, texto));
        EXPECT_EQ(ler_teto(h.banco), teto) << texto;
        EXPECT_EQ(configuracao_do_historico(h.banco, h.dados, false, sem_sonda).teto, teto.value_or(kTetoMaximoPadrao))
            << texto;
    }
}

TEST(HistoricoConfiguracao, DefaultCapFollowsTheFreeSpace) {
    const std::vector<std::tuple<bool, std::optional<std::uint64_t>, std::uint64_t>> casos = {
        {false, 10'000'000'099ULL, 500'000'000},
        {false, 100'000'000'000ULL, 2'147'483'648ULL},
        {false, 99, 0},
        {false, std::nullopt, 2'147'483'648ULL},
        {true, 10'000'000'099ULL, 268'435'456},
        {true, std::nullopt, 268'435'456},
    };
    for (const auto& [portatil, livre, teto] : casos) EXPECT_EQ(teto_padrao(portatil, livre), teto);
}

TEST(HistoricoConfiguracao, ACapOfZeroRemovesTheChosenCap) {
    Historico h;
    ASSERT_TRUE(gravar_configuracao_do_historico(h.banco, true, 5'000));
    auto escolhido = estado_do_historico(h.banco, h.dados, false, cem_gigas);
    ASSERT_TRUE(escolhido);
    EXPECT_TRUE(escolhido->teto_escolhido);
    EXPECT_EQ(escolhido->teto_bytes, 5'000u);

    ASSERT_TRUE(gravar_configuracao_do_historico(h.banco, false, 0));
    auto padrao = estado_do_historico(h.banco, h.dados, false, cem_gigas);
    ASSERT_TRUE(padrao);
    EXPECT_FALSE(padrao->ligado);
    EXPECT_FALSE(padrao->teto_escolhido);
    EXPECT_EQ(padrao->teto_bytes, padrao->teto_padrao_bytes);
    EXPECT_EQ(padrao->teto_padrao_bytes, 2'147'483'648ULL);
    EXPECT_EQ(padrao->livre_bytes, 100'000'000'000ULL);
    EXPECT_EQ(*storage::get_app_setting(h.banco, kChaveTeto), std::nullopt);
}

TEST(HistoricoChave, LetterCaseNamesTwoDocumentsAndLinksNameOne) {
    Historico h;
    const fs::path real = h.docs / "real";
    fs::create_directories(real);
    fs::create_directory_symlink(real, h.docs / "atalho");
    // Without the file: the linked folder is resolved all the same.
    EXPECT_EQ(chave_do_documento(h.docs / "atalho" / "a.docx"), chave_do_documento(real / "a.docx"));
    testing::escrever(real / "a.docx", "a");
    testing::escrever(real / "A.docx", "A");
    EXPECT_EQ(chave_do_documento(h.docs / "atalho" / "a.docx"), chave_do_documento(real / "a.docx"));
    EXPECT_EQ(chave_do_documento(h.docs / "atalho" / ".." / "real" / "a.docx"), chave_do_documento(real / "a.docx"));
    EXPECT_NE(chave_do_documento(real / "A.docx"), chave_do_documento(real / "a.docx"));
    EXPECT_EQ(chave_do_documento(real / "a.docx").size(), 64u);
}

TEST(HistoricoChave, OpenedCopiesAreRecognisedByWholeComponents) {
    Historico h;
    const std::vector<std::pair<fs::path, bool>> casos = {
        {h.armazem / "_abertas" / "17" / "Plano — rev.docx", true},
        {h.armazem / "_abertas", true},
        {h.armazem / "_abertas2" / "x.docx", false},
        {h.armazem / "_abertas_x" / "x.docx", false},
        {h.armazem / "x.docx", false},
        {h.docs / "_abertas" / "x.docx", false},
    };
    for (const auto& [caminho, aberta] : casos) EXPECT_EQ(e_versao_aberta(h.armazem, caminho), aberta) << caminho;
}

TEST(HistoricoEspaco, AFolderThatDoesNotExistYetAsksItsNearestAncestor) {
    Historico h;
    // Other tests write beside this one, so the figure itself is not compared.
    EXPECT_TRUE(espaco_livre(h.temp.path() / "ainda" / "nao" / "existe").has_value());
    EXPECT_TRUE(espaco_livre("relativa/que/nao/existe").has_value());
}

}  // namespace
}  // namespace ondrel::app::historico
