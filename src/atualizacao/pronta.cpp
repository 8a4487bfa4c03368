#include "src/atualizacao/pronta.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/text/utf8.hpp"
#include "serde/json.hpp"

namespace ondrel::app::atualizacao {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarcador = "pronta.json";
constexpr std::string_view kTrava = "baixando.lock";
constexpr std::string_view kParcial = ".parcial";
constexpr std::string_view kAssinaturaDoInstalador = ".minisig";

std::optional<std::uint64_t> numero(std::string_view texto) {
    if (texto.starts_with('+')) texto.remove_prefix(1);
    if (texto.empty()) return std::nullopt;
    std::uint64_t valor = 0;
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (erro != std::errc() || fim != texto.data() + texto.size()) return std::nullopt;
    return valor;
}

bool so_caracteres_de_versao(std::string_view v) {
    for (char c : v) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '+' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool nome_curto_valido(std::string_view nome) {
    if (nome.empty()) return false;
    for (char c : nome) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

std::string erro_do_sistema(std::string_view passo, const fs::path& caminho, int erro) {
    return std::string(passo) + " " + caminho.string() + ": " + std::strerror(erro);
}

std::optional<std::string> ler_arquivo_pequeno(const fs::path& caminho) {
    std::error_code ec;
    if (!fs::is_regular_file(caminho, ec)) return std::nullopt;
    const auto tamanho = fs::file_size(caminho, ec);
    if (ec || tamanho > 64 * 1024) return std::nullopt;
    std::ifstream in(caminho, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void apagar(const fs::path& caminho) {
    std::error_code ignorado;
    fs::remove(caminho, ignorado);
}

int fsync_e_fecha(int fd) {
    const int r = ::fsync(fd);
    const int erro = errno;
    ::close(fd);
    return r == 0 ? 0 : erro;
}

}  // namespace

std::optional<PartesDaVersao> partes_da_versao(std::string_view versao) {
    versao = text::trim(versao);
    while (versao.starts_with('v')) versao.remove_prefix(1);
    versao = versao.substr(0, versao.find_first_of("-+"));
    PartesDaVersao partes{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t ponto = versao.find('.');
        if ((i < 2) != (ponto != std::string_view::npos)) return std::nullopt;
        auto n = numero(versao.substr(0, ponto));
        if (!n) return std::nullopt;
        partes[i] = *n;
        versao = ponto == std::string_view::npos ? std::string_view() : versao.substr(ponto + 1);
    }
    return partes;
}

bool versao_mais_nova(std::string_view a, std::string_view b) {
    auto pa = partes_da_versao(a);
    auto pb = partes_da_versao(b);
    return pa && pb && *pa > *pb;
}

fs::path pasta_de_atualizacao(const fs::path& dados, const TipoDeInstalacao& tipo) {
    fs::path pasta = dados / "atualizacao";
    if (tipo.tipo == TipoDeInstalacao::Tipo::AppImage) pasta /= "appimage-" + tipo.nome;
    return pasta;
}

std::optional<std::string> nome_do_instalador(const TipoDeInstalacao& tipo, std::string_view v) {
    if (!partes_da_versao(v) || !so_caracteres_de_versao(v)) return std::nullopt;
    switch (tipo.tipo) {
        case TipoDeInstalacao::Tipo::Instalador: return "Ondrel-" + std::string(v) + "-setup.exe";
        case TipoDeInstalacao::Tipo::AppImage:
            if (!nome_curto_valido(tipo.nome)) return std::nullopt;
            return "Ondrel-" + tipo.nome + "-" + std::string(v) + ".AppImage";
        case TipoDeInstalacao::Tipo::Manual: return std::nullopt;
    }
    return std::nullopt;
}

std::string comentario_esperado(std::string_view versao, std::string_view instalador) {
    return "ondrel " + std::string(versao) + " " + chave_da_plataforma() + " " + std::string(instalador);
}

std::string serializar_pronta(const Pronta& pronta) {
    serde::Json j = serde::Json::object_as_written();
    j.push_member("versao", pronta.versao);
    j.push_member("instalador", pronta.instalador);
    return serde::to_json_text(j);
}

std::optional<Pronta> deserializar_pronta(std::string_view bytes) {
    auto j = serde::parse_json(bytes);
    if (!j || !j->is_object()) return std::nullopt;
    auto versao = (*j)["versao"].get_string();
    auto instalador = (*j)["instalador"].get_string();
    if (!versao || !instalador) return std::nullopt;
    return Pronta{std::string(*versao), std::string(*instalador)};
}

std::optional<AtualizacaoPronta> ler_atualizacao_pronta(const fs::path& dados, std::string_view versao_atual,
                                                        const TipoDeInstalacao& tipo) {
    const fs::path pasta = pasta_de_atualizacao(dados, tipo);
    auto texto = ler_arquivo_pequeno(pasta / kMarcador);
    if (!texto) return std::nullopt;
    auto pronta = deserializar_pronta(*texto);
    if (!pronta || !versao_mais_nova(pronta->versao, versao_atual)) return std::nullopt;
    auto nome = nome_do_instalador(tipo, pronta->versao);
    if (!nome || *nome != pronta->instalador) return std::nullopt;
    std::error_code ec;
    const fs::path caminho = pasta / *nome;
    if (!fs::is_regular_file(caminho, ec)) return std::nullopt;
    return AtualizacaoPronta{pronta->versao, pronta->instalador, caminho};
}

TravaDeDownload::TravaDeDownload(TravaDeDownload&& outra) noexcept
    : fd_(std::exchange(outra.fd_, -1)), caminho_(std::move(outra.caminho_)) {}

TravaDeDownload::~TravaDeDownload() {
    if (fd_ < 0) return;
    // Deleted while still held: a process that opened the old file finds, once it has the lock,
    // that its file is no longer the one at the path, and tries again (below).
    ::unlink(caminho_.c_str());
    ::close(fd_);
}

std::optional<TravaDeDownload> tomar_trava_de_download(const fs::path& dados, const TipoDeInstalacao& tipo) {
    const fs::path pasta = pasta_de_atualizacao(dados, tipo);
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec) return std::nullopt;
    const fs::path caminho = pasta / kTrava;
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return std::nullopt;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return std::nullopt;
        }
        struct stat aberto {}, no_caminho {};
        if (::fstat(fd, &aberto) == 0 && ::stat(caminho.c_str(), &no_caminho) == 0 && aberto.st_dev == no_caminho.st_dev &&
            aberto.st_ino == no_caminho.st_ino) {
            return TravaDeDownload(fd, caminho);
        }
        ::close(fd);  // the holder before us deleted this file as it finished
    }
    return std::nullopt;
}

std::optional<fs::path> caminho_parcial(const fs::path& dados, const TipoDeInstalacao& tipo, std::string_view versao) {
    auto nome = nome_do_instalador(tipo, versao);
    if (!nome) return std::nullopt;
    return pasta_de_atualizacao(dados, tipo) / (*nome + std::string(kParcial));
}

std::expected<void, std::string> gravar_com_fsync(const fs::path& destino, std::string_view bytes) {
    const fs::path parcial = destino.string() + std::string(kParcial);
    const int fd = ::open(parcial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(erro_do_sistema("criar", parcial, errno));
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int erro = errno;
            ::close(fd);
            apagar(parcial);
            return std::unexpected(erro_do_sistema("gravar", parcial, erro));
        }
        feito += static_cast<std::size_t>(n);
    }
    if (const int erro = fsync_e_fecha(fd); erro != 0) {
        apagar(parcial);
        return std::unexpected(erro_do_sistema("gravar", parcial, erro));
    }
    if (::rename(parcial.c_str(), destino.c_str()) != 0) {
        const int erro = errno;
        apagar(parcial);
        return std::unexpected(erro_do_sistema("renomear", parcial, erro));
    }
    return {};
}

void sincronizar_pasta(const fs::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::expected<fs::path, std::string> gravar_atualizacao_pronta(const fs::path& dados, std::string_view versao,
                                                               const TipoDeInstalacao& tipo,
                                                               std::string_view assinatura) {
    auto nome = nome_do_instalador(tipo, versao);
    if (!nome) return std::unexpected(std::string("versão inválida"));
    const fs::path pasta = pasta_de_atualizacao(dados, tipo);
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec) return std::unexpected("criar " + pasta.string() + ": " + ec.message());

    const fs::path instalador = pasta / *nome;
    const fs::path parcial = instalador.string() + std::string(kParcial);
    const int fd = ::open(parcial.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return std::unexpected(erro_do_sistema("abrir", parcial, errno));
    if (const int erro = fsync_e_fecha(fd); erro != 0) return std::unexpected(erro_do_sistema("gravar", parcial, erro));
    if (::rename(parcial.c_str(), instalador.c_str()) != 0) {
        return std::unexpected(erro_do_sistema("renomear", parcial, errno));
    }
    const std::string nome_da_assinatura = *nome + std::string(kAssinaturaDoInstalador);
    if (auto ok = gravar_com_fsync(pasta / nome_da_assinatura, assinatura); !ok) return std::unexpected(ok.error());
    if (auto ok = gravar_com_fsync(pasta / kMarcador, serializar_pronta({std::string(versao), *nome})); !ok) {
        return std::unexpected(ok.error());
    }
    sincronizar_pasta(pasta);

    // Older installers, their signatures and leftovers of interrupted downloads.
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string entrada = it->path().filename().string();
        if (!text::is_valid_utf8(entrada) || !entrada.starts_with("Ondrel-")) continue;
        if (entrada == *nome || entrada == nome_da_assinatura) continue;
        apagar(it->path());
    }
    return instalador;
}

void limpar_atualizacao_obsoleta(const fs::path& dados, std::string_view versao, const TipoDeInstalacao& tipo) {
    const fs::path pasta = pasta_de_atualizacao(dados, tipo);
    auto texto = ler_arquivo_pequeno(pasta / kMarcador);
    if (!texto) return;
    auto pronta = deserializar_pronta(*texto);
    if (!pronta || versao_mais_nova(pronta->versao, versao)) return;
    apagar(pasta / kMarcador);
    auto nome = nome_do_instalador(tipo, pronta->versao);
    if (!nome || *nome != pronta->instalador) return;
    apagar(pasta / *nome);
    apagar(pasta / (*nome + std::string(kAssinaturaDoInstalador)));
}

}  // namespace ondrel::app::atualizacao
