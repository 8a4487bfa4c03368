#include "src/suporte/contexto.hpp"

#include "ondrel_version.hpp"
#include "platform/process.hpp"
#include "src/atualizacao/canal.hpp"
#include "src/conta/instalacao.hpp"
#include "src/pasta_de_dados.hpp"
#include "storage/db_state.hpp"

namespace ondrel::app::suporte {

Result<ContextoDoSuporte, std::string> contexto_do_suporte(platform::Host& app) {
    const auto* data = app.state().try_get<AppDataDir>();
    if (data == nullptr) return std::unexpected("pasta de dados do app não registrada");
    const auto canal = atualizacao::read_update_channel(app.state().try_get<storage::DbState>());
    return ContextoDoSuporte{
        .instalacao = conta::id_da_instalacao(data->path),
        .versao = kVersion,
        .sistema = std::string(kSistema),
        .canal = std::string(atualizacao::channel_text(canal)),
        .portatil = is_portable_mode(platform::process_arguments()),
    };
}

serde::Json contexto_json(const ContextoDoSuporte& contexto) {
    serde::Json object = serde::Json::object_as_written();
    object.push_member("instalacao", contexto.instalacao);
    object.push_member("versao", contexto.versao);
    object.push_member("sistema", contexto.sistema);
    object.push_member("canal", contexto.canal);
    object.push_member("portatil", contexto.portatil);
    return object;
}

}  // namespace ondrel::app::suporte
