// Opening, restoring and deleting versions, and the six commands through the dispatcher.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/headless/headless_host.hpp"
#include "src/commands/dispatcher.hpp"
#include "src/historico_de_versoes/versoes.hpp"
#include "src/pasta_de_dados.hpp"
#include "src/tests/dispatcher_call.hpp"
#include "src/tests/historico_fixture.hpp"

namespace ondrel::app::historico {
namespace {

using testing::erro_de;
using testing::Historico;

std::int64_t unica_versao(Historico& h, const fs::path& doc) {
    auto versoes = listar_versoes(h.banco, doc);
    EXPECT_TRUE(versoes && !versoes->empty());
    return versoes && !versoes->empty() ? versoes->front().id : 0;
}

TEST(HistoricoVersoes, SafeNamesReplaceForbiddenCharactersTrimAndDropTrailingDots) {
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"10:15 / rev?", "10-15 - rev-"},
        {"...", ""},
        {"  3 jun 2024 10:15  ", "3 jun 2024 10-15"},
        {"a\x01" "b\xC2\x85" "c\x7F", "a-b-c-"},
        {"ação \"x\" <y>|*", "ação -x- -y---"},
        {"fim. .", "fim. "},  // trimmed before the dots go
    };
    for (const auto& [rotulo, seguro] : casos) EXPECT_EQ(nome_seguro(rotulo), seguro) << rotulo;
}

TEST(HistoricoVersoes, OpenedCopiesAreReadOnlyNamedAfterTheLabelAndReusedWhileIntact) {
    Historico h;
    const fs::path doc = h.docs / "Plano.docx";
    testing::escrever(doc, "versão um");
    ASSERT_TRUE(h.salvar(doc, "versão dois", 1'000));
    const std::int64_t id = unica_versao(h, doc);

    auto aberta = abrir_versao(h.banco, h.armazem, id, "3 jun 2024 10:15", 2'000);
    ASSERT_TRUE(aberta) << aberta.error();
    EXPECT_EQ(*aberta, h.armazem / "_abertas" / std::to_string(id) / "Plano — 3 jun 2024 10-15.docx");
    EXPECT_EQ(testing::ler(*aberta), "versão um");
    struct stat info {};
    ASSERT_EQ(::stat(aberta->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
    EXPECT_EQ(abrir_versao(h.banco, h.armazem, id, "3 jun 2024 10:15", 2'000), aberta);
    auto outra = abrir_versao(h.banco, h.armazem, id, "outro", 2'000);
    ASSERT_TRUE(outra);
    EXPECT_EQ(outra->parent_path(), aberta->parent_path());

    // A copy changed behind our back is not handed out again.
    fs::permissions(*aberta, fs::perms::owner_write, fs::perm_options::add);
    testing::escrever(*aberta, "mexido");
    EXPECT_EQ(abrir_versao(h.banco, h.armazem, id, "3 jun 2024 10:15", 3'000), aberta);
    EXPECT_EQ(testing::ler(*aberta), "versão um");

    // A day later the next opening clears the old copies.
    struct timespec ontem[2] = {{1, 0}, {1, 0}};
    ::utimensat(AT_FDCWD, aberta->parent_path().c_str(), ontem, 0);
    auto depois = abrir_versao(h.banco, h.armazem, id, "z", 90'000'000'000);
    ASSERT_TRUE(depois);
    EXPECT_FALSE(fs::exists(*aberta));

    EXPECT_EQ(erro_de(abrir_versao(h.banco, h.armazem, 999, "x", 1)), "versão 999 não encontrada");
    for (const auto& e : fs::directory_iterator(h.armazem / chave_do_documento(doc))) fs::remove(e.path());
    EXPECT_EQ(erro_de(abrir_versao(h.banco, h.armazem, id, "novo", 90'000'000'000)),
              "copiar a versão " + std::to_string(id) + ": No such file or directory");
}

TEST(HistoricoVersoes, RestoringKeepsTheCurrentFileFirstAndChecksTheDocument) {
    Historico h;
    const fs::path a = h.docs / "a.docx";
    const fs::path b = h.docs / "b.docx";
    testing::escrever(a, "um");
    ASSERT_TRUE(h.salvar(a, "dois", 1'000));
    const std::int64_t id = unica_versao(h, a);
    testing::escrever(b, "b");

    EXPECT_EQ(erro_de(restaurar_versao(h.banco, h.armazem, id, b, 2'000, {})), "esta versão é de outro documento");
    EXPECT_EQ(erro_de(restaurar_versao(h.banco, h.armazem, 77, a, 2'000, {})), "versão 77 não encontrada");

    ConfiguracaoDoHistorico desligado;
    desligado.ligado = false;
    ASSERT_TRUE(restaurar_versao(h.banco, h.armazem, id, a, 2'000, desligado));
    EXPECT_EQ(testing::ler(a), "um");
    auto versoes = listar_versoes(h.banco, a);
    ASSERT_TRUE(versoes);
    ASSERT_EQ(versoes->size(), 2u);
    EXPECT_EQ(versoes->front().motivo, Motivo::Restaurar);
    EXPECT_EQ(ler_bytes_da_versao(h.banco, h.armazem, versoes->front().id), "dois");

    // The document was deleted: it comes back and no version of the missing file is taken.
    fs::remove(a);
    ASSERT_TRUE(restaurar_versao(h.banco, h.armazem, id, a, 3'000, {}));
    EXPECT_EQ(testing::ler(a), "um");
    EXPECT_EQ(listar_versoes(h.banco, a)->size(), 2u);

    // Too large to be kept: nothing is restored.
    fs::resize_file(a, 209'715'201);
    EXPECT_EQ(erro_de(restaurar_versao(h.banco, h.armazem, id, a, 4'000, {})),
              "o arquivo atual não pôde entrar no histórico (Grande { bytes: 209715201, limite: 209715200 }); nada foi "
              "restaurado");
    EXPECT_EQ(fs::file_size(a), 209'715'201u);
}

TEST(HistoricoVersoes, DeletingOneDocumentOrEverything) {
    Historico h;
    const fs::path a = h.docs / "a.docx";
    const fs::path b = h.docs / "b.docx";
    testing::escrever(a, testing::ruido(100'000, 1));
    testing::escrever(b, testing::ruido(100'000, 2));
    ASSERT_TRUE(h.salvar(a, "a2", 1'000));
    ASSERT_TRUE(h.salvar(a, "a3", 2'000));
    ASSERT_TRUE(h.salvar(b, "b2", 1'000));
    auto aberta = abrir_versao(h.banco, h.armazem, unica_versao(h, b), "x", 3'000);
    ASSERT_TRUE(aberta);

    EXPECT_EQ(apagar_versoes_do_documento(h.banco, h.armazem, h.docs / "nenhum.docx"), 0u);
    EXPECT_EQ(apagar_versoes_do_documento(h.banco, h.armazem, a), 2u);
    EXPECT_FALSE(fs::exists(h.armazem / chave_do_documento(a)));
    EXPECT_EQ(h.linhas(), 1);
    EXPECT_EQ(ler_bytes_da_versao(h.banco, h.armazem, unica_versao(h, b)), testing::ruido(100'000, 2));
    // Only b's blocks remain.
    auto ocupado = tamanho_do_historico(h.banco, h.armazem);
    std::uintmax_t em_disco = 0;
    for (const auto& e : fs::recursive_directory_iterator(pasta_dos_blocos(h.armazem))) {
        if (e.is_regular_file()) em_disco += e.file_size();
    }
    EXPECT_EQ(*ocupado, em_disco);

    EXPECT_EQ(apagar_todo_o_historico(h.banco, h.armazem), 1u);
    EXPECT_EQ(h.linhas(), 0);
    EXPECT_FALSE(fs::exists(*aberta));  // read-only copies go too
    std::vector<std::string> restos;
    for (const auto& e : fs::directory_iterator(h.armazem)) restos.push_back(e.path().filename().string());
    EXPECT_EQ(restos, (std::vector<std::string>{".trava"}));
    EXPECT_EQ(apagar_todo_o_historico(h.banco, h.armazem), 0u);
}

// The commands, through the dispatcher in this process.
class VersoesCommands : public ::testing::Test {
protected:
    std::string run(const std::string& command, serde::Json args = serde::Json::object()) {
        return app::testing::call_outcome(*host_, dispatcher_, command, std::move(args));
    }
    void register_data_dir() { host_->state().emplace<AppDataDir>(AppDataDir{h_.dados}); }

    Historico h_;
    std::unique_ptr<platform::HeadlessHost> host_ =
        std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    commands::Dispatcher dispatcher_{[](std::function<void()> f) { f(); }};
};

TEST_F(VersoesCommands, EveryCommandNeedsTheDataFolder) {
    const std::vector<std::pair<std::string, serde::Json>> chamadas = {
        {"versoes_estado", serde::Json::object()},
        {"versoes_listar", serde::Json::object({{"caminho", "/a.docx"}})},
        {"versoes_apagar", serde::Json::object()},
        {"versoes_configurar", serde::Json::object({{"ligado", true}})},
        {"versoes_abrir", serde::Json::object({{"id", 1}, {"rotulo", "x"}})},
        {"versoes_restaurar", serde::Json::object({{"id", 1}, {"caminho", "/a.docx"}})},
    };
    for (const auto& [comando, args] : chamadas) EXPECT_EQ(run(comando, args), "pasta de dados do app não registrada");
}

TEST_F(VersoesCommands, ArgumentsAreCheckedBeforeAnythingRuns) {
    register_data_dir();
    const std::vector<std::tuple<std::string, serde::Json, std::string>> casos = {
        {"versoes_abrir", serde::Json::object({{"id", 3.0}, {"rotulo", "x"}}), "id"},
        {"versoes_restaurar", serde::Json::object({{"id", 1}}), "caminho"},
        {"versoes_configurar", serde::Json::object({{"ligado", true}, {"tetoBytes", -1}}), "tetoBytes"},
        {"versoes_configurar", serde::Json::object({{"ligado", true}, {"tetoBytes", 1.5}}), "tetoBytes"},
        {"versoes_configurar", serde::Json::object({{"ligado", true}, {"tetoBytes", "100"}}), "tetoBytes"},
        {"versoes_listar", serde::Json::object(), "caminho"},
    };
    for (const auto& [comando, args, chave] : casos) {
        const std::string resposta = run(comando, args);
        EXPECT_TRUE(resposta.starts_with("argumento inválido \"" + chave + "\" do comando " + comando + ":")) << resposta;
    }
    EXPECT_EQ(*storage::get_app_setting(h_.banco, kChaveLigado), std::nullopt);
}

TEST_F(VersoesCommands, ListConfigureOpenRestoreAndDelete) {
    register_data_dir();
    const fs::path doc = h_.docs / "a.docx";
    const std::string caminho = doc.string();
    EXPECT_EQ(run("versoes_listar", serde::Json::object({{"caminho", caminho}})),
              R"(ok: {"versoes":[],"ligado":true,"tamanho_atual":null,"limite_por_arquivo":209715200})");
    testing::escrever(doc, "um");
    ASSERT_TRUE(h_.salvar(doc, "dois", 1'000));
    ASSERT_TRUE(h_.salvar(doc, "três", 2'000));
    const std::string lista = run("versoes_listar", serde::Json::object({{"caminho", caminho}}));
    auto versoes = listar_versoes(h_.banco, doc);
    ASSERT_EQ(versoes->size(), 2u);
    const std::string id_novo = std::to_string((*versoes)[0].id);
    const std::string id_velho = std::to_string((*versoes)[1].id);
    EXPECT_EQ(lista, "ok: {\"versoes\":[{\"id\":" + id_novo + ",\"caminho_original\":\"" + caminho +
                         "\",\"criado_em\":2000,\"bytes\":4,\"motivo\":\"save\"},{\"id\":" + id_velho +
                         ",\"caminho_original\":\"" + caminho +
                         "\",\"criado_em\":1000,\"bytes\":2,\"motivo\":\"save\"}],\"ligado\":true,\"tamanho_atual\":5,"
                         "\"limite_por_arquivo\":209715200}");

    const std::string aberta = run("versoes_abrir", serde::Json::object({{"id", (*versoes)[1].id}, {"rotulo", "r"}}));
    EXPECT_TRUE(aberta.starts_with("ok: \"" + h_.armazem.string() + "/_abertas/" + id_velho + "/a — r.docx\"")) << aberta;
    EXPECT_EQ(run("versoes_restaurar", serde::Json::object({{"id", (*versoes)[1].id}, {"caminho", caminho}})), "ok: null");
    EXPECT_EQ(testing::ler(doc), "um");

    const std::string estado = run("versoes_configurar", serde::Json::object({{"ligado", false}, {"tetoBytes", 0}}));
    EXPECT_TRUE(estado.starts_with("ok: {\"ligado\":false,\"teto_bytes\":")) << estado;
    EXPECT_NE(estado.find("\"teto_escolhido\":false"), std::string::npos) << estado;
    EXPECT_NE(estado.find("\"portatil\":false,\"pasta\":\"" + h_.armazem.string() + "\",\"limite_por_arquivo\":209715200}"),
              std::string::npos)
        << estado;
    EXPECT_EQ(run("versoes_apagar", serde::Json::object({{"caminho", ""}})), "ok: 0");
    // Retention ran with the new settings: of versions dated 1970 only the newest is left.
    EXPECT_EQ(run("versoes_apagar", serde::Json::object({{"caminho", nullptr}})), "ok: 1");
}

}  // namespace
}  // namespace ondrel::app::historico
