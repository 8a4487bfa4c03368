// The updater end to end against a content server on 127.0.0.1 over TLS: packages are signed at
// fixture time by Debian's minisign with a test key, the running copy is a fake AppImage (a shell
// script that prints its version), and the check, the download, the ready marker, the commands and
// the exit step run in this process on a headless host.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/tests/interop/https_loopback.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/atualizacao/aplicacao.hpp"
#include "src/atualizacao/download.hpp"
#include "src/atualizacao/pronta.hpp"
#include "src/atualizacao/verificacao.hpp"
#include "src/tests/dispatcher_call.hpp"
#include "src/pasta_de_dados.hpp"
#include "src/state.hpp"
#include "src/tests/interop/servidor_de_pacotes.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"
#include "storage/settings.hpp"
#include "storage/tests/log_capture.hpp"

namespace ondrel::app::atualizacao {
namespace {
namespace fs = std::filesystem;
using ondrel::testing::read_file;
using ondrel::testing::write_file;
using testing_support::ServidorDePacotes;
using Tipo = ResultadoDaVerificacao::Tipo;

std::string executar(const std::string& comando) {
    std::string saida;
    FILE* p = ::popen(comando.c_str(), "r");
    if (p == nullptr) return "(popen falhou)";
    char bloco[256];
    for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, p)) > 0;) saida.append(bloco, n);
    ::pclose(p);
    return saida;
}

std::string script_da_versao(std::string_view versao) {
    return "#!/bin/sh\necho " + std::string(versao) + "\nif [ -n \"$ONDREL_TESTE_REABERTO\" ]; then echo " +
           std::string(versao) + " >> \"$ONDREL_TESTE_REABERTO\"; fi\n";
}

class AtualizacaoLoopback : public testing_support::LoopbackTlsSuite {
protected:
    static void SetUpTestSuite() {
        LoopbackTlsSuite::SetUpTestSuite();
        chaves_ = new fs::path(folder_->path() / "chaves");
        fs::create_directories(*chaves_);
        const std::string d = chaves_->string();
        const std::string gerar = "cd '" + d + "' && minisign -G -W -p a.pub -s a.key >/dev/null 2>&1 && "
                                  "minisign -G -W -p b.pub -s b.key >/dev/null 2>&1";
        erro_das_chaves_ = std::system(gerar.c_str());
    }
    static void TearDownTestSuite() {
        delete chaves_;
        LoopbackTlsSuite::TearDownTestSuite();
    }

    void SetUp() override {
        LoopbackTlsSuite::SetUp();
        ASSERT_EQ(erro_das_chaves_, 0) << "minisign não gerou as chaves";
        log_ = &storage::testing::LogCapture::instance();
        dados_ = temp_.path() / "dados";
        fs::create_directories(dados_);
        appimage_ = temp_.path() / "apps" / "Ondrel.AppImage";
        fs::create_directories(appimage_.parent_path());
        write_file(appimage_, script_da_versao("0.14.0"));
        fs::permissions(appimage_, fs::perms(0755));
        ::setenv("APPIMAGE", appimage_.c_str(), 1);
        ::unsetenv("ONDREL_TESTE_REABERTO");

        auto& state = host_->state();
        state.emplace<AppDataDir>(AppDataDir{dados_});
        state.manage(std::make_shared<storage::DbState>(std::move(*storage::open_database(dados_))));
        state.emplace<ProcessArgs>(ProcessArgs{{"lumaro"}});
        state.emplace<RestartForUpdate>();
        state.emplace<ServicoDeAtualizacao>(ServicoDeAtualizacao{servidor_.base(), linha_da_chave("a"), pki_.ca_file.string()});
    }
    void TearDown() override {
        esperar_downloads();
        ::unsetenv("APPIMAGE");
    }

    static std::string linha_da_chave(const std::string& qual) {
        std::ifstream in(*chaves_ / (qual + ".pub"));
        std::string linha;
        std::getline(in, linha);
        std::getline(in, linha);
        return linha;
    }

    // Signs `conteudo` as release `assinada` with key `chave` and offers it as `oferecida` in the
    // stable manifest, announcing `tamanho` bytes when given.
    void publicar(const std::string& conteudo, const std::string& oferecida, const std::string& assinada,
                  const std::string& chave = "a", std::optional<std::uint64_t> tamanho = std::nullopt) {
        const std::string nome = "Ondrel-" + nome_curto_da_arquitetura() + "-" + assinada + ".AppImage";
        const fs::path pacote = temp_.path() / ("pacote-" + oferecida);
        write_file(pacote, conteudo);
        const std::string comentario = "ondrel " + assinada + " " + chave_da_plataforma() + " " + nome;
        const std::string assinar = "minisign -S -s '" + (*chaves_ / (chave + ".key")).string() + "' -m '" +
                                    pacote.string() + "' -t '" + comentario + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(assinar.c_str()), 0);
        serde::Json plataforma = serde::Json::object({{"url", servidor_.base() + "/pacotes/" + oferecida},
                                                      {"signature", read_file(pacote.string() + ".minisig")}});
        if (tamanho) plataforma.set("size", *tamanho);
        const serde::Json manifesto = serde::Json::object(
            {{"version", oferecida}, {"platforms", serde::Json::object({{chave_da_plataforma(), plataforma}})}});
        servidor_.rota("/estavel/latest.json", {200, serde::to_json_text(manifesto), std::nullopt, false});
        servidor_.rota("/pacotes/" + oferecida, {200, {}, pacote, false});
    }

    ResultadoDaVerificacao verificar() {
        return verificar_atualizacao(*host_, [this](std::function<void()> trabalho) {
            std::lock_guard lock(downloads_mutex_);
            downloads_.emplace_back(std::move(trabalho));
        });
    }
    void esperar_downloads() {
        std::vector<std::thread> todos;
        {
            std::lock_guard lock(downloads_mutex_);
            todos.swap(downloads_);
        }
        for (auto& t : todos) t.join();
    }
    std::string status() { return ler_setting(*host_, kStatusDaUltimaVerificacao).value_or("(nada)"); }
    fs::path pasta() const { return pasta_de_atualizacao(dados_, tipo_de_instalacao()); }
    std::set<std::string> arquivos_da_pasta() const { return ondrel::testing::file_names(pasta()); }
    std::vector<std::string> eventos() {
        std::lock_guard lock(eventos_mutex_);
        return eventos_;
    }

    static inline fs::path* chaves_ = nullptr;
    static inline int erro_das_chaves_ = -1;
    storage::testing::LogCapture* log_ = nullptr;
    ondrel::testing::TempDir temp_;
    fs::path dados_, appimage_;
    ServidorDePacotes servidor_{pki_.server_cert.string(), pki_.server_key.string()};
    std::mutex eventos_mutex_;
    std::vector<std::string> eventos_;
    std::unique_ptr<platform::HeadlessHost> host_ = std::move(*platform::HeadlessHost::create(
        {.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = [this](const std::string& linha) {
             std::lock_guard lock(eventos_mutex_);
             if (linha.find(kEventoPronta) != std::string::npos) eventos_.push_back(linha);
         }}));
    std::mutex downloads_mutex_;
    std::vector<std::thread> downloads_;
};

TEST_F(AtualizacaoLoopback, DownloadsVerifiesAnnouncesAndSwapsTheAppImageAtExit) {
    const std::string novo = script_da_versao("1.4.0");
    publicar(novo, "1.4.0", "1.4.0", "a", novo.size());
    EXPECT_EQ(verificar(), (ResultadoDaVerificacao{Tipo::UpdateAvailable, "1.4.0"}));
    EXPECT_EQ(status(), "update_available:1.4.0");
    esperar_downloads();

    const std::string instalador = "Ondrel-" + nome_curto_da_arquitetura() + "-1.4.0.AppImage";
    EXPECT_EQ(status(), "update_ready:1.4.0");
    EXPECT_EQ(arquivos_da_pasta(), (std::set<std::string>{instalador, instalador + ".minisig", "pronta.json"}));
    EXPECT_EQ(read_file(pasta() / "pronta.json"), R"({"versao":"1.4.0","instalador":")" + instalador + "\"}");
    ASSERT_EQ(eventos().size(), 1u);
    EXPECT_NE(eventos()[0].find(R"("payload":{"versao":"1.4.0"})"), std::string::npos) << eventos()[0];
    EXPECT_NE(log_->text().find("atualização baixada e verificada"), std::string::npos);

    // A second check meets the ready update: announced again, nothing downloaded again.
    EXPECT_EQ(verificar(), (ResultadoDaVerificacao{Tipo::UpdateReady, "1.4.0"}));
    EXPECT_EQ(servidor_.pedidos("/pacotes/1.4.0"), 1);
    EXPECT_EQ(eventos().size(), 2u);

    commands::Dispatcher dispatcher([](std::function<void()> f) { f(); });
    auto chamar = [&](const std::string& comando) { return testing::call_outcome(*host_, dispatcher, comando); };
    EXPECT_EQ(chamar("atualizacao_pendente_cmd"), "ok: \"1.4.0\"");
    EXPECT_EQ(chamar("atualizacao_reiniciar_cmd"), "ok: 0");

    const fs::path reaberto = temp_.path() / "reaberto.txt";
    ::setenv("ONDREL_TESTE_REABERTO", reaberto.c_str(), 1);
    aplicar_atualizacao(*host_);
    ::unsetenv("ONDREL_TESTE_REABERTO");
    struct stat modo {};
    ASSERT_EQ(::stat(appimage_.c_str(), &modo), 0);
    EXPECT_EQ(modo.st_mode & 07777, 0755u);
    EXPECT_EQ(executar(appimage_.string()), "1.4.0\n");
    // Installed: marker, installer and signature are gone, nothing waits any more.
    EXPECT_TRUE(arquivos_da_pasta().empty()) << fs::exists(pasta());
    EXPECT_EQ(chamar("atualizacao_pendente_cmd"), "ok: null");
    EXPECT_NE(log_->text().find("atualização: AppImage trocado"), std::string::npos);
    // The restart asked for opened the new version in a session of its own.
    for (int i = 0; i < 1000 && !fs::exists(reaberto); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_file(reaberto), "1.4.0\n");
}

TEST_F(AtualizacaoLoopback, RefusedPackagesLeaveNothingBehind) {
    struct Caso {
        std::string nome;
        std::function<void()> preparar;
        std::string motivo;
        int downloads;  // a signature of another key is refused before anything is fetched
    };
    const std::string pacote = script_da_versao("1.4.0");
    const Caso casos[] = {
        {"um byte trocado",
         [&] {
             publicar(pacote, "1.4.0", "1.4.0");
             std::string alterado = pacote;
             alterado[3] ^= 1;
             write_file(temp_.path() / "pacote-1.4.0", alterado);
         },
         "assinatura inválida", 1},
        {"outra chave", [&] { publicar(pacote, "1.4.0", "1.4.0", "b"); }, "chave de outra assinatura", 0},
        {"1.3.0 oferecido como 1.4.0", [&] { publicar(pacote, "1.4.0", "1.3.0"); },
         "a assinatura não é desta versão: ondrel 1.3.0 " + chave_da_plataforma() + " Ondrel-" +
             nome_curto_da_arquitetura() + "-1.3.0.AppImage",
         1},
        {"maior que o anunciado", [&] { publicar(pacote, "1.4.0", "1.4.0", "a", pacote.size() - 1); },
         "pacote maior que o anunciado", 1},
        {"pacote ausente",
         [&] {
             publicar(pacote, "1.4.0", "1.4.0");
             servidor_.rota("/pacotes/1.4.0", {404, "não há", std::nullopt, false});
         },
         "o download respondeu com o status 404", 1},
    };
    int downloads = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.preparar();
        EXPECT_EQ(verificar(), (ResultadoDaVerificacao{Tipo::UpdateAvailable, "1.4.0"}));
        esperar_downloads();
        downloads += c.downloads;
        EXPECT_EQ(servidor_.pedidos("/pacotes/1.4.0"), downloads);
        EXPECT_EQ(status(), "update_available:1.4.0");
        EXPECT_TRUE(arquivos_da_pasta().empty());
        EXPECT_TRUE(eventos().empty());
        EXPECT_EQ(read_file(appimage_), script_da_versao("0.14.0"));
        const std::string log = log_->text();
        EXPECT_NE(log.find("atualização: download recusado"), std::string::npos);
        EXPECT_NE(log.find(c.motivo), std::string::npos) << c.motivo;
        aplicar_atualizacao(*host_);
        EXPECT_EQ(read_file(appimage_), script_da_versao("0.14.0"));
    }
}

TEST_F(AtualizacaoLoopback, AnInstallerAlteredAfterTheDownloadIsRefusedAtExit) {
    const std::string novo = script_da_versao("1.4.0");
    publicar(novo, "1.4.0", "1.4.0");
    verificar();
    esperar_downloads();
    ASSERT_EQ(status(), "update_ready:1.4.0");
    const fs::path instalador = pasta() / ("Ondrel-" + nome_curto_da_arquitetura() + "-1.4.0.AppImage");
    write_file(instalador, "#!/bin/sh\necho outro programa\n");

    aplicar_atualizacao(*host_);
    EXPECT_EQ(read_file(appimage_), script_da_versao("0.14.0"));
    EXPECT_TRUE(arquivos_da_pasta().empty());  // discarded: the next check downloads it again
    EXPECT_NE(log_->text().find("atualização: não consegui trocar o AppImage"), std::string::npos);
}

TEST_F(AtualizacaoLoopback, TwoChecksAtOnceStartOneDownload) {
    const std::string novo = script_da_versao("1.4.0");
    publicar(novo, "1.4.0", "1.4.0");
    servidor_.rota("/pacotes/1.4.0", {200, {}, temp_.path() / "pacote-1.4.0", true});
    std::vector<ResultadoDaVerificacao> resultados(2);
    {
        std::jthread a([&] { resultados[0] = verificar(); });
        std::jthread b([&] { resultados[1] = verificar(); });
    }
    servidor_.abrir_portao();
    esperar_downloads();
    for (const auto& r : resultados) EXPECT_EQ(r, (ResultadoDaVerificacao{Tipo::UpdateAvailable, "1.4.0"}));
    EXPECT_EQ(servidor_.pedidos("/pacotes/1.4.0"), 1);
    EXPECT_EQ(status(), "update_ready:1.4.0");
    EXPECT_FALSE(fs::exists(pasta() / "baixando.lock"));
}

TEST_F(AtualizacaoLoopback, AnotherLiveProcessPostponesTheSwap) {
    const std::string novo = script_da_versao("1.4.0");
    publicar(novo, "1.4.0", "1.4.0");
    verificar();
    esperar_downloads();
    ASSERT_EQ(status(), "update_ready:1.4.0");

    // A copy of this process (same executable) that left its launch marker and is still open.
    const pid_t outro = ::fork();
    if (outro == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(outro, 0);
    ASSERT_TRUE(gravar_launch_marker(dados_, {"0.14.0", static_cast<uint32_t>(outro), 1}).has_value());
    aplicar_atualizacao(*host_);
    EXPECT_EQ(read_file(appimage_), script_da_versao("0.14.0"));
    EXPECT_NE(log_->text().find("atualização adiada: outro processo do Ondrel está aberto"), std::string::npos);
    EXPECT_EQ(*reiniciar_para_atualizar(*host_), 1u);
    EXPECT_FALSE(host_->state().try_get<RestartForUpdate>()->value.load());

    ::kill(outro, SIGKILL);
    ::waitpid(outro, nullptr, 0);
    aplicar_atualizacao(*host_);  // the last process to end installs
    EXPECT_EQ(read_file(appimage_), novo);
}

TEST_F(AtualizacaoLoopback, OutcomesWithoutADownload) {
    const std::string novo = script_da_versao("1.4.0");
    struct Caso {
        std::string nome;
        std::function<void()> preparar;
        std::string status;
    };
    const Caso casos[] = {
        {"sem AppImage", [&] { publicar(novo, "1.4.0", "1.4.0"); ::unsetenv("APPIMAGE"); }, "manual_download:1.4.0"},
        {"portátil",
         [&] { host_->state().try_get<ProcessArgs>()->args = {"lumaro", "--portable"}; }, "portable"},
        {"nada mais novo",
         [&] {
             servidor_.rota("/estavel/latest.json", {200, R"({"version":"0.14.0","platforms":{}})", std::nullopt, false});
         },
         "up-to-date"},
        {"sem versão para a plataforma",
         [&] { servidor_.rota("/estavel/latest.json", {200, R"({"version":"9.0.0","platforms":{}})", std::nullopt, false}); },
         "up-to-date"},
        {"manifesto ilegível",
         [&] { servidor_.rota("/estavel/latest.json", {200, R"({"version":"nove"})", std::nullopt, false}); },
         "error:manifesto inválido: versão ilegível: nove"},
        {"manifesto ausente", [&] { servidor_.rota("/estavel/latest.json", {404, "não", std::nullopt, false}); },
         "error:manifesto respondeu com o status 404"},
        {"endereço http",
         [&] { host_->state().try_get<ServicoDeAtualizacao>()->base = "http://127.0.0.1:1"; },
         "error:só endereços https são aceitos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        host_->state().try_get<ProcessArgs>()->args = {"lumaro"};
        host_->state().try_get<ServicoDeAtualizacao>()->base = servidor_.base();
        ::setenv("APPIMAGE", appimage_.c_str(), 1);
        c.preparar();
        const auto antes = std::chrono::system_clock::now();
        verificar();
        esperar_downloads();
        EXPECT_EQ(status(), c.status);
        auto inicio = ler_inicio_da_ultima_verificacao(ler_setting(*host_, kInicioDaUltimaVerificacao));
        ASSERT_TRUE(inicio.has_value());
        EXPECT_GE(*inicio, std::chrono::duration_cast<std::chrono::seconds>(antes.time_since_epoch()).count() - 1);
        EXPECT_FALSE(fs::exists(dados_ / "atualizacao")) << "nada baixado";
        EXPECT_EQ(servidor_.pedidos("/pacotes/1.4.0"), 0);
    }
    EXPECT_NE(log_->text().find("atualização: o canal ainda não tem versão para esta plataforma"), std::string::npos);
}

TEST(AtualizacaoSemPastaDeDados, TheCheckRecordsTheErrorAndTheCommandsAnswerWithout) {
    auto host = std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    ondrel::testing::TempDir temp;
    host->state().manage(std::make_shared<storage::DbState>(std::move(*storage::open_database(temp.path()))));
    EXPECT_EQ(verificar_atualizacao(*host), (ResultadoDaVerificacao{Tipo::Error, "pasta de dados indisponível"}));
    EXPECT_EQ(ler_setting(*host, kStatusDaUltimaVerificacao), "error:pasta de dados indisponível");
    EXPECT_EQ(reiniciar_para_atualizar(*host).error(), "pasta de dados indisponível");
    EXPECT_EQ(atualizacao_pendente(*host), std::nullopt);
    aplicar_atualizacao(*host);  // nothing to do, nothing fails
}

TEST_F(AtualizacaoLoopback, TheBetaChannelReadsItsOwnManifest) {
    ASSERT_TRUE(storage::set_app_setting(**host_->state().try_get<storage::DbState>()->lock(), "updater.channel", "Beta ")
                    .has_value());
    servidor_.rota("/beta/latest.json", {200, R"({"version":"0.1.0","platforms":{}})", std::nullopt, false});
    verificar();
    EXPECT_EQ(status(), "up-to-date");
    EXPECT_EQ(servidor_.pedidos("/beta/latest.json"), 1);
    EXPECT_EQ(servidor_.pedidos("/estavel/latest.json"), 0);
}

}  // namespace
}  // namespace ondrel::app::atualizacao
