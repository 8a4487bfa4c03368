#pragma once
// The updater folder of the data folder and what lies in it: the downloaded installer (named from
// the version), its ".minisig", the ready marker "pronta.json" that names both, and the lock
// "baixando.lock" that lets one download run at a time, across processes too.
//
// Every file reaches its name through a ".parcial" file that is flushed to disk first, so a crash
// leaves either the old complete file or the new one. The installer is moved into place before
// the marker that names it.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "src/atualizacao/instalacao.hpp"

namespace ondrel::app::atualizacao {

// Major, minor and patch: blanks trimmed, leading "v"s removed, cut at the first "-" or "+",
// exactly three unsigned decimal parts (a leading "+" accepted).
using PartesDaVersao = std::array<std::uint64_t, 3>;
std::optional<PartesDaVersao> partes_da_versao(std::string_view versao);
// True when both read as versions and `a` is greater than `b`.
bool versao_mais_nova(std::string_view a, std::string_view b);

// `<dados>/atualizacao`, and inside it "appimage-<nome>" for an AppImage installation.
std::filesystem::path pasta_de_atualizacao(const std::filesystem::path& dados, const TipoDeInstalacao& tipo);

// "Ondrel-<v>-setup.exe" or "Ondrel-<nome>-<v>.AppImage"; none for a manual installation, a
// version that does not read or holds characters other than ASCII letters, digits, ".", "+", "-",
// or a short name that is not lowercase letters, digits and "-".
std::optional<std::string> nome_do_instalador(const TipoDeInstalacao& tipo, std::string_view versao);

// The trusted comment a release's signature must carry: "ondrel <v> <platform key> <installer>".
std::string comentario_esperado(std::string_view versao, std::string_view instalador);

struct Pronta {
    std::string versao;
    std::string instalador;
    bool operator==(const Pronta&) const = default;
};
// Compact, `versao` first.
std::string serializar_pronta(const Pronta& pronta);
// An object with both members as strings (others ignored); anything else gives none.
std::optional<Pronta> deserializar_pronta(std::string_view bytes);

struct AtualizacaoPronta {
    std::string versao;
    std::string instalador;
    std::filesystem::path caminho;
};

// The marker, when it reads, names a version newer than `versao_atual`, names the installer that
// version gets for this kind, and that installer is a regular file.
std::optional<AtualizacaoPronta> ler_atualizacao_pronta(const std::filesystem::path& dados,
                                                        std::string_view versao_atual, const TipoDeInstalacao& tipo);

// An exclusive lock held on "baixando.lock" with flock: a crash frees it, and a slow download is
// never taken for an abandoned one. Released (and the file deleted) when destroyed.
class TravaDeDownload {
public:
    TravaDeDownload(int fd, std::filesystem::path caminho) : fd_(fd), caminho_(std::move(caminho)) {}
    TravaDeDownload(TravaDeDownload&& outra) noexcept;
    TravaDeDownload& operator=(TravaDeDownload&&) = delete;
    ~TravaDeDownload();
    const std::filesystem::path& caminho() const { return caminho_; }

private:
    int fd_ = -1;
    std::filesystem::path caminho_;
};
// None when another holder has it or the folder cannot be made.
std::optional<TravaDeDownload> tomar_trava_de_download(const std::filesystem::path& dados, const TipoDeInstalacao& tipo);

// The path where a download of `versao` is written before it is verified: the installer's name
// followed by ".parcial". None when the version has no installer name.
std::optional<std::filesystem::path> caminho_parcial(const std::filesystem::path& dados, const TipoDeInstalacao& tipo,
                                                     std::string_view versao);

// Commits a verified download: the ".parcial" file becomes the installer, the signature text is
// kept beside it as "<installer>.minisig", the marker is written, and older "Ondrel-" files go.
// Returns the installer's path; an error text when a step fails ("versão inválida" when the
// version has no installer name).
std::expected<std::filesystem::path, std::string> gravar_atualizacao_pronta(const std::filesystem::path& dados,
                                                                            std::string_view versao,
                                                                            const TipoDeInstalacao& tipo,
                                                                            std::string_view assinatura);

// Removes the marker, with its installer and signature, unless it names a version newer than
// `versao`. A marker that does not read is left alone; one whose version does not read goes, but
// its installer (whose name cannot be derived) stays.
void limpar_atualizacao_obsoleta(const std::filesystem::path& dados, std::string_view versao,
                                 const TipoDeInstalacao& tipo);

// Writes `bytes` to `destino` through "<destino>.parcial", flushed before the rename.
std::expected<void, std::string> gravar_com_fsync(const std::filesystem::path& destino, std::string_view bytes);
// Flushes a folder's entries (a rename inside it) to disk.
void sincronizar_pasta(const std::filesystem::path& pasta);

}  // namespace ondrel::app::atualizacao
