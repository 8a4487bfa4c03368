#include "src/atualizacao/aplicacao.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "core/log/log.hpp"
#include "platform/host.hpp"
#include "src/atualizacao/assinatura.hpp"
#include "src/atualizacao/pronta.hpp"
#include "src/state.hpp"

extern char** environ;

namespace ondrel::app::atualizacao {
namespace fs = std::filesystem;

namespace {

std::uint32_t meu_pid() { return static_cast<std::uint32_t>(::getpid()); }

std::string texto_do_errno(std::string_view passo, int erro) { return std::string(passo) + ": " + std::strerror(erro); }

// The stored installer against the signature kept beside it, as at download time.
std::expected<void, std::string> conferir_instalador(platform::Host& app, const AtualizacaoPronta& pronta) {
    const fs::path arquivo_da_assinatura = pronta.caminho.string() + ".minisig";
    std::ifstream in(arquivo_da_assinatura, std::ios::binary);
    if (!in) return std::unexpected(std::string(kAssinaturaInvalida));
    const std::string assinatura((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return verificar_arquivo_assinado(pronta.caminho, assinatura, servico_de_atualizacao(app).chave_publica,
                                      comentario_esperado(pronta.versao, pronta.instalador));
}

void descartar(const AtualizacaoPronta& pronta) {
    std::error_code ignorado;
    fs::remove(pronta.caminho.parent_path() / "pronta.json", ignorado);
    fs::remove(pronta.caminho, ignorado);
    fs::remove(pronta.caminho.string() + ".minisig", ignorado);
}

}  // namespace

std::expected<void, std::string> trocar_appimage(const fs::path& baixado, const fs::path& appimage) {
    const fs::path pasta = appimage.parent_path();
    if (pasta.empty()) return std::unexpected(std::string("AppImage sem pasta"));
    const fs::path nome = appimage.filename();
    if (nome.empty()) return std::unexpected(std::string("AppImage sem nome"));
    const fs::path novo = pasta / ("." + nome.string() + ".novo");

    const int origem = ::open(baixado.c_str(), O_RDONLY | O_CLOEXEC);
    if (origem < 0) return std::unexpected(texto_do_errno("abrir " + baixado.string(), errno));
    const int destino = ::open(novo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (destino < 0) {
        const int erro = errno;
        ::close(origem);
        return std::unexpected(texto_do_errno("criar " + novo.string(), erro));
    }
    std::string falha;
    std::vector<char> bloco(1 << 20);
    for (;;) {
        const ssize_t lidos = ::read(origem, bloco.data(), bloco.size());
        if (lidos < 0 && errno == EINTR) continue;
        if (lidos < 0) {
            falha = texto_do_errno("ler " + baixado.string(), errno);
            break;
        }
        if (lidos == 0) break;
        for (ssize_t feito = 0; feito < lidos && falha.empty();) {
            const ssize_t n = ::write(destino, bloco.data() + feito, static_cast<std::size_t>(lidos - feito));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) falha = texto_do_errno("gravar " + novo.string(), errno);
            feito += n > 0 ? n : 0;
        }
        if (!falha.empty()) break;
    }
    ::close(origem);
    // The mode is set explicitly: the umask may have taken bits off the one given at creation.
    if (falha.empty() && ::fchmod(destino, 0755) != 0) falha = texto_do_errno("permissões de " + novo.string(), errno);
    if (falha.empty() && ::fsync(destino) != 0) falha = texto_do_errno("gravar " + novo.string(), errno);
    ::close(destino);
    if (falha.empty() && ::rename(novo.c_str(), appimage.c_str()) != 0) {
        falha = texto_do_errno("substituir " + appimage.string(), errno);
    }
    if (!falha.empty()) {
        std::error_code ignorado;
        fs::remove(novo, ignorado);
        return std::unexpected(falha);
    }
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return {};
}

std::expected<void, std::string> reabrir(const fs::path& programa) {
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID);
    std::string caminho = programa.string();
    char* argv[] = {caminho.data(), nullptr};
    pid_t pid = 0;
    const int erro = ::posix_spawn(&pid, caminho.c_str(), nullptr, &atributos, argv, environ);
    posix_spawnattr_destroy(&atributos);
    if (erro != 0) return std::unexpected(texto_do_errno("iniciar " + caminho, erro));
    return {};
}

LinhaDoInstalador linha_do_instalador(const fs::path& instalador, const std::optional<fs::path>& executavel) {
    if (!executavel) return {instalador.string(), "/S /UPDATE"};
    return {"cmd.exe", "/d /c start \"\" /wait \"" + instalador.string() + "\" /P /UPDATE & start \"\" \"" +
                           executavel->string() + "\""};
}

void aplicar_atualizacao(platform::Host& app, const AliveTest& vivo) {
    if (modo_portatil(app)) return;
    const auto dados = pasta_de_dados(app);
    if (!dados) return;
    const TipoDeInstalacao tipo = tipo_de_instalacao();
    if (tipo.tipo == TipoDeInstalacao::Tipo::Manual) return;
    const auto pronta = ler_atualizacao_pronta(*dados, versao_do_app(), tipo);
    if (!pronta) return;
    const auto* flag = app.state().try_get<RestartForUpdate>();
    const bool reiniciar = flag != nullptr && flag->value.load();

    // The last process to end installs: swapping the file under another open copy would leave it
    // running one version while its next window opens another.
    if (const auto outras = outros_processos_vivos(*dados, meu_pid(), vivo); !outras.empty()) {
        log::info(kAlvoDoLog, "atualização adiada: outro processo do Ondrel está aberto",
                  {{"outras", outras.size()}, {"versao", pronta->versao}});
        return;
    }
    if (tipo.tipo != TipoDeInstalacao::Tipo::AppImage) return;  // the Windows installer does not run here

    const std::string appimage = tipo.appimage.string();
    if (auto conferido = conferir_instalador(app, *pronta); !conferido) {
        descartar(*pronta);
        log::warn(kAlvoDoLog, "atualização: não consegui trocar o AppImage", {{"erro", conferido.error()}, {"appimage", appimage}});
        return;
    }
    if (auto trocado = trocar_appimage(pronta->caminho, tipo.appimage); !trocado) {
        log::warn(kAlvoDoLog, "atualização: não consegui trocar o AppImage", {{"erro", trocado.error()}, {"appimage", appimage}});
        return;
    }
    log::info(kAlvoDoLog, "atualização: AppImage trocado", {{"versao", pronta->versao}, {"appimage", appimage}});
    limpar_atualizacao_obsoleta(*dados, pronta->versao, tipo);
    if (!reiniciar) return;
    if (auto reaberto = reabrir(tipo.appimage); !reaberto) {
        log::warn(kAlvoDoLog, "atualização: não consegui reabrir o AppImage", {{"erro", reaberto.error()}});
    }
}

std::expected<std::uint32_t, std::string> reiniciar_para_atualizar(platform::Host& app, const AliveTest& vivo) {
    const auto dados = pasta_de_dados(app);
    if (!dados) return std::unexpected(std::string("pasta de dados indisponível"));
    const auto outras = static_cast<std::uint32_t>(outros_processos_vivos(*dados, meu_pid(), vivo).size());
    if (outras == 0) {
        if (auto* flag = app.state().try_get<RestartForUpdate>()) flag->value.store(true);
    }
    return outras;
}

std::optional<std::string> atualizacao_pendente(platform::Host& app) {
    if (modo_portatil(app)) return std::nullopt;
    const auto dados = pasta_de_dados(app);
    if (!dados) return std::nullopt;
    auto pronta = ler_atualizacao_pronta(*dados, versao_do_app(), tipo_de_instalacao());
    if (!pronta) return std::nullopt;
    return pronta->versao;
}

}  // namespace ondrel::app::atualizacao
