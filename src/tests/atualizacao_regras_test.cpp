// The updater's rules that need no server: versions and installer names, the check loop's timing,
// the outcome texts, the manifest, the ready marker's acceptance and removal, the download lock
// and the other running processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "core/tests/temp_dir.hpp"
#include "platform/headless/headless_host.hpp"
#include "src/atualizacao/aplicacao.hpp"
#include "src/atualizacao/manifesto.hpp"
#include "src/atualizacao/pronta.hpp"
#include "src/atualizacao/verificacao.hpp"
#include "storage/database.hpp"
#include "storage/db_state.hpp"
#include "storage/tests/log_capture.hpp"
#include "src/pasta_de_dados.hpp"

namespace ondrel::app::atualizacao {
namespace {
namespace fs = std::filesystem;
using ondrel::testing::write_file;
using Tipo = ResultadoDaVerificacao::Tipo;

const TipoDeInstalacao kInstalador{TipoDeInstalacao::Tipo::Instalador, {}, {}};
const TipoDeInstalacao kAppImage{TipoDeInstalacao::Tipo::AppImage, "/apps/Ondrel.AppImage", "x86-64"};
const TipoDeInstalacao kManual{};

TEST(AtualizacaoVersoes, PartsAndInstallerNames) {
    struct Caso {
        std::string_view versao;
        std::optional<PartesDaVersao> partes;
        std::optional<std::string> windows, appimage;
    };
    const Caso casos[] = {
        {"1.4.0", PartesDaVersao{1, 4, 0}, "Ondrel-1.4.0-setup.exe", "Ondrel-x86-64-1.4.0.AppImage"},
        {"v1.4.0-rc.1", PartesDaVersao{1, 4, 0}, "Ondrel-v1.4.0-rc.1-setup.exe", "Ondrel-x86-64-v1.4.0-rc.1.AppImage"},
        {"vv2.0.10+build.7", PartesDaVersao{2, 0, 10}, "Ondrel-vv2.0.10+build.7-setup.exe",
         "Ondrel-x86-64-vv2.0.10+build.7.AppImage"},
        {"+1.2.3", std::nullopt, std::nullopt, std::nullopt},  // cut at its "+" before it is read
        {" 1.2.3 ", PartesDaVersao{1, 2, 3}, std::nullopt, std::nullopt},  // a blank has no name
        {"1.4", std::nullopt, std::nullopt, std::nullopt},
        {"1.4.0.1", std::nullopt, std::nullopt, std::nullopt},
        {"1..0", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"1.4.x", std::nullopt, std::nullopt, std::nullopt},
        {"18446744073709551616.0.0", std::nullopt, std::nullopt, std::nullopt},
        {"1.4.0-../../x", PartesDaVersao{1, 4, 0}, std::nullopt, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.versao);
        EXPECT_EQ(partes_da_versao(c.versao), c.partes);
        EXPECT_EQ(nome_do_instalador(kInstalador, c.versao), c.windows);
        EXPECT_EQ(nome_do_instalador(kAppImage, c.versao), c.appimage);
        EXPECT_EQ(nome_do_instalador(kManual, c.versao), std::nullopt);
    }
    for (const char* nome : {"", "X86-64", "x86_64", "a/b"}) {
        EXPECT_EQ(nome_do_instalador({TipoDeInstalacao::Tipo::AppImage, {}, nome}, "1.4.0"), std::nullopt) << nome;
    }
    EXPECT_TRUE(versao_mais_nova("1.10.0", "1.9.9"));
    EXPECT_TRUE(versao_mais_nova("1.4.0", "0.14.0"));
    EXPECT_FALSE(versao_mais_nova("1.4.0-rc.1", "1.4.0"));
    EXPECT_FALSE(versao_mais_nova("1.4.0", "x"));
}

TEST(AtualizacaoVersoes, OutcomeTextsAndUpdaterFolders) {
    const std::pair<ResultadoDaVerificacao, std::string_view> casos[] = {
        {{Tipo::UpToDate, {}}, "up-to-date"},
        {{Tipo::UpdateAvailable, "1.4.0"}, "update_available:1.4.0"},
        {{Tipo::UpdateReady, "1.4.0"}, "update_ready:1.4.0"},
        {{Tipo::Portable, {}}, "portable"},
        {{Tipo::ManualDownload, "1.4.0"}, "manual_download:1.4.0"},
        {{Tipo::Error, "pasta de dados indisponível"}, "error:pasta de dados indisponível"},
    };
    for (const auto& [resultado, texto] : casos) EXPECT_EQ(texto_do_resultado(resultado), texto);
    EXPECT_EQ(pasta_de_atualizacao("/d", kInstalador), fs::path("/d/atualizacao"));
    EXPECT_EQ(pasta_de_atualizacao("/d", kManual), fs::path("/d/atualizacao"));
    EXPECT_EQ(pasta_de_atualizacao("/d", kAppImage), fs::path("/d/atualizacao/appimage-x86-64"));
    EXPECT_EQ(serializar_pronta({"1.4.0", "Ondrel-1.4.0-setup.exe"}),
              R"({"versao":"1.4.0","instalador":"Ondrel-1.4.0-setup.exe"})");
}

TEST(AtualizacaoVersoes, InstallationKindFollowsAppImage) {
    ondrel::testing::TempDir temp;
    write_file(temp.path() / "Ondrel.AppImage", "x");
    fs::create_directory(temp.path() / "pasta");
    fs::create_symlink(temp.path() / "Ondrel.AppImage", temp.path() / "link");
    const std::pair<std::optional<fs::path>, bool> casos[] = {
        {std::nullopt, false},
        {fs::path(), false},
        {temp.path() / "pasta", false},
        {temp.path() / "ausente", false},
        {temp.path() / "Ondrel.AppImage", true},
        {temp.path() / "link", true},
    };
    for (const auto& [valor, appimage] : casos) {
        const TipoDeInstalacao tipo = tipo_de_instalacao_para(valor ? valor->c_str() : nullptr);
        EXPECT_EQ(tipo.tipo, appimage ? TipoDeInstalacao::Tipo::AppImage : TipoDeInstalacao::Tipo::Manual);
        if (appimage) {
            EXPECT_EQ(tipo.appimage, *valor);
            EXPECT_TRUE(nome_do_instalador(tipo, "1.4.0").has_value()) << tipo.nome;
        }
    }
}

TEST(AtualizacaoLaco, IntervalsAndTheMomentOfTheNextCheck) {
    struct Caso {
        std::string nome;
        std::optional<std::string> auto_check, intervalo, inicio, status;
        std::optional<int> espera;  // none: check now
    };
    constexpr std::int64_t agora = 10'000'000;
    auto antes = [](std::int64_t s) { return std::to_string(agora - s); };
    const Caso casos[] = {
        {"nunca verificou", {}, {}, {}, {}, std::nullopt},
        {"desligado", "false", {}, {}, {}, 3600},
        {"False não desliga", "False", {}, antes(0), {}, 3600},
        {"false com espaço não desliga", " false", {}, {}, {}, std::nullopt},
        {"início no futuro", {}, {}, std::to_string(agora + 100), "up-to-date", std::nullopt},
        {"início ilegível", {}, {}, "ontem", {}, std::nullopt},
        {"7 dias passados", {}, {}, antes(7 * 86400), {}, std::nullopt},
        {"faltam 10 s dos 7 dias", {}, {}, antes(7 * 86400 - 10), {}, 10},
        {"uma hora no máximo", {}, {}, antes(100), {}, 3600},
        {"1 dia", "true", "1", antes(86400), "up-to-date", std::nullopt},
        {"30 entre aspas", {}, "\"30\"", antes(29 * 86400), {}, 3600},
        {"14 vale 7", {}, "14", antes(7 * 86400), {}, std::nullopt},
        {"falha: 6 horas", {}, "30", antes(6 * 3600), "error:x", std::nullopt},
        {"falha: faltam 5 s", {}, "1", antes(6 * 3600 - 5), "error:", 5},
        {"\"error\" sem dois pontos não é falha", {}, {}, antes(6 * 3600), "error", 3600},
        {"início com sinal", {}, {}, " +" + antes(7 * 86400) + " ", {}, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto espera = espera_ate_verificar({c.auto_check, c.intervalo, c.inicio, c.status}, agora);
        EXPECT_EQ(espera ? std::optional<int>(static_cast<int>(espera->count())) : std::nullopt, c.espera);
    }
    const std::pair<std::optional<std::string>, std::uint32_t> intervalos[] = {
        {std::nullopt, 7}, {"1", 1}, {"7", 7}, {"30", 30}, {"\"30\"", 30}, {"14", 7},
        {"0", 7},          {"-7", 7}, {"", 7}, {"\"\"", 7}, {"3O", 7},
    };
    for (const auto& [texto, dias] : intervalos) EXPECT_EQ(ler_intervalo_em_dias(texto), dias) << texto.value_or("(nada)");
}

TEST(AtualizacaoLaco, RunsItsRulesOnAnInjectedClock) {
    ondrel::testing::TempDir temp;
    auto host = std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    host->state().manage(std::make_shared<storage::DbState>(std::move(*storage::open_database(temp.path()))));
    std::int64_t agora = 1'000'000;
    std::vector<std::int64_t> esperas, verificacoes;
    const RelogioDoLaco relogio{[&] { return agora; }, [&](std::chrono::seconds s) {
                                    esperas.push_back(s.count());
                                    agora += s.count();
                                    return esperas.size() < 12;
                                }};
    laco_de_atualizacao(*host, relogio, [&] {
        verificacoes.push_back(agora);
        gravar_setting(*host, kInicioDaUltimaVerificacao, std::to_string(agora));
        // The first check fails; after the second the user switches the checks off.
        if (verificacoes.size() == 2) gravar_setting(*host, kVerificacaoAutomatica, "false");
        gravar_setting(*host, kStatusDaUltimaVerificacao, verificacoes.size() == 1 ? "error:rede" : "up-to-date");
        return ResultadoDaVerificacao{Tipo::UpToDate, {}};
    });
    const std::vector<std::int64_t> esperadas = {20, 3600, 3600, 3600, 3600, 3600, 3600, 3600, 3600, 3600, 3600, 3600};
    EXPECT_EQ(esperas, esperadas);
    // The failed check at 20 s is retried six hours later, and nothing after the switch.
    EXPECT_EQ(verificacoes, (std::vector<std::int64_t>{1'000'020, 1'000'020 + 6 * 3600}));
}

TEST(AtualizacaoLaco, APortableCopyStartsNoLoop) {
    auto& log = storage::testing::LogCapture::instance();
    auto host = std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
    host->state().emplace<ProcessArgs>(ProcessArgs{{"lumaro", "-p"}});
    EXPECT_FALSE(iniciar_laco_de_atualizacao(*host));
    const std::string texto = log.text();
    EXPECT_NE(texto.find("atualização: laço de fundo desligado"), std::string::npos) << texto;
}

TEST(AtualizacaoManifesto, OffersOnlyANewerReleaseForThisPlatform) {
    const std::string plataforma = R"("platforms":{"linux-x86_64":{"url":"https://c/p","signature":"s")";
    struct Caso {
        std::string corpo;
        std::string esperado;
    };
    const Caso casos[] = {
        {R"({"version":"1.4.0",)" + plataforma + R"(,"size":12}}})", "1.4.0 https://c/p s 12"},
        {R"({"version":"v1.4.0",)" + plataforma + "}}}", "v1.4.0 https://c/p s -"},
        {R"({"version":"0.14.0","platforms":{}})", "nada"},
        {R"({"version":"0.13.9"})", "nada"},
        {R"({"version":"1.4.0","platforms":{"windows-x86_64":{}}})", "sem linux-x86_64"},
        {R"({"version":"1.4.0",)" + plataforma + R"(,"size":-1}}})",
         "manifesto inválido: \"size\" não é um número de bytes"},
        {R"({"version":"1.4.0","platforms":{"linux-x86_64":{"url":"https://c/p"}}})",
         "manifesto inválido: plataforma sem \"url\" ou \"signature\""},
        {R"({"version":"1.4.0"})", "manifesto inválido: sem \"platforms\""},
        {R"({"version":1})", "manifesto inválido: sem \"version\""},
        {R"({"version":"um"})", "manifesto inválido: versão ilegível: um"},
        {"[]", "manifesto inválido: não é um objeto"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.corpo);
        auto oferta = ler_manifesto(c.corpo, "linux-x86_64", "0.14.0");
        std::string visto;
        if (!oferta) {
            visto = oferta.error();
        } else if (std::holds_alternative<NadaMaisNovo>(*oferta)) {
            visto = "nada";
        } else if (auto* sem = std::get_if<SemVersaoParaAPlataforma>(&*oferta)) {
            visto = "sem " + sem->alvo;
        } else {
            const auto& l = std::get<Lancamento>(*oferta);
            visto = l.versao + " " + l.url + " " + l.assinatura + " " + (l.tamanho ? std::to_string(*l.tamanho) : "-");
        }
        EXPECT_EQ(visto, c.esperado);
    }
    EXPECT_NE(ler_manifesto("{", "linux-x86_64", "0.14.0").error().find("manifesto inválido: "), std::string::npos);
    EXPECT_EQ(endereco_do_manifesto("https://c.test/", UpdateChannel::Stable), "https://c.test/estavel/latest.json");
    EXPECT_EQ(endereco_do_manifesto("https://c.test", UpdateChannel::Beta), "https://c.test/beta/latest.json");
}

class AtualizacaoMarcador : public ::testing::Test {
protected:
    fs::path pasta() const { return pasta_de_atualizacao(temp_.path(), kInstalador); }
    void marcador(const std::string& texto) {
        fs::create_directories(pasta());
        write_file(pasta() / "pronta.json", texto);
    }
    ondrel::testing::TempDir temp_;
};

TEST_F(AtualizacaoMarcador, AcceptedOnlyForANewerVersionWithItsInstaller) {
    struct Caso {
        std::string nome, marcador;
        std::vector<std::string> arquivos;
        bool aceito;
    };
    const Caso casos[] = {
        {"aceito", R"({"versao":"1.4.0","instalador":"Ondrel-1.4.0-setup.exe"})", {"Ondrel-1.4.0-setup.exe"}, true},
        {"membros a mais", R"({"x":1,"instalador":"Ondrel-1.4.0-setup.exe","versao":"1.4.0"})",
         {"Ondrel-1.4.0-setup.exe"}, true},
        {"versão em execução", R"({"versao":"0.14.0","instalador":"Ondrel-0.14.0-setup.exe"})",
         {"Ondrel-0.14.0-setup.exe"}, false},
        {"versão antiga", R"({"versao":"0.13.0","instalador":"Ondrel-0.13.0-setup.exe"})",
         {"Ondrel-0.13.0-setup.exe"}, false},
        {"nome com espaço", R"({"versao":"1.4.0","instalador":"Ondrel-1.4.0-setup.exe "})",
         {"Ondrel-1.4.0-setup.exe", "Ondrel-1.4.0-setup.exe "}, false},
        {"outro arquivo", R"({"versao":"1.4.0","instalador":"../../bin/sh"})", {"Ondrel-1.4.0-setup.exe"}, false},
        {"instalador ausente", R"({"versao":"1.4.0","instalador":"Ondrel-1.4.0-setup.exe"})", {}, false},
        {"versão numérica", R"({"versao":140,"instalador":"Ondrel-1.4.0-setup.exe"})", {"Ondrel-1.4.0-setup.exe"}, false},
        {"ilegível", "{", {"Ondrel-1.4.0-setup.exe"}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(pasta());
        marcador(c.marcador);
        for (const auto& a : c.arquivos) write_file(pasta() / a, "x");
        auto pronta = ler_atualizacao_pronta(temp_.path(), "0.14.0", kInstalador);
        EXPECT_EQ(pronta.has_value(), c.aceito);
        if (pronta) {
            EXPECT_EQ(pronta->versao, "1.4.0");
            EXPECT_EQ(pronta->caminho, pasta() / "Ondrel-1.4.0-setup.exe");
        }
    }
    fs::remove_all(pasta());
    marcador(R"({"versao":"1.4.0","instalador":"Ondrel-1.4.0-setup.exe"})");
    fs::create_directory(pasta() / "Ondrel-1.4.0-setup.exe");
    EXPECT_FALSE(ler_atualizacao_pronta(temp_.path(), "0.14.0", kInstalador).has_value()) << "uma pasta não é instalador";
}

TEST_F(AtualizacaoMarcador, RemovedOnceItsReleaseIsInstalled) {
    struct Caso {
        std::string nome, marcador;
        std::set<std::string> restam;
    };
    const std::string instalador = "Ondrel-1.4.0-setup.exe";
    const Caso casos[] = {
        {"instalada", R"({"versao":"1.4.0","instalador":"Ondrel-1.4.0-setup.exe"})", {"outro.txt"}},
        {"mais antiga", R"({"versao":"1.3.0","instalador":"Ondrel-1.3.0-setup.exe"})",
         {instalador, instalador + ".minisig", "outro.txt"}},
        {"mais nova fica", R"({"versao":"1.5.0","instalador":"Ondrel-1.5.0-setup.exe"})",
         {"pronta.json", instalador, instalador + ".minisig", "outro.txt"}},
        {"versão ilegível: só o marcador", R"({"versao":"um","instalador":"Ondrel-1.4.0-setup.exe"})",
         {instalador, instalador + ".minisig", "outro.txt"}},
        {"marcador ilegível fica", "{", {"pronta.json", instalador, instalador + ".minisig", "outro.txt"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(pasta());
        marcador(c.marcador);
        for (const auto& a : {instalador, instalador + ".minisig", std::string("outro.txt")}) write_file(pasta() / a, "x");
        limpar_atualizacao_obsoleta(temp_.path(), "1.4.0", kInstalador);
        EXPECT_EQ(ondrel::testing::file_names(pasta()), c.restam);
    }
}

TEST_F(AtualizacaoMarcador, ACommitLeavesOneInstallerAndItsMarker) {
    fs::create_directories(pasta());
    for (const char* velho : {"Ondrel-1.3.0-setup.exe", "Ondrel-1.3.0-setup.exe.minisig", "Ondrel-1.2.0-setup.exe.parcial",
                              "notas.txt"}) {
        write_file(pasta() / velho, "velho");
    }
    write_file(pasta() / "Ondrel-1.4.0-setup.exe.parcial", "novo");
    auto instalador = gravar_atualizacao_pronta(temp_.path(), "1.4.0", kInstalador, "assinatura");
    ASSERT_TRUE(instalador.has_value()) << instalador.error();
    EXPECT_EQ(*instalador, pasta() / "Ondrel-1.4.0-setup.exe");
    EXPECT_EQ(ondrel::testing::file_names(pasta()),
              (std::set<std::string>{"Ondrel-1.4.0-setup.exe", "Ondrel-1.4.0-setup.exe.minisig", "notas.txt", "pronta.json"}));
    EXPECT_EQ(ondrel::testing::read_file(*instalador), "novo");
    EXPECT_EQ(ondrel::testing::read_file(pasta() / "Ondrel-1.4.0-setup.exe.minisig"), "assinatura");
    EXPECT_EQ(ler_atualizacao_pronta(temp_.path(), "0.14.0", kInstalador)->versao, "1.4.0");
    EXPECT_EQ(gravar_atualizacao_pronta(temp_.path(), "1.4", kInstalador, "a").error(), "versão inválida");
}

TEST_F(AtualizacaoMarcador, OneDownloadLockAtATime) {
    auto primeira = tomar_trava_de_download(temp_.path(), kInstalador);
    ASSERT_TRUE(primeira.has_value());
    EXPECT_EQ(primeira->caminho(), pasta() / "baixando.lock");
    // Taken from another thread (its own open file, as another process would have).
    bool segunda = true;
    std::thread([&] { segunda = tomar_trava_de_download(temp_.path(), kInstalador).has_value(); }).join();
    EXPECT_FALSE(segunda);
    primeira.reset();
    EXPECT_FALSE(fs::exists(pasta() / "baixando.lock"));
    EXPECT_TRUE(tomar_trava_de_download(temp_.path(), kInstalador).has_value());
    // A lock file left by a crash holds no lock.
    write_file(pasta() / "baixando.lock", "");
    EXPECT_TRUE(tomar_trava_de_download(temp_.path(), kInstalador).has_value());
    // A folder that cannot be made.
    write_file(temp_.path() / "arquivo", "x");
    EXPECT_FALSE(tomar_trava_de_download(temp_.path() / "arquivo", kInstalador).has_value());
}

TEST(AtualizacaoProcessos, OtherLiveProcessesFromTheirMarkers) {
    ondrel::testing::TempDir temp;
    auto marcador = [&](const std::string& nome, std::uint32_t pid) {
        write_file(temp.path() / nome, R"({"pid":)" + std::to_string(pid) + R"(,"timestamp_secs":1,"version":"0.14.0"})");
    };
    marcador("launch-700.marker", 700);
    marcador("launch-12.marker", 12);
    marcador("launch.marker", 700);
    marcador("launch-5.marker", 5);
    marcador("launch-9.marker", 9);
    const AliveTest vivos = [](std::uint32_t pid) { return pid != 9; };
    EXPECT_EQ(outros_processos_vivos(temp.path(), 5, vivos), (std::vector<std::uint32_t>{12, 700}));
    EXPECT_EQ(outros_processos_vivos(temp.path(), 12, [](std::uint32_t) { return false; }), std::vector<std::uint32_t>{});
    EXPECT_EQ(outros_processos_vivos(temp.path() / "ausente", 5, vivos), std::vector<std::uint32_t>{});
}

TEST(AtualizacaoProcessos, TwoRunsOfOneAppImageAreTheSameApplication) {
    // `sleep` stands for another run of the AppImage: its executable differs from ours, as each
    // run's mount does.
    struct Caso {
        std::string nome;
        const char* nosso;
        const char* dele;
        bool vivo;
    };
    const Caso casos[] = {
        {"mesmo AppImage", "/apps/Ondrel.AppImage", "/apps/Ondrel.AppImage", true},
        {"outro AppImage", "/apps/Ondrel.AppImage", "/apps/Outro.AppImage", false},
        {"nós sem AppImage", nullptr, "/apps/Ondrel.AppImage", false},
        {"ele sem AppImage", "/apps/Ondrel.AppImage", nullptr, false},
        {"ambos vazios", "", "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string variavel = c.dele != nullptr ? std::string("APPIMAGE=") + c.dele : "OUTRA=1";
        char* ambiente[] = {variavel.data(), nullptr};
        const pid_t outro = ::fork();
        if (outro == 0) {
            ::execle("/bin/sleep", "sleep", "5", static_cast<char*>(nullptr), ambiente);
            ::_exit(127);
        }
        ASSERT_GT(outro, 0);
        // The executable's link changes early in exec, its environment only once the new
        // program's stack is set up: wait for both, or a loaded machine reads no environment.
        const std::string proc = "/proc/" + std::to_string(outro);
        const auto started = [&] {
            std::error_code ignored;
            if (fs::read_symlink(proc + "/exe", ignored).filename() != "sleep") return false;
            std::ifstream environment(proc + "/environ", std::ios::binary);
            return environment.peek() != std::ifstream::traits_type::eof();
        };
        for (int i = 0; i < 400 && !started(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (c.nosso != nullptr) {
            ::setenv("APPIMAGE", c.nosso, 1);
        } else {
            ::unsetenv("APPIMAGE");
        }
        EXPECT_EQ(processo_vivo(static_cast<std::uint32_t>(outro)), c.vivo);
        ::unsetenv("APPIMAGE");
        ::kill(outro, SIGKILL);
        ::waitpid(outro, nullptr, 0);
    }
}

TEST(AtualizacaoProcessos, TheRollbackCandidateIsTheNewestBackupOfAnotherVersion) {
    struct Caso {
        std::string nome;
        std::vector<std::string> arquivos;  // oldest first
        std::optional<std::string> candidato;
    };
    const Caso casos[] = {
        {"a anterior", {"ondrel-1.2.2.exe", "ondrel-1.2.3.exe"}, "ondrel-1.2.2.exe"},
        {"1.2.30 contém 1.2.3", {"ondrel-1.2.30.exe"}, std::nullopt},
        {"arquivo sem versão mais novo", {"ondrel-1.2.2.exe", "notas.txt"}, "notas.txt"},
        {"só pastas", {"pasta/"}, std::nullopt},
        {"pasta mais nova não conta", {"ondrel-1.2.1.tar.gz", "pasta/"}, "ondrel-1.2.1.tar.gz"},
        {"extensão dupla: o tronco vai até o último ponto", {"ondrel-1.2.3.tar.gz"}, std::nullopt},
        {"sem pasta backup", {}, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ondrel::testing::TempDir temp;
        write_file(temp.path() / "launch-fails.json", R"({"version":"1.2.3","count":2})");
        const auto agora = fs::file_time_type::clock::now();
        for (std::size_t i = 0; i < c.arquivos.size(); ++i) {
            const fs::path caminho = temp.path() / "backup" / c.arquivos[i];
            fs::create_directories(c.arquivos[i].ends_with('/') ? caminho : caminho.parent_path());
            if (!c.arquivos[i].ends_with('/')) write_file(caminho, "x");
            fs::last_write_time(caminho, agora - std::chrono::hours(24 * (c.arquivos.size() - i)));
        }
        auto candidato = selecionar_backup_para_rollback(temp.path(), "1.2.3");
        EXPECT_EQ(candidato ? std::optional(candidato->filename().string()) : std::nullopt, c.candidato);
        EXPECT_FALSE(fs::exists(temp.path() / "launch-fails.json"));
    }
}

TEST(AtualizacaoInstalador, CommandLineOfTheWindowsInstaller) {
    EXPECT_EQ(linha_do_instalador("C:/d/Ondrel-1.4.0-setup.exe", std::nullopt),
              (LinhaDoInstalador{"C:/d/Ondrel-1.4.0-setup.exe", "/S /UPDATE"}));
    EXPECT_EQ(linha_do_instalador("C:/d/Ondrel-1.4.0-setup.exe", fs::path("C:/p/ondrel.exe")),
              (LinhaDoInstalador{"cmd.exe", "/d /c start \"\" /wait \"C:/d/Ondrel-1.4.0-setup.exe\" /P /UPDATE & start \"\" "
                                            "\"C:/p/ondrel.exe\""}));
}

TEST(AtualizacaoInstalador, TheAppImageSwapKeepsTheOldFileOnFailure) {
    ondrel::testing::TempDir temp;
    write_file(temp.path() / "novo", "novo");
    write_file(temp.path() / "Ondrel.AppImage", "velho");
    EXPECT_EQ(trocar_appimage(temp.path() / "novo", "Ondrel.AppImage").error(), "AppImage sem pasta");
    EXPECT_EQ(trocar_appimage(temp.path() / "novo", temp.path() / "").error(), "AppImage sem nome");
    EXPECT_FALSE(trocar_appimage(temp.path() / "ausente", temp.path() / "Ondrel.AppImage").has_value());
    EXPECT_EQ(ondrel::testing::read_file(temp.path() / "Ondrel.AppImage"), "velho");
    ASSERT_TRUE(trocar_appimage(temp.path() / "novo", temp.path() / "Ondrel.AppImage").has_value());
    EXPECT_EQ(ondrel::testing::read_file(temp.path() / "Ondrel.AppImage"), "novo");
    EXPECT_EQ(ondrel::testing::file_names(temp.path()), (std::set<std::string>{"Ondrel.AppImage", "novo"}));
}

}  // namespace
}  // namespace ondrel::app::atualizacao
