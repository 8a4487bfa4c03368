#pragma once
// Client side of the account service: the account context shared by every account command, the
// one request primitive `chamar_api`, the profile record, the account error codes, and the checks
// of the sign-in form. The service is reached only through `ContaTransport`, which the HTTPS
// client implements in production and tests point at their own server.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/net/https_client.hpp"
#include "serde/json.hpp"

namespace ondrel::app::conta {

// The account error codes; commands hand them unchanged to the front end.
inline constexpr std::string_view kSemConexao = "sem_conexao";
inline constexpr std::string_view kMuitasTentativas = "muitas_tentativas";
inline constexpr std::string_view kSessaoExpirada = "sessao_expirada";
inline constexpr std::string_view kDadosInvalidos = "dados_invalidos";
inline constexpr std::string_view kErroServidor = "erro_servidor";
inline constexpr std::string_view kCofreIndisponivel = "cofre_indisponivel";

inline constexpr std::string_view kAlvoDoLog = "ondrel_lib::conta";

struct Perfil {
    std::string email;
    std::optional<std::string> nome;
    std::optional<std::string> foto_url;
    std::optional<std::string> perfil_uso;
    std::optional<std::string> empresa;
    std::optional<std::string> cargo;
    std::optional<std::string> pais;
    std::string idioma;
    bool aceita_novidades = false;
    bool operator==(const Perfil&) const = default;
};

// The nine keys in field order, absent texts as null.
serde::Json perfil_json(const Perfil& perfil);
std::string serialize_perfil(const Perfil& perfil);
// A profile from a reply body: every key may be absent; a key of the wrong type, a key given
// twice (the body must be parsed keeping its text order to see that) or a body that is not an
// object give none. Unknown keys are ignored.
std::optional<Perfil> perfil_de_json(const serde::Json& corpo);

struct Sessao {
    std::string acesso;
    std::string refresh;
    std::int64_t expira_em = 0;
    bool operator==(const Sessao&) const = default;
};

// Where the session is kept. Errors are account error codes.
class CofreDeSessao {
public:
    virtual ~CofreDeSessao() = default;
    virtual std::expected<std::optional<Sessao>, std::string> ler_sessao() = 0;
    virtual std::expected<void, std::string> gravar_sessao(const Sessao& sessao) = 0;
    virtual std::expected<void, std::string> apagar_sessao() = 0;
};

// One request to the service and its reply, whatever the status.
class ContaTransport {
public:
    virtual ~ContaTransport() = default;
    virtual std::expected<net::HttpsResponse, net::NetError> enviar(const net::HttpsRequest& pedido) = 0;
};

class TransporteHttps final : public ContaTransport {
public:
    explicit TransporteHttps(std::shared_ptr<net::HttpsClient> cliente) : cliente_(std::move(cliente)) {}
    std::expected<net::HttpsResponse, net::NetError> enviar(const net::HttpsRequest& pedido) override {
        return cliente_->send(pedido);
    }

private:
    std::shared_ptr<net::HttpsClient> cliente_;
};

// The HTTPS client of the account service: 10 s to connect, 20 s in all, "Ondrel/<version>".
// `ca_extra` is a PEM file trusted besides the system's roots (tests only; empty in the product).
net::HttpsClientConfig config_da_conta(std::string ca_extra = {});

// The current UTC time in whole seconds since the Unix epoch.
std::int64_t agora_em_segundos();

struct ContextoDaApi {
    std::string base;
    std::string instalacao;
    std::shared_ptr<ContaTransport> http;
    std::shared_ptr<CofreDeSessao> cofre;
    // Seconds since the Unix epoch; tests set their own clock.
    std::function<std::int64_t()> agora;
    // Serialises renewals; taken inside the blocking section where requests run.
    std::mutex renovacao;

    std::mutex perfil_mutex;
    std::optional<Perfil> perfil;
    std::mutex idioma_mutex;
    std::optional<std::string> idioma;
};

// The context around a transport; trailing "/" of the base address removed.
std::shared_ptr<ContextoDaApi> montar_contexto(std::string base, std::string instalacao,
                                               std::shared_ptr<ContaTransport> http,
                                               std::shared_ptr<CofreDeSessao> cofre);

}  // namespace ondrel::app::conta

namespace ondrel::platform {
class Host;
}

namespace ondrel::app::conta {

// Where the account and support service is reached: the build's base address and the system's
// roots unless the application state holds this record (tests and benchmarks register their
// loopback server and its CA file before the first account call).
struct ServicoDaConta {
    std::string base;
    std::string ca_extra;
};
ServicoDaConta servico_da_conta(platform::Host& app);

// The application's one context, built on first use from the data folder and the service above;
// "erro_servidor" without a data folder.
std::expected<std::shared_ptr<ContextoDaApi>, std::string> contexto_da_api(platform::Host& app);

struct RespostaApi {
    std::uint16_t status = 0;
    // Null when the body is empty or not JSON; objects keep their text order.
    serde::Json corpo;
};

// One request: base + path, X-Instalacao, Accept, the bearer token when given, a compact JSON
// body when given. Any status is returned; a transport failure is logged and gives "sem_conexao".
std::expected<RespostaApi, std::string> chamar_api(ContextoDaApi& contexto, std::string_view metodo,
                                                   std::string_view caminho,
                                                   std::optional<std::string_view> token,
                                                   const serde::Json* corpo);

std::string erro_de_conexao(const net::NetError& erro);
// A status the command does not handle itself: 429, 401, 400, or "erro_servidor".
std::string codigo_do_status(std::uint16_t status);
// The text under `chave` of an object body, else "erro_servidor".
std::expected<std::string, std::string> campo_de_texto(const serde::Json& corpo, std::string_view chave);
// The texts of `messages`, each followed by a space, then `error`, lower-cased.
std::string erro_da_resposta(const serde::Json& corpo);

bool email_valido(std::string_view email);
std::optional<std::string> idioma_valido(std::string_view idioma);

}  // namespace ondrel::app::conta
