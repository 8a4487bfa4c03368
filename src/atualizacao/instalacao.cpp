#include "src/atualizacao/instalacao.hpp"

#include <sys/utsname.h>

#include <cstdlib>
#include <system_error>

#include "core/text/ascii.hpp"
#include "ondrel_build_settings.hpp"
#include "ondrel_version.hpp"
#include "platform/host.hpp"
#include "src/pasta_de_dados.hpp"
#include "storage/db_state.hpp"
#include "storage/settings.hpp"

namespace ondrel::app::atualizacao {

namespace {

std::string maquina() {
    utsname u{};
    if (::uname(&u) != 0) return "desconhecida";
    return u.machine;
}

}  // namespace

std::string nome_curto_da_arquitetura() {
    std::string nome = text::ascii_lower(maquina());
    for (char& c : nome) {
        const bool permitido = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!permitido) c = '-';
    }
    return nome;
}

std::string chave_da_plataforma() { return "linux-" + maquina(); }

TipoDeInstalacao tipo_de_instalacao_para(const char* appimage) {
    if (appimage == nullptr || *appimage == '\0') return {};
    std::error_code ec;
    const std::filesystem::path caminho(appimage);
    if (!std::filesystem::is_regular_file(caminho, ec)) return {};
    return {TipoDeInstalacao::Tipo::AppImage, caminho, nome_curto_da_arquitetura()};
}

TipoDeInstalacao tipo_de_instalacao() { return tipo_de_instalacao_para(std::getenv("APPIMAGE")); }

std::string texto_do_resultado(const ResultadoDaVerificacao& r) {
    using T = ResultadoDaVerificacao::Tipo;
    switch (r.tipo) {
        case T::UpToDate: return "up-to-date";
        case T::UpdateAvailable: return "update_available:" + r.texto;
        case T::UpdateReady: return "update_ready:" + r.texto;
        case T::Portable: return "portable";
        case T::ManualDownload: return "manual_download:" + r.texto;
        case T::Error: return "error:" + r.texto;
    }
    return "error:" + r.texto;
}

std::optional<std::string> ler_setting(platform::Host& app, std::string_view chave) {
    return storage::get_app_setting_or_none(app.state().try_get<storage::DbState>(), chave);
}

void gravar_setting(platform::Host& app, std::string_view chave, std::string_view valor) {
    storage::set_app_setting_if_possible(app.state().try_get<storage::DbState>(), chave, valor);
}

ServicoDeAtualizacao servico_de_atualizacao(platform::Host& app) {
    if (const auto* servico = app.state().try_get<ServicoDeAtualizacao>()) return *servico;
    return {std::string("https://") + build::kUpdateHost, build::kUpdatePublicKey, {}};
}

std::string versao_do_app() { return ondrel::kVersion; }

std::optional<std::filesystem::path> pasta_de_dados(platform::Host& app) {
    if (const auto* dados = app.state().try_get<AppDataDir>()) return dados->path;
    return std::nullopt;
}

bool modo_portatil(platform::Host& app) {
    const auto* args = app.state().try_get<ProcessArgs>();
    return args != nullptr && is_portable_mode(args->args);
}

}  // namespace ondrel::app::atualizacao
