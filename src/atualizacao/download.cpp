#include "src/atualizacao/download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "core/log/log.hpp"
#include "core/net/https_client.hpp"
#include "platform/host.hpp"
#include "src/atualizacao/assinatura.hpp"
#include "src/atualizacao/verificacao.hpp"

namespace ondrel::app::atualizacao {
namespace fs = std::filesystem;

void avisar_atualizacao_pronta(platform::Host& app, std::string_view versao) {
    app.emit(kEventoPronta, serde::Json::object({{"versao", std::string(versao)}}));
}

namespace {

// Hashes the download while it is written: follows the ".parcial" file from its start as it
// grows, and asks the kernel to start writing each hashed stretch to disk, so that neither the
// digest nor the flush before the commit waits for the whole package once it has arrived.
class ResumoQueSegue {
public:
    explicit ResumoQueSegue(fs::path arquivo) : arquivo_(std::move(arquivo)), thread_([this] { seguir(); }) {}
    ~ResumoQueSegue() {
        escrito_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Once the writer has closed the file: the digest of all of it, or none when it could not be read.
    std::optional<Resumo> terminar() {
        escrito_ = true;
        thread_.join();
        if (!lido_ || falhou_) return std::nullopt;
        return resumo_.terminar();
    }

private:
    void seguir() {
        int fd = -1;
        std::vector<unsigned char> bloco(1 << 20);
        off_t hasheado = 0, enviado = 0;
        for (;;) {
            // Read before testing the flag: what the writer wrote before setting it is read by the
            // next pass, which ends only at an empty read after the flag.
            const bool fim = escrito_.load();
            if (fd < 0) fd = ::open(arquivo_.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                if (fim) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const ssize_t n = ::read(fd, bloco.data(), bloco.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                falhou_ = true;
                break;
            }
            if (n == 0) {
                if (fim) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            resumo_.acrescentar(bloco.data(), static_cast<std::size_t>(n));
            hasheado += n;
            if (hasheado - enviado >= (1 << 20)) {
                ::sync_file_range(fd, enviado, hasheado - enviado, SYNC_FILE_RANGE_WRITE);
                enviado = hasheado;
            }
        }
        lido_ = fd >= 0;
        if (fd >= 0) ::close(fd);
    }

    fs::path arquivo_;
    ResumoBlake2b resumo_;
    std::atomic<bool> escrito_{false};
    bool lido_ = false;
    bool falhou_ = false;
    std::thread thread_;
};

void recusar(const fs::path& parcial, std::string_view motivo) {
    std::error_code ignorado;
    fs::remove(parcial, ignorado);
    log::warn(kAlvoDoLog, "atualização: download recusado", {{"erro", motivo}});
}

}  // namespace

void baixar_atualizacao(platform::Host& app, const Lancamento& lancamento, const fs::path& dados,
                        const TipoDeInstalacao& tipo, [[maybe_unused]] TravaDeDownload trava) {
    // `trava` is held until this returns, and released (its file deleted) on every path.
    const std::string& versao = lancamento.versao;
    const auto nome = nome_do_instalador(tipo, versao);
    const auto parcial = caminho_parcial(dados, tipo, versao);
    if (!nome || !parcial) {
        log::warn(kAlvoDoLog, "atualização: falha ao gravar o instalador", {{"erro", "versão inválida"}});
        return;
    }
    const ServicoDeAtualizacao servico = servico_de_atualizacao(app);

    // Signature and key are read before anything is fetched: a package that could never pass is
    // not downloaded at all.
    auto chave = ler_chave_publica(servico.chave_publica);
    if (!chave) {
        recusar(*parcial, chave.error());
        return;
    }
    auto assinatura = ler_assinatura(lancamento.assinatura);
    if (!assinatura) {
        recusar(*parcial, assinatura.error());
        return;
    }
    if (auto conferida = conferir_chave(*assinatura, *chave); !conferida) {
        recusar(*parcial, conferida.error());
        return;
    }

    // The package never grows past what the manifest announced (nor past 1 GiB when it says
    // nothing), so a hostile or broken server cannot fill the disk.
    const std::uint64_t teto = std::min(lancamento.tamanho.value_or(kTetoDoPacote), kTetoDoPacote);
    net::HttpsClient cliente(config_do_updater(servico.ca_extra, std::chrono::hours(1)));
    net::HttpsRequest pedido;
    pedido.url = lancamento.url;
    pedido.headers.emplace_back("Accept", "application/octet-stream");
    std::error_code ignorado;
    fs::remove(*parcial, ignorado);  // a leftover of a crash; the lock makes this download the only writer
    std::optional<Resumo> resumo;
    std::expected<std::uint16_t, net::NetError> status = 0;
    {
        ResumoQueSegue seguidor(*parcial);
        status = cliente.download(pedido, *parcial, teto, {});
        resumo = seguidor.terminar();
    }
    if (!status) {
        const bool grande = status.error().text().starts_with("a resposta passa de");
        recusar(*parcial, grande ? std::string(kPacoteMaior) : status.error().text());
        return;
    }
    if (*status < 200 || *status > 299) {
        recusar(*parcial, "o download respondeu com o status " + std::to_string(*status));
        return;
    }
    auto verificado = resumo ? verificar_resumo(*resumo, *assinatura, *chave, comentario_esperado(versao, *nome))
                             : std::unexpected(std::string(kAssinaturaInvalida));
    if (!verificado) {
        recusar(*parcial, verificado.error());
        return;
    }
    auto instalador = gravar_atualizacao_pronta(dados, versao, tipo, lancamento.assinatura);
    if (!instalador) {
        fs::remove(*parcial, ignorado);
        log::warn(kAlvoDoLog, "atualização: falha ao gravar o instalador", {{"erro", instalador.error()}});
        return;
    }
    log::info(kAlvoDoLog, "atualização baixada e verificada", {{"versao", versao}, {"instalador", instalador->string()}});
    gravar_setting(app, kStatusDaUltimaVerificacao,
                   texto_do_resultado({ResultadoDaVerificacao::Tipo::UpdateReady, versao}));
    avisar_atualizacao_pronta(app, versao);
}

}  // namespace ondrel::app::atualizacao
