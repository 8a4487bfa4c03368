#pragma once
// The context that identifies an installation in a support request: installation identifier,
// application version, operating system, update channel and portable mode. Built afresh at each
// call; nothing of the user's account or documents is in it.
#include <string>

#include "core/result.hpp"
#include "platform/host.hpp"
#include "serde/json.hpp"

namespace ondrel::app::suporte {

// The operating system the build targets, in lower case.
#if defined(__linux__)
inline constexpr std::string_view kSistema = "linux";
#else
inline constexpr std::string_view kSistema = "desconhecido";
#endif

struct ContextoDoSuporte {
    std::string instalacao;
    std::string versao;
    std::string sistema;
    std::string canal;
    bool portatil = false;
    bool operator==(const ContextoDoSuporte&) const = default;
};

// From the application's managed state: "pasta de dados do app não registrada" without a data
// folder; the channel falls back to stable on any database trouble.
Result<ContextoDoSuporte, std::string> contexto_do_suporte(platform::Host& app);

// The JSON object, members in field order.
serde::Json contexto_json(const ContextoDoSuporte& contexto);

}  // namespace ondrel::app::suporte
