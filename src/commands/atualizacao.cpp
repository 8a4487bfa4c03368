// Handlers of the updates: the channel the updater follows, the pending downloaded update and the
// restart that installs it. The check on demand (updater_check_now_cmd) is answered with the
// updater status by the application commands.
#include "src/atualizacao/aplicacao.hpp"
#include "src/atualizacao/canal.hpp"
#include "src/commands/areas.hpp"
#include "src/commands/shell/shell_commands.hpp"
#include "storage/settings.hpp"

namespace ondrel::app::commands {

namespace {

using serde::Json;

Answer updater_get_channel_cmd(CommandCall& call) {
    auto canal = with_database(call, [](storage::sqlite::Connection& db) -> storage::StorageResult<atualizacao::UpdateChannel> {
        return atualizacao::get_update_channel(db);
    });
    if (!canal) return std::unexpected(canal.error());
    return Json(std::string(atualizacao::channel_text(*canal)));
}

Answer updater_set_channel_cmd(CommandCall& call) {
    auto texto = call.arg<std::string>("channel");
    if (!texto) return std::unexpected(texto.error());
    const auto canal = atualizacao::parse_update_channel(*texto);
    auto gravado = with_database(call, [canal](storage::sqlite::Connection& db) {
        return storage::set_app_setting(db, atualizacao::kChannelSetting, atualizacao::channel_text(canal));
    });
    if (!gravado) return std::unexpected(gravado.error());
    return Output::null();
}

Answer atualizacao_pendente_cmd(CommandCall& call) {
    auto versao = atualizacao::atualizacao_pendente(call.host());
    return versao ? Json(*versao) : Json();
}

Answer atualizacao_reiniciar_cmd(CommandCall& call) {
    auto outras = atualizacao::reiniciar_para_atualizar(call.host());
    if (!outras) return std::unexpected(outras.error());
    return Json(static_cast<std::uint64_t>(*outras));
}

}  // namespace

void register_atualizacao_commands(CommandSlots& slots) {
    slots.fill(CommandArea::App, "updater_get_channel_cmd", updater_get_channel_cmd);
    slots.fill(CommandArea::App, "updater_set_channel_cmd", updater_set_channel_cmd);
    slots.fill(CommandArea::Updater, "atualizacao_pendente_cmd", atualizacao_pendente_cmd);
    slots.fill(CommandArea::Dispatch, "atualizacao_reiniciar_cmd", atualizacao_reiniciar_cmd);
}

}  // namespace ondrel::app::commands
