#pragma once
// What every part of the updater shares: the installation kind of the running copy, the outcome
// of a check with the status text stored for it, the settings access through the shared
// database state, and where updates come from (content server, release key, extra CA).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::platform {
class Host;
}

namespace ondrel::app::atualizacao {

inline constexpr std::string_view kAlvoDoLog = "ondrel_lib::atualizacao";

// How the running copy can be updated. On Linux: an AppImage, carrying its path and a short name
// made of the architecture ("x86-64"), or a manual installation that is only told of releases.
// `Instalador` (a Windows installer beside the executable) never occurs here.
struct TipoDeInstalacao {
    enum class Tipo { Instalador, AppImage, Manual };
    Tipo tipo = Tipo::Manual;
    std::filesystem::path appimage;
    std::string nome;
};

// AppImage when APPIMAGE names a regular file (links followed); Manual otherwise.
TipoDeInstalacao tipo_de_instalacao();
// The same rule over a given value of APPIMAGE.
TipoDeInstalacao tipo_de_instalacao_para(const char* appimage);

// "x86-64" for x86_64: the machine name in lowercase with "_" as "-".
std::string nome_curto_da_arquitetura();
// "linux-" followed by the machine name ("linux-x86_64"): the manifest's key for this platform.
std::string chave_da_plataforma();

struct ResultadoDaVerificacao {
    enum class Tipo { UpToDate, UpdateAvailable, UpdateReady, Portable, ManualDownload, Error };
    Tipo tipo = Tipo::UpToDate;
    std::string texto;  // the version, or the error message
    bool operator==(const ResultadoDaVerificacao&) const = default;
};

// "up-to-date", "update_available:<v>", "update_ready:<v>", "portable", "manual_download:<v>",
// "error:<message>".
std::string texto_do_resultado(const ResultadoDaVerificacao& resultado);

// The updater's settings through the shared database state: a missing state, a poisoned lock, an
// absent row or a failed read give nothing; a failed write is ignored.
std::optional<std::string> ler_setting(platform::Host& app, std::string_view chave);
void gravar_setting(platform::Host& app, std::string_view chave, std::string_view valor);

// Where releases come from. The product's values are build settings; tests and benchmarks register
// this record in the application state to point the updater at their loopback server and key.
struct ServicoDeAtualizacao {
    std::string base;           // content server, "https://host" without a trailing "/"
    std::string chave_publica;  // minisign public key (see ler_chave_publica)
    std::string ca_extra;       // PEM file trusted besides the system's roots; empty in the product
};
ServicoDeAtualizacao servico_de_atualizacao(platform::Host& app);

// The running version ("0.14.0").
std::string versao_do_app();

// The data folder registered at start-up, if any.
std::optional<std::filesystem::path> pasta_de_dados(platform::Host& app);
// Portable mode, from the process arguments the application state holds.
bool modo_portatil(platform::Host& app);

}  // namespace ondrel::app::atualizacao
