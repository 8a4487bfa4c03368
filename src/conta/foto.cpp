#include "src/conta/foto.hpp"

#include <map>

#include "core/log/log.hpp"
#include "core/text/ascii.hpp"
#include "src/conta/sessao.hpp"

namespace ondrel::app::conta {

namespace {

std::expected<serde::Json, std::string> falha_da_foto(std::string_view codigo) { return std::unexpected(std::string(codigo)); }

bool status_2xx(std::uint16_t status) { return status >= 200 && status <= 299; }

// The headers a slot asks the upload to carry: its text members in ascending order of their names
// (the last of a repeated name counting, as a map of the reply would hold it), then Content-Type
// from the photo's type unless the slot named one.
std::vector<std::pair<std::string, std::string>> cabecalhos_do_envio(const serde::Json& slot, std::string_view tipo) {
    std::vector<std::pair<std::string, std::string>> out;
    bool tem_tipo = false;
    if (const serde::Json* cabecalhos = slot.find("cabecalhos"); cabecalhos != nullptr && cabecalhos->is_object()) {
        std::map<std::string, const serde::Json*, std::less<>> por_nome;
        for (const auto& membro : cabecalhos->members()) por_nome[std::string(membro.key())] = &membro.value;
        for (const auto& [nome, valor] : por_nome) {
            if (!valor->is_string()) continue;
            tem_tipo = tem_tipo || text::equals_ignoring_ascii_case(nome, "content-type");
            out.emplace_back(nome, std::string(valor->as_string()));
        }
    }
    if (!tem_tipo) out.emplace_back("Content-Type", std::string(tipo));
    return out;
}

std::expected<serde::Json, std::string> perfil_respondido(ContextoDaApi& contexto, const serde::Json& corpo) {
    auto perfil = perfil_da_resposta(contexto, corpo);
    if (!perfil) return std::unexpected(perfil.error());
    return perfil_json(*perfil);
}

}  // namespace

std::expected<void, std::string> conferir_foto(std::span<const std::uint8_t> bytes, std::string_view tipo) {
    const bool aceito = tipo == "image/png" || tipo == "image/jpeg" || tipo == "image/webp";
    if (!aceito || bytes.empty()) return std::unexpected(std::string("foto_tipo"));
    if (bytes.size() > kFotoMaxima) return std::unexpected(std::string("foto_grande"));
    return {};
}

std::expected<serde::Json, std::string> enviar_foto(ContextoDaApi& contexto, std::span<const std::uint8_t> bytes,
                                                    std::string_view tipo) {
    if (auto conferida = conferir_foto(bytes, tipo); !conferida) return std::unexpected(conferida.error());

    const serde::Json pedido_de_slot =
        serde::Json::object({{"tamanho", static_cast<std::uint64_t>(bytes.size())}, {"tipo", tipo}});
    auto slot = chamar_api_com_sessao(contexto, "POST", "/conta/foto/envio", &pedido_de_slot);
    if (!slot) return std::unexpected(slot.error());
    if (slot->status == 400) {
        return falha_da_foto(erro_da_resposta(slot->corpo).find("tipo") != std::string::npos ? "foto_tipo" : "foto_grande");
    }
    if (!status_2xx(slot->status)) return std::unexpected(codigo_do_status(slot->status));
    auto url_envio = campo_de_texto(slot->corpo, "url_envio");
    if (!url_envio) return std::unexpected(url_envio.error());
    auto chave = campo_de_texto(slot->corpo, "chave");
    if (!chave) return std::unexpected(chave.error());

    // The bytes go straight to the storage address: no installation id and no token travel there.
    net::HttpsRequest envio;
    envio.method = "PUT";
    envio.url = std::move(*url_envio);
    envio.headers = cabecalhos_do_envio(slot->corpo, tipo);
    envio.body.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto enviado = contexto.http->enviar(envio);
    if (!enviado) return std::unexpected(erro_de_conexao(enviado.error()));
    if (!status_2xx(enviado->status)) {
        const std::string_view frase = net::reason_phrase(enviado->status);
        log::warn(kAlvoDoLog, "conta: R2 recusou a foto: " + std::to_string(enviado->status) + " " +
                                  std::string(frase.empty() ? "<unknown status code>" : frase));
        return falha_da_foto(kErroServidor);
    }

    const serde::Json confirmacao = serde::Json::object({{"chave", *chave}});
    auto confirmada = chamar_api_com_sessao(contexto, "PUT", "/conta/foto", &confirmacao);
    if (!confirmada) return std::unexpected(confirmada.error());
    if (confirmada->status == 422) {
        return falha_da_foto(erro_da_resposta(confirmada->corpo).find("jpeg") != std::string::npos ? "foto_tipo" : kErroServidor);
    }
    // A 401 never reaches here: the call with the session has renewed and retried, or failed.
    if (!status_2xx(confirmada->status)) return std::unexpected(codigo_do_status(confirmada->status));
    return perfil_respondido(contexto, confirmada->corpo);
}

std::expected<serde::Json, std::string> remover_foto(ContextoDaApi& contexto) {
    auto removida = chamar_api_com_sessao(contexto, "DELETE", "/conta/foto", nullptr);
    if (!removida) return std::unexpected(removida.error());
    if (!status_2xx(removida->status)) return std::unexpected(codigo_do_status(removida->status));
    return perfil_respondido(contexto, removida->corpo);
}

}  // namespace ondrel::app::conta
