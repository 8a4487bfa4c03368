#pragma once
// The background download of an offered release: streamed into "<installer>.parcial" under a
// byte cap, verified against its minisign signature before anything is kept, then committed with
// its ready marker and announced to the front end.
#include <filesystem>
#include <string_view>

#include "src/atualizacao/instalacao.hpp"
#include "src/atualizacao/manifesto.hpp"
#include "src/atualizacao/pronta.hpp"

namespace ondrel::app::atualizacao {

inline constexpr std::string_view kEventoPronta = "ondrel://atualizacao-pronta";
inline constexpr std::uint64_t kTetoDoPacote = 1ull << 30;
inline constexpr std::string_view kPacoteMaior = "pacote maior que o anunciado";

// Emits {"versao"} under kEventoPronta to every window; a failure is ignored.
void avisar_atualizacao_pronta(platform::Host& app, std::string_view versao);

// Runs the whole download while holding `trava`, which it releases at the end. Everything it
// does is told through logs, the status setting, the files and the event.
void baixar_atualizacao(platform::Host& app, const Lancamento& lancamento, const std::filesystem::path& dados,
                        const TipoDeInstalacao& tipo, TravaDeDownload trava);

}  // namespace ondrel::app::atualizacao
