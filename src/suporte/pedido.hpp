#pragma once
// A request to support: the user's message and a diagnostic text, completed with the context of
// the installation and posted anonymously (no token, no account data) to the service's /suporte
// endpoint, which answers a ticket number.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "core/net/https_client.hpp"
#include "serde/json.hpp"
#include "src/conta/api.hpp"
#include "src/suporte/contexto.hpp"

namespace ondrel::app::suporte {

inline constexpr std::string_view kAlvoDoLog = "ondrel_lib::suporte";
inline constexpr std::size_t kMensagemMaxima = 4000;       // code points
inline constexpr std::size_t kDiagnosticoMaximo = 20000;  // code points

// The seven members, in ascending order of their names when written.
serde::Json corpo_do_pedido(const ContextoDoSuporte& contexto, std::string_view mensagem,
                            std::string_view diagnostico);

// A client of its own for one request: 5 s to connect, 20 s in all, "Ondrel/<version>".
std::expected<std::shared_ptr<net::HttpsClient>, std::string> cliente_http_do_suporte(std::string ca_extra = {});

// {"protocolo": N}, or "sem_conexao", "recusado", "grande_demais", "muitos_pedidos",
// "erro_servidor". The sizes are checked before anything is sent.
std::expected<serde::Json, std::string> enviar_pedido(conta::ContaTransport& http, std::string_view base,
                                                      const ContextoDoSuporte& contexto, std::string_view mensagem,
                                                      std::string_view diagnostico);

}  // namespace ondrel::app::suporte
