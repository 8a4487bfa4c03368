#include "src/conta/comandos.hpp"

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "src/conta/sessao.hpp"

namespace ondrel::app::conta {

namespace {

std::expected<serde::Json, std::string> erro(std::string_view codigo) { return std::unexpected(std::string(codigo)); }

bool sucesso(std::uint16_t status) { return status >= 200 && status <= 299; }

serde::Json estado_json(bool conectado, const std::optional<Perfil>& perfil) {
    serde::Json out = serde::Json::object_as_written();
    out.push_member("conectado", conectado);
    out.push_member("perfil", perfil ? perfil_json(*perfil) : serde::Json());
    return out;
}

}  // namespace

std::optional<std::string> codigo_normalizado(std::string_view codigo) {
    std::string limpo;
    for (std::size_t at = 0; at < codigo.size();) {
        const char32_t c = text::next_code_point(codigo, at);
        if (c == U'-' || text::is_white_space(c)) continue;
        if (c < U'0' || c > U'9' || limpo.size() == 6) return std::nullopt;
        limpo.push_back(static_cast<char>(c));
    }
    if (limpo.size() != 6) return std::nullopt;
    return limpo;
}

std::expected<serde::Json, std::string> pedir_codigo(ContextoDaApi& contexto, std::string_view email,
                                                     std::string_view idioma) {
    const std::string_view endereco = text::trim(email);
    if (!email_valido(endereco)) return erro("email_invalido");
    const auto aceito = idioma_valido(text::trim(idioma));
    {
        std::lock_guard lock(contexto.idioma_mutex);
        contexto.idioma = aceito;
    }
    serde::Json corpo = serde::Json::object({{"email", endereco}});
    if (aceito) corpo.set("idioma", *aceito);
    auto resposta = chamar_api(contexto, "POST", "/conta/codigo", std::nullopt, &corpo);
    if (!resposta) return std::unexpected(resposta.error());
    if (sucesso(resposta->status)) return serde::Json();
    if (resposta->status == 400) return erro("email_invalido");
    return erro(resposta->status == 429 ? kMuitasTentativas : kErroServidor);
}

std::expected<serde::Json, std::string> entrar(ContextoDaApi& contexto, std::string_view email,
                                               std::string_view codigo) {
    const std::string_view endereco = text::trim(email);
    if (!email_valido(endereco)) return erro("email_invalido");
    const auto limpo = codigo_normalizado(codigo);
    if (!limpo) return erro("codigo_invalido");
    serde::Json corpo =
        serde::Json::object({{"email", endereco}, {"codigo", *limpo}, {"instalacao", contexto.instalacao}});
    {
        std::lock_guard lock(contexto.idioma_mutex);
        if (contexto.idioma) corpo.set("idioma", *contexto.idioma);
    }
    auto resposta = chamar_api(contexto, "POST", "/conta/entrar", std::nullopt, &corpo);
    if (!resposta) return std::unexpected(resposta.error());
    if (!sucesso(resposta->status)) {
        if (resposta->status == 400) return erro("codigo_invalido");
        if (resposta->status == 429) {
            const bool esgotado = erro_da_resposta(resposta->corpo).find("esgotad") != std::string::npos;
            return erro(esgotado ? "codigo_expirado" : kMuitasTentativas);
        }
        return erro(kErroServidor);
    }
    auto acesso = campo_de_texto(resposta->corpo, "acesso");
    if (!acesso) return std::unexpected(acesso.error());
    auto refresh = campo_de_texto(resposta->corpo, "refresh");
    if (!refresh) return std::unexpected(refresh.error());
    const serde::Json* conta = resposta->corpo.find("conta");
    auto perfil = conta != nullptr ? perfil_de_json(*conta) : std::nullopt;
    if (!perfil) return erro(kErroServidor);
    const Sessao sessao = sessao_de_tokens(std::move(*acesso), std::move(*refresh), contexto.agora());
    if (auto gravado = contexto.cofre->gravar_sessao(sessao); !gravado) return std::unexpected(gravado.error());
    guardar_perfil(contexto, perfil);
    return perfil_json(*perfil);
}

serde::Json estado(ContextoDaApi& contexto) {
    auto guardada = contexto.cofre->ler_sessao();
    if (!guardada || !*guardada) {
        guardar_perfil(contexto, std::nullopt);
        return estado_json(false, std::nullopt);
    }
    std::string codigo;
    auto resposta = chamar_api_com_sessao(contexto, "GET", "/conta", nullptr);
    if (!resposta) {
        codigo = resposta.error();
    } else if (!sucesso(resposta->status)) {
        codigo = codigo_do_status(resposta->status);
    } else {
        auto perfil = perfil_da_resposta(contexto, resposta->corpo);
        if (perfil) return estado_json(true, *perfil);
        codigo = perfil.error();
    }
    if (codigo == kSessaoExpirada) return estado_json(false, std::nullopt);
    return estado_json(true, perfil_guardado(contexto));
}

std::expected<serde::Json, std::string> sair(ContextoDaApi& contexto) {
    auto guardada = contexto.cofre->ler_sessao();
    if (guardada && *guardada) {
        auto resposta = chamar_api_com_sessao(contexto, "POST", "/conta/sair", nullptr);
        if (!resposta) {
            const std::string mensagem =
                "conta: sair no servidor não confirmou (" + resposta.error() + "); apagando a sessão local";
            log::info(kAlvoDoLog, mensagem);
        }
    }
    guardar_perfil(contexto, std::nullopt);
    // Taken so that a renewal under way cannot write its session back after this deletion.
    std::lock_guard lock(contexto.renovacao);
    if (auto apagado = contexto.cofre->apagar_sessao(); !apagado) return std::unexpected(apagado.error());
    return serde::Json();
}

std::expected<serde::Json, std::string> excluir(ContextoDaApi& contexto) {
    auto resposta = chamar_api_com_sessao(contexto, "DELETE", "/conta", nullptr);
    if (!resposta) return std::unexpected(resposta.error());
    if (!sucesso(resposta->status)) return std::unexpected(codigo_do_status(resposta->status));
    guardar_perfil(contexto, std::nullopt);
    std::lock_guard lock(contexto.renovacao);
    if (auto apagado = contexto.cofre->apagar_sessao(); !apagado) return std::unexpected(apagado.error());
    return serde::Json();
}

namespace {

constexpr std::string_view kCamposEditaveis[] = {"nome",   "perfil_uso", "empresa",         "cargo",
                                                 "pais",   "idioma",     "aceita_novidades"};
// The first five can be emptied with null; the last two only set.
constexpr std::size_t kCamposAnulaveis = 5;

}  // namespace

std::expected<serde::Json, std::string> corpo_da_atualizacao(const serde::Json& perfil) {
    const std::string esperado = "esperado struct PerfilEditavel";
    std::vector<std::pair<std::size_t, const serde::Json*>> valores;
    if (perfil.is_array()) {
        if (perfil.size() > std::size(kCamposEditaveis)) return std::unexpected(esperado + " com até 7 valores");
        for (std::size_t i = 0; i < perfil.size(); ++i) valores.emplace_back(i, &perfil[i]);
    } else if (perfil.is_object()) {
        bool visto[std::size(kCamposEditaveis)] = {};
        for (const auto& membro : perfil.members()) {
            for (std::size_t i = 0; i < std::size(kCamposEditaveis); ++i) {
                if (membro.key() != kCamposEditaveis[i]) continue;
                if (visto[i]) return std::unexpected("campo repetido `" + std::string(kCamposEditaveis[i]) + "`");
                visto[i] = true;
                valores.emplace_back(i, &membro.value);
            }
        }
    } else {
        return std::unexpected(esperado);
    }
    serde::Json corpo = serde::Json::object();
    for (const auto& [i, valor] : valores) {
        const std::string_view campo = kCamposEditaveis[i];
        const bool booleano = campo == "aceita_novidades";
        if (valor->is_null()) {
            if (i < kCamposAnulaveis) corpo.set(campo, serde::Json());
            continue;
        }
        if (booleano ? !valor->is_bool() : !valor->is_string()) {
            return std::unexpected("campo `" + std::string(campo) + "`: esperado " +
                                   (booleano ? "booleano ou null" : "texto ou null"));
        }
        corpo.set(campo, *valor);
    }
    return corpo;
}

std::expected<serde::Json, std::string> atualizar(ContextoDaApi& contexto, const serde::Json& corpo) {
    auto resposta = chamar_api_com_sessao(contexto, "PUT", "/conta", &corpo);
    if (!resposta) return std::unexpected(resposta.error());
    if (!sucesso(resposta->status)) return std::unexpected(codigo_do_status(resposta->status));
    auto perfil = perfil_da_resposta(contexto, resposta->corpo);
    if (!perfil) return std::unexpected(perfil.error());
    return perfil_json(*perfil);
}

}  // namespace ondrel::app::conta
