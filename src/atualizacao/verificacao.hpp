#pragma once
// The update check (on demand or from the background loop) and the loop itself. A check records
// when it began and how it ended in two settings the front end reads back; the loop wakes at
// least once an hour and checks when the chosen interval has passed (six hours after a failure).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/net/https_client.hpp"
#include "src/atualizacao/instalacao.hpp"

namespace ondrel::app::atualizacao {

inline constexpr std::string_view kVerificacaoAutomatica = "updater.auto_check";
inline constexpr std::string_view kIntervaloEmDias = "updater.check_interval_days";
inline constexpr std::string_view kInicioDaUltimaVerificacao = "updater.last_check_ts";
inline constexpr std::string_view kStatusDaUltimaVerificacao = "updater.last_check_status";

// The HTTPS client of the updater: "Ondrel/<version>", 30 s to connect, `total` in all.
net::HttpsClientConfig config_do_updater(std::string ca_extra, std::chrono::milliseconds total);

// Runs a detached piece of work (the download); tests pass one they can wait for.
using Lancador = std::function<void(std::function<void()>)>;
void lancar_em_thread(std::function<void()> trabalho);

// One check. Never fails: every failure is the outcome Error. Both settings are written before it
// returns.
ResultadoDaVerificacao verificar_atualizacao(platform::Host& app, const Lancador& lancar = lancar_em_thread);

// 1, 7 or 30 (surrounding double quotes tolerated); anything else 7.
std::uint32_t ler_intervalo_em_dias(const std::optional<std::string>& texto);

// A signed decimal, trimmed, with an optional sign; none otherwise.
std::optional<std::int64_t> ler_inicio_da_ultima_verificacao(const std::optional<std::string>& texto);

struct EstadoDoLaco {
    std::optional<std::string> auto_check;
    std::optional<std::string> intervalo;
    std::optional<std::string> ultimo_inicio;
    std::optional<std::string> ultimo_status;
};
// What the loop does when it wakes: none means check now, otherwise sleep that long.
std::optional<std::chrono::seconds> espera_ate_verificar(const EstadoDoLaco& estado, std::int64_t agora);

struct RelogioDoLaco {
    std::function<std::int64_t()> agora;  // Unix seconds
    // Sleeps; false ends the loop (the product's never does).
    std::function<bool(std::chrono::seconds)> dormir;
};

// The loop: 20 s, then evaluate / check / sleep for as long as `dormir` agrees.
void laco_de_atualizacao(platform::Host& app, const RelogioDoLaco& relogio,
                         const std::function<ResultadoDaVerificacao()>& verificar);

// Off in portable mode (returns false). Otherwise removes a ready update that is already
// installed and starts the loop on its own thread (returns true).
bool iniciar_laco_de_atualizacao(platform::Host& app);

}  // namespace ondrel::app::atualizacao
