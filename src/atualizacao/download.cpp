#include "src/atualizacao/download.hpp"

#include <algorithm>
#include <system_error>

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

    // The package never grows past what the manifest announced (nor past 1 GiB when it says
    // nothing), so a hostile or broken server cannot fill the disk.
    const std::uint64_t teto = std::min(lancamento.tamanho.value_or(kTetoDoPacote), kTetoDoPacote);
    net::HttpsClient cliente(config_do_updater(servico.ca_extra, std::chrono::hours(1)));
    net::HttpsRequest pedido;
    pedido.url = lancamento.url;
    pedido.headers.emplace_back("Accept", "application/octet-stream");
    auto status = cliente.download(pedido, *parcial, teto, {});
    if (!status) {
        const bool grande = status.error().text().starts_with("a resposta passa de");
        recusar(*parcial, grande ? std::string(kPacoteMaior) : status.error().text());
        return;
    }
    if (*status < 200 || *status > 299) {
        recusar(*parcial, "o download respondeu com o status " + std::to_string(*status));
        return;
    }
    if (auto verificado = verificar_arquivo_assinado(*parcial, lancamento.assinatura, servico.chave_publica,
                                                     comentario_esperado(versao, *nome));
        !verificado) {
        recusar(*parcial, verificado.error());
        return;
    }
    auto instalador = gravar_atualizacao_pronta(dados, versao, tipo, lancamento.assinatura);
    if (!instalador) {
        std::error_code ignorado;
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
