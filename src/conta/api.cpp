#include "src/conta/api.hpp"

#include "core/log/log.hpp"
#include "core/text/case_mapping.hpp"
#include "core/text/utf8.hpp"
#include "ondrel_build_settings.hpp"
#include "ondrel_version.hpp"
#include "platform/host.hpp"
#include "src/conta/instalacao.hpp"
#include "src/conta/sessao.hpp"
#include "src/pasta_de_dados.hpp"

namespace ondrel::app::conta {

namespace {

serde::Json texto_ou_nulo(const std::optional<std::string>& texto) {
    return texto ? serde::Json(*texto) : serde::Json();
}

}  // namespace

serde::Json perfil_json(const Perfil& perfil) {
    serde::Json out = serde::Json::object_as_written();
    out.push_member("email", perfil.email);
    out.push_member("nome", texto_ou_nulo(perfil.nome));
    out.push_member("foto_url", texto_ou_nulo(perfil.foto_url));
    out.push_member("perfil_uso", texto_ou_nulo(perfil.perfil_uso));
    out.push_member("empresa", texto_ou_nulo(perfil.empresa));
    out.push_member("cargo", texto_ou_nulo(perfil.cargo));
    out.push_member("pais", texto_ou_nulo(perfil.pais));
    out.push_member("idioma", perfil.idioma);
    out.push_member("aceita_novidades", perfil.aceita_novidades);
    return out;
}

std::string serialize_perfil(const Perfil& perfil) { return serde::to_json_text(perfil_json(perfil)); }

std::optional<Perfil> perfil_de_json(const serde::Json& corpo) {
    if (!corpo.is_object()) return std::nullopt;
    Perfil perfil;
    std::optional<std::string>* opcionais[] = {&perfil.nome,    &perfil.foto_url, &perfil.perfil_uso,
                                               &perfil.empresa, &perfil.cargo,    &perfil.pais};
    constexpr std::string_view nomes_opcionais[] = {"nome", "foto_url", "perfil_uso", "empresa", "cargo", "pais"};
    constexpr std::string_view conhecidas[] = {"email",   "nome",  "foto_url", "perfil_uso",      "empresa",
                                               "cargo",   "pais",  "idioma",   "aceita_novidades"};
    bool vistas[std::size(conhecidas)] = {};
    for (const auto& membro : corpo.members()) {
        std::size_t qual = std::size(conhecidas);
        for (std::size_t i = 0; i < std::size(conhecidas); ++i) {
            if (membro.key() == conhecidas[i]) qual = i;
        }
        if (qual == std::size(conhecidas)) continue;
        if (vistas[qual]) return std::nullopt;
        vistas[qual] = true;
        const serde::Json& valor = membro.value;
        if (membro.key() == "email" || membro.key() == "idioma") {
            if (!valor.is_string()) return std::nullopt;
            (membro.key() == "email" ? perfil.email : perfil.idioma) = std::string(valor.as_string());
        } else if (membro.key() == "aceita_novidades") {
            if (!valor.is_bool()) return std::nullopt;
            perfil.aceita_novidades = valor.as_bool();
        } else {
            for (std::size_t i = 0; i < std::size(nomes_opcionais); ++i) {
                if (membro.key() != nomes_opcionais[i] || valor.is_null()) continue;
                if (!valor.is_string()) return std::nullopt;
                *opcionais[i] = std::string(valor.as_string());
            }
        }
    }
    return perfil;
}

net::HttpsClientConfig config_da_conta(std::string ca_extra) {
    net::HttpsClientConfig config;
    config.user_agent = std::string("Ondrel/") + ondrel::kVersion;
    config.extra_ca_file = std::move(ca_extra);
    config.connect_timeout = std::chrono::seconds(10);
    config.total_timeout = std::chrono::seconds(20);
    return config;
}

std::int64_t agora_em_segundos() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<ContextoDaApi> montar_contexto(std::string base, std::string instalacao,
                                               std::shared_ptr<ContaTransport> http,
                                               std::shared_ptr<CofreDeSessao> cofre) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    auto contexto = std::make_shared<ContextoDaApi>();
    contexto->base = std::move(base);
    contexto->instalacao = std::move(instalacao);
    contexto->http = std::move(http);
    contexto->cofre = std::move(cofre);
    contexto->agora = agora_em_segundos;
    return contexto;
}

ServicoDaConta servico_da_conta(platform::Host& app) {
    if (const auto* servico = app.state().try_get<ServicoDaConta>()) return *servico;
    return ServicoDaConta{.base = build::kAccountBase, .ca_extra = {}};
}

namespace {

// The context as the application state keeps it: registered once, on first use.
struct ContextoUnico {
    std::shared_ptr<ContextoDaApi> contexto;
};

}  // namespace

std::expected<std::shared_ptr<ContextoDaApi>, std::string> contexto_da_api(platform::Host& app) {
    if (const auto* unico = app.state().try_get<ContextoUnico>()) return unico->contexto;
    const auto* dados = app.state().try_get<AppDataDir>();
    if (dados == nullptr) return std::unexpected(std::string(kErroServidor));
    ServicoDaConta servico = servico_da_conta(app);
    auto cliente = std::make_shared<net::HttpsClient>(config_da_conta(std::move(servico.ca_extra)));
    auto novo = montar_contexto(std::move(servico.base), id_da_instalacao(dados->path),
                                std::make_shared<TransporteHttps>(std::move(cliente)),
                                std::make_shared<CofreDoSistema>());
    // Two first calls at once: the first registered wins and both use it.
    app.state().manage(std::make_shared<ContextoUnico>(ContextoUnico{std::move(novo)}));
    return app.state().try_get<ContextoUnico>()->contexto;
}

std::expected<RespostaApi, std::string> chamar_api(ContextoDaApi& contexto, std::string_view metodo,
                                                   std::string_view caminho,
                                                   std::optional<std::string_view> token,
                                                   const serde::Json* corpo) {
    net::HttpsRequest pedido;
    pedido.method = std::string(metodo);
    pedido.url = contexto.base + std::string(caminho);
    pedido.headers.emplace_back("X-Instalacao", contexto.instalacao);
    pedido.headers.emplace_back("Accept", "application/json");
    if (token) pedido.headers.emplace_back("Authorization", "Bearer " + std::string(*token));
    if (corpo != nullptr) {
        pedido.headers.emplace_back("Content-Type", "application/json");
        pedido.body = serde::to_json_text(*corpo);
    }
    auto resposta = contexto.http->enviar(pedido);
    if (!resposta) return std::unexpected(erro_de_conexao(resposta.error()));
    RespostaApi out;
    out.status = resposta->status;
    if (auto json = serde::parse_json(resposta->body, {.keep_text_order = true})) out.corpo = std::move(*json);
    return out;
}

std::string erro_de_conexao(const net::NetError& erro) {
    const std::string mensagem = "conta: falha de rede: " + erro.text();
    log::warn(kAlvoDoLog, mensagem);
    return std::string(kSemConexao);
}

std::string codigo_do_status(std::uint16_t status) {
    switch (status) {
        case 429: return std::string(kMuitasTentativas);
        case 401: return std::string(kSessaoExpirada);
        case 400: return std::string(kDadosInvalidos);
        default: return std::string(kErroServidor);
    }
}

std::expected<std::string, std::string> campo_de_texto(const serde::Json& corpo, std::string_view chave) {
    const serde::Json* valor = corpo.find(chave);
    if (valor == nullptr || !valor->is_string()) return std::unexpected(std::string(kErroServidor));
    return std::string(valor->as_string());
}

std::string erro_da_resposta(const serde::Json& corpo) {
    std::string texto;
    if (corpo.is_object()) {
        if (const serde::Json* mensagens = corpo.find("messages"); mensagens != nullptr && mensagens->is_array()) {
            for (const auto& item : mensagens->items()) {
                if (!item.is_string()) continue;
                texto += item.as_string();
                texto += ' ';
            }
        }
        if (const serde::Json* erro = corpo.find("error"); erro != nullptr && erro->is_string()) {
            texto += erro->as_string();
        }
    }
    return text::to_lower(texto);
}

bool email_valido(std::string_view email) {
    if (email.empty() || email.size() > 320) return false;
    for (std::size_t at = 0; at < email.size();) {
        if (text::is_white_space(text::next_code_point(email, at))) return false;
    }
    const auto arroba = email.find('@');
    if (arroba == std::string_view::npos || arroba == 0) return false;
    const std::string_view dominio = email.substr(arroba + 1);
    return dominio.find('@') == std::string_view::npos && dominio.find('.') != std::string_view::npos &&
           dominio.front() != '.' && dominio.back() != '.';
}

std::optional<std::string> idioma_valido(std::string_view idioma) {
    if (idioma == "en" || idioma == "es" || idioma == "pt-BR") return std::string(idioma);
    return std::nullopt;
}

}  // namespace ondrel::app::conta
