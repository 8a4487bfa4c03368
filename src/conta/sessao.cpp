#include "src/conta/sessao.hpp"

#include "core/log/log.hpp"
#include "platform/base64.hpp"
#include "platform/secrets/credential_store.hpp"

namespace ondrel::app::conta {

namespace {

std::string falha_do_cofre(std::string_view operacao, const platform::secrets::StoreError& erro) {
    const std::string mensagem = std::string(operacao) + erro.description();
    log::warn(kAlvoDoLog, mensagem);
    return std::string(kCofreIndisponivel);
}

// base64url without padding, as JWT payloads are written.
std::optional<std::string> base64url(std::string_view texto) {
    while (!texto.empty() && texto.back() == '=') texto.remove_suffix(1);
    if (texto.size() % 4 == 1) return std::nullopt;
    std::string padrao(texto);
    for (char& c : padrao) {
        if (c == '-') {
            c = '+';
        } else if (c == '_') {
            c = '/';
        } else if (c == '+' || c == '/') {
            return std::nullopt;
        }
    }
    padrao.append((4 - padrao.size() % 4) % 4, '=');
    auto bytes = platform::base64_decode(padrao);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

std::string sessao_em_texto(const Sessao& sessao) {
    serde::Json json = serde::Json::object_as_written();
    json.push_member("acesso", sessao.acesso);
    json.push_member("refresh", sessao.refresh);
    json.push_member("expira_em", sessao.expira_em);
    return serde::to_json_text(json);
}

std::optional<Sessao> sessao_de_texto(std::string_view texto) {
    auto json = serde::parse_json(texto);
    if (!json || !json->is_object()) return std::nullopt;
    const auto acesso = (*json)["acesso"].get_string();
    const auto refresh = (*json)["refresh"].get_string();
    const auto expira = (*json)["expira_em"].get_i64();
    if (!acesso || !refresh || !expira || !(*json)["expira_em"].is_integer()) return std::nullopt;
    return Sessao{std::string(*acesso), std::string(*refresh), *expira};
}

std::expected<std::optional<Sessao>, std::string> CofreDoSistema::ler_sessao() {
    auto segredo = platform::secrets::load_secret(kServicoDoCofre, kUsuarioDoCofre);
    if (!segredo) {
        if (segredo.error().kind() == platform::secrets::StoreError::Kind::NoEntry) return std::nullopt;
        return std::unexpected(falha_do_cofre("conta: leitura do cofre falhou: ", segredo.error()));
    }
    if (!*segredo) return std::nullopt;
    return sessao_de_texto((*segredo)->reveal());
}

std::expected<void, std::string> CofreDoSistema::gravar_sessao(const Sessao& sessao) {
    const SecretText texto(sessao_em_texto(sessao));
    auto gravado = platform::secrets::store_secret(kServicoDoCofre, kUsuarioDoCofre, texto);
    if (!gravado) return std::unexpected(falha_do_cofre("conta: gravação no cofre falhou: ", gravado.error()));
    return {};
}

std::expected<void, std::string> CofreDoSistema::apagar_sessao() {
    auto apagado = platform::secrets::delete_secret(kServicoDoCofre, kUsuarioDoCofre);
    if (!apagado && apagado.error().kind() != platform::secrets::StoreError::Kind::NoEntry) {
        return std::unexpected(falha_do_cofre("conta: apagar do cofre falhou: ", apagado.error()));
    }
    return {};
}

Sessao sessao_de_tokens(std::string acesso, std::string refresh, std::int64_t agora) {
    Sessao sessao{std::move(acesso), std::move(refresh), agora + 3600};
    const auto ponto = sessao.acesso.find('.');
    if (ponto == std::string::npos) return sessao;
    const auto fim = sessao.acesso.find('.', ponto + 1);
    const std::string_view carga =
        std::string_view(sessao.acesso).substr(ponto + 1, fim == std::string::npos ? std::string::npos : fim - ponto - 1);
    const auto bytes = base64url(carga);
    if (!bytes) return sessao;
    const auto json = serde::parse_json(*bytes);
    if (!json || !json->is_object()) return sessao;
    const serde::Json& exp = (*json)["exp"];
    if (exp.is_integer()) {
        if (const auto valor = exp.get_i64()) sessao.expira_em = *valor;
    }
    return sessao;
}

bool sessao_utilizavel(const Sessao& sessao, std::int64_t agora) { return agora < sessao.expira_em - 60; }

void guardar_perfil(ContextoDaApi& contexto, std::optional<Perfil> perfil) {
    std::lock_guard lock(contexto.perfil_mutex);
    contexto.perfil = std::move(perfil);
}

std::optional<Perfil> perfil_guardado(ContextoDaApi& contexto) {
    std::lock_guard lock(contexto.perfil_mutex);
    return contexto.perfil;
}

std::expected<Perfil, std::string> perfil_da_resposta(ContextoDaApi& contexto, const serde::Json& corpo) {
    auto perfil = perfil_de_json(corpo);
    if (!perfil) return std::unexpected(std::string(kErroServidor));
    guardar_perfil(contexto, perfil);
    return std::move(*perfil);
}

namespace {

void encerrar_sessao(ContextoDaApi& contexto) {
    guardar_perfil(contexto, std::nullopt);
    [[maybe_unused]] auto ignorado = contexto.cofre->apagar_sessao();
}

}  // namespace

std::expected<Sessao, std::string> renovar_sessao(ContextoDaApi& contexto, std::string_view acesso_usado) {
    std::lock_guard lock(contexto.renovacao);
    auto guardada = contexto.cofre->ler_sessao();
    if (!guardada) return std::unexpected(guardada.error());
    if (!*guardada) return std::unexpected(std::string(kSessaoExpirada));
    const Sessao sessao = **guardada;
    if (sessao.acesso != acesso_usado && sessao_utilizavel(sessao, contexto.agora())) return sessao;

    const serde::Json corpo = serde::Json::object({{"instalacao", contexto.instalacao}, {"refresh", sessao.refresh}});
    auto resposta = chamar_api(contexto, "POST", "/conta/renovar", std::nullopt, &corpo);
    if (!resposta) return std::unexpected(resposta.error());
    const std::uint16_t status = resposta->status;
    if (status >= 200 && status <= 299) {
        auto acesso = campo_de_texto(resposta->corpo, "acesso");
        auto refresh = campo_de_texto(resposta->corpo, "refresh");
        if (!acesso || !refresh) return std::unexpected(std::string(kErroServidor));
        Sessao nova = sessao_de_tokens(std::move(*acesso), std::move(*refresh), contexto.agora());
        // A sign-out while the request was under way took the session away; writing the renewed
        // one back would sign the user in again.
        auto agora_guardada = contexto.cofre->ler_sessao();
        if (!agora_guardada) return std::unexpected(agora_guardada.error());
        if (!*agora_guardada || (*agora_guardada)->refresh != sessao.refresh) {
            return std::unexpected(std::string(kSessaoExpirada));
        }
        if (auto gravado = contexto.cofre->gravar_sessao(nova); !gravado) return std::unexpected(gravado.error());
        return nova;
    }
    if (status == 400 || status == 401 || status == 403) {
        encerrar_sessao(contexto);
        return std::unexpected(std::string(kSessaoExpirada));
    }
    return std::unexpected(std::string(status == 429 ? kMuitasTentativas : kErroServidor));
}

std::expected<RespostaApi, std::string> chamar_api_com_sessao(ContextoDaApi& contexto, std::string_view metodo,
                                                              std::string_view caminho, const serde::Json* corpo) {
    auto guardada = contexto.cofre->ler_sessao();
    if (!guardada) return std::unexpected(guardada.error());
    if (!*guardada) return std::unexpected(std::string(kSessaoExpirada));
    Sessao sessao = **guardada;
    if (!sessao_utilizavel(sessao, contexto.agora())) {
        auto renovada = renovar_sessao(contexto, sessao.acesso);
        if (!renovada) return std::unexpected(renovada.error());
        sessao = std::move(*renovada);
    }
    auto resposta = chamar_api(contexto, metodo, caminho, sessao.acesso, corpo);
    if (!resposta || resposta->status != 401) return resposta;
    auto renovada = renovar_sessao(contexto, sessao.acesso);
    if (!renovada) return std::unexpected(renovada.error());
    resposta = chamar_api(contexto, metodo, caminho, renovada->acesso, corpo);
    if (!resposta || resposta->status != 401) return resposta;
    encerrar_sessao(contexto);
    return std::unexpected(std::string(kSessaoExpirada));
}

}  // namespace ondrel::app::conta
