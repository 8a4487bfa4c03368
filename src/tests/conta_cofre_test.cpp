// The session vault over a private Secret Service, and without any.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/secrets/credential_store.hpp"
#include "platform/tests/secret_service_session.hpp"
#include "src/conta/sessao.hpp"

namespace ondrel::app::conta {
namespace {

constexpr std::string_view kTokenDoCofre = "token-de-acesso-que-nao-pode-vazar";

std::string lida(CofreDeSessao& cofre) {
    auto sessao = cofre.ler_sessao();
    if (!sessao) return "erro: " + sessao.error();
    return *sessao ? sessao_em_texto(**sessao) : "<nenhuma>";
}

class ContaCofreTest : public testing_support::SecretServiceSuite {};

TEST_F(ContaCofreTest, StoresReadsReplacesAndDeletesTheSession) {
    CofreDoSistema cofre;
    ASSERT_TRUE(cofre.apagar_sessao().has_value());
    EXPECT_EQ(lida(cofre), "<nenhuma>");
    const Sessao primeira{std::string(kTokenDoCofre), "r1", 1'800'000'000};
    ASSERT_TRUE(cofre.gravar_sessao(primeira).has_value());
    EXPECT_EQ(lida(cofre), sessao_em_texto(primeira));
    // The entry holds the compact JSON under the agreed service and user.
    auto bruto = platform::secrets::load_secret(kServicoDoCofre, kUsuarioDoCofre);
    ASSERT_TRUE(bruto && *bruto);
    EXPECT_EQ((*bruto)->reveal(), sessao_em_texto(primeira));
    const Sessao segunda{"a2", "r2", 1'800'003'600};
    ASSERT_TRUE(cofre.gravar_sessao(segunda).has_value());
    EXPECT_EQ(lida(cofre), sessao_em_texto(segunda));
    ASSERT_TRUE(cofre.apagar_sessao().has_value());
    EXPECT_EQ(lida(cofre), "<nenhuma>");
    EXPECT_TRUE(cofre.apagar_sessao().has_value()) << "apagar o que não existe conta como apagado";
}

TEST_F(ContaCofreTest, UnreadableEntryIsNoSessionAndCanBeDeleted) {
    CofreDoSistema cofre;
    for (const std::string_view texto : {"{}", "não é json", R"({"acesso":"a","refresh":"r","expira_em":"1"})"}) {
        SCOPED_TRACE(texto);
        ASSERT_TRUE(platform::secrets::store_secret(kServicoDoCofre, kUsuarioDoCofre, SecretText(texto)));
        EXPECT_EQ(lida(cofre), "<nenhuma>");
        EXPECT_TRUE(cofre.apagar_sessao().has_value());
        auto bruto = platform::secrets::load_secret(kServicoDoCofre, kUsuarioDoCofre);
        ASSERT_TRUE(bruto.has_value());
        EXPECT_FALSE(bruto->has_value());
    }
}

bool pasta_contem(const std::filesystem::path& pasta, std::string_view texto) {
    for (const auto& entrada : std::filesystem::recursive_directory_iterator(pasta)) {
        if (!entrada.is_regular_file()) continue;
        std::ifstream in(entrada.path(), std::ios::binary);
        const std::string conteudo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (conteudo.find(texto) != std::string::npos) return true;
    }
    return false;
}

// Run only as a child of the next test, in a process without a session bus.
TEST(ContaCofreFilho, DISABLED_WithoutSecretServiceTheVaultIsUnavailable) {
    CofreDoSistema cofre;
    EXPECT_EQ(cofre.gravar_sessao(Sessao{std::string(kTokenDoCofre), "r", 1}),
              std::unexpected(std::string(kCofreIndisponivel)));
    EXPECT_EQ(lida(cofre), "erro: cofre_indisponivel");
    EXPECT_EQ(cofre.apagar_sessao(), std::unexpected(std::string(kCofreIndisponivel)));
}

TEST(ContaCofreSemServico, EveryOperationIsUnavailableAndNothingReachesTheDisk) {
    const auto pasta = testing_support::make_temp_dir("ondrel-conta-sem-cofre");
    testing_support::run_without_session_bus(
        "ContaCofreFilho.DISABLED_WithoutSecretServiceTheVaultIsUnavailable", pasta,
        {"HOME=" + pasta.string(), "XDG_DATA_HOME=" + (pasta / "data").string(),
         "XDG_CONFIG_HOME=" + (pasta / "config").string()});
    EXPECT_FALSE(pasta_contem(pasta, kTokenDoCofre));
    std::filesystem::remove_all(pasta);
}

}  // namespace
}  // namespace ondrel::app::conta
