#pragma once
// The signed-in session: kept only in the operating system's credential store (service
// "ondrel-conta", user "sessao", the session's compact JSON as the secret), renewed a minute
// before its access token expires and once more when the service refuses the token.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "src/conta/api.hpp"

namespace ondrel::app::conta {

inline constexpr std::string_view kServicoDoCofre = "ondrel-conta";
inline constexpr std::string_view kUsuarioDoCofre = "sessao";

// Compact JSON, keys acesso, refresh, expira_em in that order.
std::string sessao_em_texto(const Sessao& sessao);
// None when the text is not such an object.
std::optional<Sessao> sessao_de_texto(std::string_view texto);

// The vault over the credential store; every operation asks the store afresh.
class CofreDoSistema final : public CofreDeSessao {
public:
    std::expected<std::optional<Sessao>, std::string> ler_sessao() override;
    std::expected<void, std::string> gravar_sessao(const Sessao& sessao) override;
    std::expected<void, std::string> apagar_sessao() override;
};

// Both tokens and the expiry read from the access token's payload ("exp"), else now + 3600.
Sessao sessao_de_tokens(std::string acesso, std::string refresh, std::int64_t agora);

// Usable without renewal while now < expira_em - 60.
bool sessao_utilizavel(const Sessao& sessao, std::int64_t agora);

// A fresh session, renewed under the context's lock unless another caller already did.
std::expected<Sessao, std::string> renovar_sessao(ContextoDaApi& contexto, std::string_view acesso_usado);

// A request with the session's access token; renews ahead of the expiry and once after a 401;
// a second 401 ends the session.
std::expected<RespostaApi, std::string> chamar_api_com_sessao(ContextoDaApi& contexto, std::string_view metodo,
                                                              std::string_view caminho, const serde::Json* corpo);

void guardar_perfil(ContextoDaApi& contexto, std::optional<Perfil> perfil);
std::optional<Perfil> perfil_guardado(ContextoDaApi& contexto);
// The profile of a reply body, kept in the context as well; "erro_servidor" leaves the kept one.
std::expected<Perfil, std::string> perfil_da_resposta(ContextoDaApi& contexto, const serde::Json& corpo);

}  // namespace ondrel::app::conta
