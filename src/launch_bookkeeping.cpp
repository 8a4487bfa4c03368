#include "src/launch_bookkeeping.hpp"

#include <unistd.h>

#include <thread>
#include <variant>

#include "core/log/log.hpp"
#include "src/pasta_de_dados.hpp"

namespace ondrel::app {
namespace fs = std::filesystem;
using namespace atualizacao;

namespace {
constexpr std::string_view kLaunchLogTarget = "ondrel_lib";
}

void record_clean_exit(const platform::StateRegistry& state) {
    if (const auto* data = state.try_get<AppDataDir>()) registrar_saida_limpa(data->path, static_cast<uint32_t>(::getpid()));
}

uint64_t unix_seconds_now() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return secs < 0 ? 0 : static_cast<uint64_t>(secs);
}

void vigiar_uptime_estavel(const fs::path& data_dir, uint64_t marker_timestamp, std::chrono::seconds delay) {
    std::this_thread::sleep_for(delay);
    auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return;
    const uint64_t now = unix_seconds_now();
    const uint64_t elapsed = now > marker_timestamp ? now - marker_timestamp : 0;
    if (elapsed < static_cast<uint64_t>(delay.count())) return;
    zerar_launch_fails(data_dir);
    log::debug(kLaunchLogTarget, "updater: uptime estável — launch-fails zerado");
}

Result<BootDecision, TextError> run_launch_bookkeeping(const fs::path& data_dir, const LaunchBookkeeping& params) {
    std::vector<LaunchMarker> others;
    for (const LaunchMarkerFile& m : ler_launch_markers(data_dir)) {
        if (m.marker.pid != params.own_pid) others.push_back(m.marker);
    }
    const LaunchFails fails = ler_launch_fails(data_dir);
    const BootDecision decision = decidir_boot(params.version, others, fails, params.alive);

    if (std::holds_alternative<boot::FreshBoot>(decision)) {
        log::debug(kLaunchLogTarget, "updater: fresh boot (sem marker prévio)");
    } else if (auto* alive = std::get_if<boot::OtherInstanceAlive>(&decision)) {
        log::debug(kLaunchLogTarget, "updater: outra instância viva — marker dela não conta como crash", {{"other_pid", alive->pid}});
    } else if (auto* crashed = std::get_if<boot::CrashedSilently>(&decision)) {
        log::warn(kLaunchLogTarget, "updater: boot anterior crashou silenciosamente — incrementando counter",
                  {{"prev_count", fails.count}, {"new_count", crashed->new_count}, {"version", params.version}});
        if (auto written = gravar_launch_fails(data_dir, {params.version, crashed->new_count}); !written) {
            log::warn(kLaunchLogTarget, "updater: falha ao persistir launch-fails", {{"error", written.error().message()}});
        }
    } else if (auto* rollback = std::get_if<boot::TriggerRollback>(&decision)) {
        log::error(kLaunchLogTarget, "updater: 3+ launch fails consecutivos — TRIGGER ROLLBACK", {{"version", rollback->version}});
        if (auto backup = selecionar_backup_para_rollback(data_dir, rollback->version)) {
            log::error(kLaunchLogTarget, "updater: backup candidato selecionado para rollback — owner deve restaurar manualmente",
                       {{"backup", backup->string()}});
        } else {
            log::error(kLaunchLogTarget,
                       "updater: rollback necessário mas nenhum backup disponível — owner precisa reinstalar manualmente");
        }
    } else {
        log::info(kLaunchLogTarget, "updater: versão mudou desde último fail — resetando counter", {{"version", params.version}});
        zerar_launch_fails(data_dir);
    }

    if (!std::holds_alternative<boot::OtherInstanceAlive>(decision)) {
        if (size_t purged = limpar_markers_mortos(data_dir, params.own_pid, params.alive); purged > 0) {
            log::debug(kLaunchLogTarget, "updater: markers de processos mortos removidos", {{"purged", purged}});
        }
    }

    const uint64_t now = unix_seconds_now();
    if (auto written = gravar_launch_marker(data_dir, {params.version, params.own_pid, now}); !written) {
        log::warn(kLaunchLogTarget, "updater: falha ao gravar launch marker", {{"error", written.error().message()}});
    }

    try {
        std::thread([data_dir, now, delay = params.stable_after] { vigiar_uptime_estavel(data_dir, now, delay); })
            .detach();
    } catch (const std::system_error& e) {
        return fail(std::string("não foi possível iniciar a vigia de uptime estável: ") + e.what());
    }
    return decision;
}

}  // namespace ondrel::app
