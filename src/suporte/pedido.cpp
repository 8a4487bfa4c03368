#include "src/suporte/pedido.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "ondrel_version.hpp"

namespace ondrel::app::suporte {

namespace {

std::expected<serde::Json, std::string> erro(std::string_view codigo) { return std::unexpected(std::string(codigo)); }

// The ticket of a 200 or 201 reply: an object whose one `protocolo` is an unsigned integer.
std::optional<std::uint64_t> protocolo_da_resposta(std::string_view corpo) {
    auto json = serde::parse_json(corpo, {.keep_text_order = true});
    if (!json || !json->is_object()) return std::nullopt;
    std::optional<std::uint64_t> protocolo;
    for (const auto& membro : json->members()) {
        if (membro.key() != "protocolo") continue;
        if (protocolo || membro.value.kind() != serde::JsonKind::UInt) return std::nullopt;
        protocolo = membro.value.as_u64();
    }
    return protocolo;
}

}  // namespace

serde::Json corpo_do_pedido(const ContextoDoSuporte& contexto, std::string_view mensagem,
                            std::string_view diagnostico) {
    return serde::Json::object({{"canal", contexto.canal},
                                {"diagnostico", diagnostico},
                                {"instalacao", contexto.instalacao},
                                {"mensagem", mensagem},
                                {"portatil", contexto.portatil},
                                {"sistema", contexto.sistema},
                                {"versao", contexto.versao}});
}

std::expected<std::shared_ptr<net::HttpsClient>, std::string> cliente_http_do_suporte(std::string ca_extra) {
    net::HttpsClientConfig config;
    config.user_agent = std::string("Ondrel/") + ondrel::kVersion;
    config.extra_ca_file = std::move(ca_extra);
    config.connect_timeout = std::chrono::seconds(5);
    config.total_timeout = std::chrono::seconds(20);
    try {
        return std::make_shared<net::HttpsClient>(std::move(config));
    } catch (const std::exception& e) {
        log::warn(kAlvoDoLog, std::string("suporte: cliente HTTP não montou: ") + e.what());
        return std::unexpected(std::string(conta::kErroServidor));
    }
}

std::expected<serde::Json, std::string> enviar_pedido(conta::ContaTransport& http, std::string_view base,
                                                      const ContextoDoSuporte& contexto, std::string_view mensagem,
                                                      std::string_view diagnostico) {
    if (text::count_code_points(diagnostico) > kDiagnosticoMaximo) return erro("grande_demais");
    if (text::count_code_points(mensagem) > kMensagemMaxima) return erro("grande_demais");
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);

    net::HttpsRequest pedido;
    pedido.method = "POST";
    pedido.url = std::string(base) + "/suporte";
    pedido.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    pedido.body = serde::to_json_text(corpo_do_pedido(contexto, mensagem, diagnostico));
    auto resposta = http.enviar(pedido);
    if (!resposta) {
        log::info(kAlvoDoLog, "suporte: sem conexão: " + resposta.error().text());
        return erro(conta::kSemConexao);
    }
    switch (resposta->status) {
        case 200:
        case 201: {
            const auto protocolo = protocolo_da_resposta(resposta->body);
            if (!protocolo) return erro(conta::kErroServidor);
            return serde::Json::object({{"protocolo", *protocolo}});
        }
        case 400: return erro("recusado");
        case 413: return erro("grande_demais");
        case 429: return erro("muitos_pedidos");
        default:
            log::info(kAlvoDoLog, "suporte: servidor respondeu " + std::to_string(resposta->status));
            return erro(conta::kErroServidor);
    }
}

}  // namespace ondrel::app::suporte
