#pragma once
// Installing a ready update when the application ends, never while it runs: the AppImage file is
// swapped for the downloaded one (checked against its signature once more, since it sat in a
// folder the user can write), unless another process of the application is still open; the
// restart command asks for the new version to be opened afterwards.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "src/atualizacao/instalacao.hpp"
#include "src/atualizacao/marcadores.hpp"

namespace ondrel::app::atualizacao {

// The exit step. Never fails: every failure is logged and the application exits as usual.
void aplicar_atualizacao(platform::Host& app, const AliveTest& vivo = processo_vivo);

// How many other processes of the application run; when none, the restart after the update is
// requested. Error: "pasta de dados indisponível".
std::expected<std::uint32_t, std::string> reiniciar_para_atualizar(platform::Host& app,
                                                                  const AliveTest& vivo = processo_vivo);

// The version of a downloaded, verified update waiting for the exit; none in portable mode or
// without a data folder.
std::optional<std::string> atualizacao_pendente(platform::Host& app);

// Copies the download to ".<name>.novo" beside the AppImage, flushes it, makes it executable
// (0755), renames it over the AppImage and flushes the folder. Error: a Portuguese text.
std::expected<void, std::string> trocar_appimage(const std::filesystem::path& baixado,
                                                 const std::filesystem::path& appimage);

// Starts the program in a session of its own, without arguments, and does not wait for it.
std::expected<void, std::string> reabrir(const std::filesystem::path& programa);

// The Windows installer's command line: the installer with "/S /UPDATE", or, to reopen the
// application afterwards, "cmd.exe" with a start/wait line.
struct LinhaDoInstalador {
    std::string programa;
    std::string argumento;
    bool operator==(const LinhaDoInstalador&) const = default;
};
LinhaDoInstalador linha_do_instalador(const std::filesystem::path& instalador,
                                      const std::optional<std::filesystem::path>& executavel);

}  // namespace ondrel::app::atualizacao
