#include "src/historico_de_versoes/blocos.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <future>
#include <set>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "core/hash/sha256.hpp"

namespace ondrel::app::historico {

namespace {

// Gear values: a fixed pseudo-random table, so that cut points never change between builds.
constexpr std::array<std::uint64_t, 256> make_gear() {
    std::array<std::uint64_t, 256> gear{};
    std::uint64_t state = 0x6f6e6472656c2076ULL;
    for (auto& value : gear) {
        state += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        value = z ^ (z >> 31);
    }
    return gear;
}
constexpr std::array<std::uint64_t, 256> kGear = make_gear();

// A cut after the minimum has a chance of 1 in 49,152 per byte: 16 KiB + 48 KiB = 64 KiB on average.
constexpr std::uint64_t kLimiarDoCorte = (std::uint64_t{1} << 32) / 49'152;

constexpr unsigned char kAssinaturaZip[] = {'P', 'K', 3, 4};
constexpr std::size_t kCabecalhoZip = 30;

bool cabecalho_zip_em(std::span<const unsigned char> dados, std::size_t pos) {
    return pos + 4 <= dados.size() && std::memcmp(dados.data() + pos, kAssinaturaZip, 4) == 0;
}

std::size_t le16(std::span<const unsigned char> dados, std::size_t pos) {
    return static_cast<std::size_t>(dados[pos]) | (static_cast<std::size_t>(dados[pos + 1]) << 8);
}

std::string texto_do_errno(int erro) { return std::system_category().message(erro); }

std::atomic<std::uint64_t> g_contador{0};

std::string nome_temporario(std::string_view base) {
    return fmt::format("{}.{}-{}.tmp", base, ::getpid(), g_contador.fetch_add(1));
}

// Writes everything, resuming after partial writes and interruptions; errno or 0.
int escrever_tudo(int fd, std::string_view dados) {
    while (!dados.empty()) {
        const ssize_t n = ::write(fd, dados.data(), dados.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        dados.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Reads up to `tamanho` bytes; 0 at the end (a broken pipe counts as the end), -1 with errno set.
ssize_t ler_alguns(int fd, unsigned char* destino, std::size_t tamanho) {
    for (;;) {
        const ssize_t n = ::read(fd, destino, tamanho);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        if (errno == EPIPE) return 0;
        return -1;
    }
}

class Descritor {
public:
    explicit Descritor(int fd) : fd_(fd) {}
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    ~Descritor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, reporting what close says (a late write error of some file systems).
    int fechar() {
        const int fd = std::exchange(fd_, -1);
        return fd >= 0 && ::close(fd) != 0 && errno != EINTR ? errno : 0;
    }

private:
    int fd_;
};

// Creates `arquivo` exclusively, writes `dados` and flushes it; errno or 0 (the file is removed
// on failure).
int gravar_novo(const fs::path& arquivo, std::string_view dados, mode_t modo = 0600) {
    Descritor fd(::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo));
    if (fd.get() < 0) return errno;
    int erro = escrever_tudo(fd.get(), dados);
    if (erro == 0 && ::fsync(fd.get()) != 0) erro = errno;
    if (const int ao_fechar = fd.fechar(); erro == 0) erro = ao_fechar;
    if (erro != 0) ::unlink(arquivo.c_str());
    return erro;
}

// Folder creation that records which folders must be flushed for the new names to last.
Resultado<void> criar_pasta(const fs::path& pasta, std::set<fs::path>& a_sincronizar) {
    if (::mkdir(pasta.c_str(), 0700) == 0) {
        a_sincronizar.insert(pasta.parent_path());
        return {};
    }
    if (errno == EEXIST) return {};
    if (errno != ENOENT) return std::unexpected(fmt::format("criar {}: {}", pasta.string(), texto_do_errno(errno)));
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec) return std::unexpected(fmt::format("criar {}: {}", pasta.string(), ec.message()));
    a_sincronizar.insert(pasta.parent_path());
    a_sincronizar.insert(pasta.parent_path().parent_path());
    return {};
}

class Compressor {
public:
    Compressor() : ctx_(ZSTD_createCCtx()) {
        ZSTD_CCtx_setParameter(ctx_, ZSTD_c_compressionLevel, 3);
        ZSTD_CCtx_setParameter(ctx_, ZSTD_c_checksumFlag, 1);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() { ZSTD_freeCCtx(ctx_); }

    Resultado<std::string_view> comprimir(std::span<const unsigned char> dados) {
        saida_.resize(ZSTD_compressBound(dados.size()));
        const std::size_t n = ZSTD_compress2(ctx_, saida_.data(), saida_.size(), dados.data(), dados.size());
        if (ZSTD_isError(n)) return std::unexpected(std::string("zstd: ") + ZSTD_getErrorName(n));
        return std::string_view(saida_.data(), n);
    }

private:
    ZSTD_CCtx* ctx_;
    std::string saida_;
};

// The document's SHA-256 computed on another thread while this one cuts, hashes and stores
// blocks (or decompresses and writes them): a capture or a restore then costs about one hashing
// pass instead of two. The bytes handed over must stay untouched until the next call.
class HashParalelo {
public:
    void alimentar(std::string_view bytes) {
        esperar();
        pendente_ = std::async(std::launch::async, [this, bytes] { soma_.update(bytes); });
    }
    std::string terminar() {
        esperar();
        return soma_.finish_hex();
    }
    ~HashParalelo() { esperar(); }

private:
    void esperar() {
        if (pendente_.valid()) pendente_.get();
    }
    hash::Sha256 soma_;
    std::future<void> pendente_;
};

// Reads are this large; two buffers take turns so that one is hashed while the next is read.
constexpr std::size_t kLote = 4 << 20;

// Stores one block unless a block of that content is there already.
Resultado<RefDeBloco> gravar_bloco(const fs::path& armazem, std::span<const unsigned char> dados,
                                   Compressor& compressor, std::set<fs::path>& a_sincronizar) {
    const std::string_view bruto(reinterpret_cast<const char*>(dados.data()), dados.size());
    RefDeBloco ref{hash::sha256_hex(bruto), static_cast<std::uint32_t>(dados.size()), 0};
    const fs::path arquivo = arquivo_do_bloco(armazem, ref.sha256);
    struct stat info {};
    if (::stat(arquivo.c_str(), &info) == 0) {
        ref.gravados = static_cast<std::uint64_t>(info.st_size);
        return ref;
    }
    if (auto pasta = criar_pasta(arquivo.parent_path(), a_sincronizar); !pasta) return std::unexpected(pasta.error());
    auto quadro = compressor.comprimir(dados);
    if (!quadro) return std::unexpected(quadro.error());
    const fs::path temporario = arquivo.parent_path() / nome_temporario(ref.sha256);
    if (const int erro = gravar_novo(temporario, *quadro); erro != 0) {
        return std::unexpected(fmt::format("gravar {}: {}", temporario.string(), texto_do_errno(erro)));
    }
    auto renomeado = renomear_sem_substituir(temporario, arquivo);
    if (!renomeado || !*renomeado) ::unlink(temporario.c_str());
    if (!renomeado) return std::unexpected(renomeado.error());
    if (!*renomeado) {
        // Another capture stored the same content meanwhile: theirs serves.
        if (::stat(arquivo.c_str(), &info) != 0) {
            return std::unexpected(fmt::format("ler {}: {}", arquivo.string(), texto_do_errno(errno)));
        }
        ref.gravados = static_cast<std::uint64_t>(info.st_size);
        return ref;
    }
    a_sincronizar.insert(arquivo.parent_path());
    ref.gravados = quadro->size();
    return ref;
}

bool hex_minusculo(std::string_view texto, std::size_t tamanho) {
    return texto.size() == tamanho && std::all_of(texto.begin(), texto.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

template <class T>
bool ler_numero(std::string_view texto, T& valor) {
    if (texto.empty()) return false;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return erro == std::errc() && fim == texto.data() + texto.size();
}

std::vector<std::string_view> campos(std::string_view linha) {
    std::vector<std::string_view> partes;
    std::size_t inicio = 0;
    while (inicio <= linha.size()) {
        const std::size_t fim = std::min(linha.find(' ', inicio), linha.size());
        partes.push_back(linha.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return partes;
}

constexpr std::string_view kCabecalhoDoManifesto = "ondrel-versao 1";
// A manifest lists one line per block; the largest document (200 MiB) in blocks of a few bytes
// each (ZIP headers) still fits well below this.
constexpr std::uintmax_t kManifestoMaximo = 64ull << 20;

}  // namespace

std::size_t proximo_corte(std::span<const unsigned char> janela) {
    const std::size_t n = janela.size();
    // A block that starts at a local header is that header alone, so that the entry's data starts
    // a block of its own.
    if (n >= kCabecalhoZip && cabecalho_zip_em(janela, 0)) {
        const std::size_t cabecalho = kCabecalhoZip + le16(janela, 26) + le16(janela, 28);
        return std::min({cabecalho, kBlocoMaximo, n});
    }
    std::size_t limite = std::min(n, kBlocoMaximo);
    // The next local header ends the block, whatever its size.
    const std::size_t busca = std::min(n, limite + 3);
    if (busca > 4) {
        const auto* inicio = janela.data() + 1;
        const auto* achado = static_cast<const unsigned char*>(
            ::memmem(inicio, busca - 1, kAssinaturaZip, sizeof kAssinaturaZip));
        if (achado != nullptr) limite = std::min(limite, static_cast<std::size_t>(achado - janela.data()));
    }
    // The gear hash depends on the last 64 bytes only: start it just before the minimum.
    std::uint64_t h = 0;
    for (std::size_t i = kBlocoMinimo > 64 ? kBlocoMinimo - 64 : 0; i < limite; ++i) {
        h = (h << 1) + kGear[janela[i]];
        if (i + 1 >= kBlocoMinimo && (h >> 32) < kLimiarDoCorte) return i + 1;
    }
    return limite;
}

fs::path pasta_dos_blocos(const fs::path& armazem) { return armazem / "blocos"; }

fs::path arquivo_do_bloco(const fs::path& armazem, std::string_view sha256) {
    return pasta_dos_blocos(armazem) / std::string(sha256.substr(0, 2)) / std::string(sha256);
}

std::string texto_do_manifesto(const Manifesto& manifesto) {
    std::string texto = fmt::format("{}\nbytes {}\nsha256 {}\n", kCabecalhoDoManifesto, manifesto.bytes, manifesto.sha256);
    for (const RefDeBloco& bloco : manifesto.blocos) {
        texto += fmt::format("bloco {} {} {}\n", bloco.sha256, bloco.bytes, bloco.gravados);
    }
    return texto;
}

Resultado<Manifesto> ler_texto_do_manifesto(std::string_view texto) {
    const auto invalido = [] { return std::unexpected(std::string("manifesto inválido")); };
    Manifesto manifesto;
    std::uint64_t soma = 0;
    std::size_t numero = 0;
    while (!texto.empty()) {
        const std::size_t fim = texto.find('\n');
        if (fim == std::string_view::npos) return invalido();  // every line ends: a cut file is refused
        const std::string_view linha = texto.substr(0, fim);
        texto.remove_prefix(fim + 1);
        const auto partes = campos(linha);
        if (numero == 0) {
            if (linha != kCabecalhoDoManifesto) return invalido();
        } else if (numero == 1) {
            if (partes.size() != 2 || partes[0] != "bytes" || !ler_numero(partes[1], manifesto.bytes)) return invalido();
        } else if (numero == 2) {
            if (partes.size() != 2 || partes[0] != "sha256" || !hex_minusculo(partes[1], 64)) return invalido();
            manifesto.sha256 = partes[1];
        } else {
            RefDeBloco bloco;
            if (partes.size() != 4 || partes[0] != "bloco" || !hex_minusculo(partes[1], 64) ||
                !ler_numero(partes[2], bloco.bytes) || !ler_numero(partes[3], bloco.gravados) || bloco.bytes == 0 ||
                bloco.bytes > kBlocoMaximo) {
                return invalido();
            }
            bloco.sha256 = partes[1];
            soma += bloco.bytes;
            if (soma > manifesto.bytes) return invalido();
            manifesto.blocos.push_back(std::move(bloco));
        }
        ++numero;
    }
    if (numero < 3 || soma != manifesto.bytes) return invalido();
    return manifesto;
}

Resultado<Manifesto> ler_manifesto(const fs::path& arquivo) {
    Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(texto_do_errno(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::unexpected(texto_do_errno(errno));
    if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > kManifestoMaximo) {
        return std::unexpected(std::string("manifesto inválido"));
    }
    std::string texto(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t lidos = 0;
    while (lidos < texto.size()) {
        const ssize_t n = ler_alguns(fd.get(), reinterpret_cast<unsigned char*>(texto.data()) + lidos, texto.size() - lidos);
        if (n < 0) return std::unexpected(texto_do_errno(errno));
        if (n == 0) break;
        lidos += static_cast<std::size_t>(n);
    }
    texto.resize(lidos);
    return ler_texto_do_manifesto(texto);
}

Resultado<Manifesto> guardar_em_blocos(const fs::path& armazem, const fs::path& origem) {
    Descritor fd(::open(origem.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(texto_do_errno(errno));
    Manifesto manifesto;
    Compressor compressor;
    std::set<fs::path> a_sincronizar;
    if (auto pasta = criar_pasta(pasta_dos_blocos(armazem), a_sincronizar); !pasta) return std::unexpected(pasta.error());

    HashParalelo do_documento;
    std::string leituras[2] = {std::string(kLote, '\0'), std::string(kLote, '\0')};
    int vez = 0;
    std::vector<unsigned char> janela;
    janela.reserve(kLote + kBlocoMaximo + 3);
    std::size_t inicio = 0;
    bool fim = false;
    for (;;) {
        while (!fim && janela.size() - inicio < kBlocoMaximo + 3) {
            if (inicio > 0) {
                janela.erase(janela.begin(), janela.begin() + static_cast<std::ptrdiff_t>(inicio));
                inicio = 0;
            }
            // This buffer was last handed to the hasher two reads ago, and alimentar waited for that.
            std::string& leitura = leituras[vez];
            vez ^= 1;
            const ssize_t n = ler_alguns(fd.get(), reinterpret_cast<unsigned char*>(leitura.data()), leitura.size());
            if (n < 0) return std::unexpected(texto_do_errno(errno));
            fim = n == 0;
            const std::string_view lido(leitura.data(), static_cast<std::size_t>(n));
            do_documento.alimentar(lido);
            janela.insert(janela.end(), lido.begin(), lido.end());
        }
        if (inicio == janela.size()) break;
        const std::span<const unsigned char> resto(janela.data() + inicio, janela.size() - inicio);
        const std::size_t tamanho = proximo_corte(resto);
        auto ref = gravar_bloco(armazem, resto.first(tamanho), compressor, a_sincronizar);
        if (!ref) return std::unexpected(ref.error());
        manifesto.blocos.push_back(std::move(*ref));
        manifesto.bytes += tamanho;
        inicio += tamanho;
    }
    manifesto.sha256 = do_documento.terminar();
    for (const fs::path& pasta : a_sincronizar) sincronizar_pasta(pasta);
    return manifesto;
}

Resultado<void> gravar_manifesto(const Manifesto& manifesto, const fs::path& destino) {
    if (const int erro = gravar_novo(destino, texto_do_manifesto(manifesto)); erro != 0) {
        return std::unexpected(texto_do_errno(erro));
    }
    return {};
}

std::expected<void, FalhaDeMontagem> montar(const fs::path& armazem, const Manifesto& manifesto,
                                            const std::function<Resultado<void>(std::string_view)>& saida) {
    const auto corrompida = [] { return std::unexpected(FalhaDeMontagem{true, {}}); };
    HashParalelo soma;
    std::uint64_t total = 0;
    std::string quadro;
    // Blocks are gathered in batches; a batch is hashed on the other thread while it is written
    // out and while the next one is decompressed.
    std::string lotes[2];
    int vez = 0;
    const auto entregar = [&]() -> std::expected<void, FalhaDeMontagem> {
        std::string& lote = lotes[vez];
        if (lote.empty()) return {};
        vez ^= 1;
        soma.alimentar(lote);
        if (auto escrito = saida(lote); !escrito) return std::unexpected(FalhaDeMontagem{false, escrito.error()});
        return {};
    };
    for (const RefDeBloco& bloco : manifesto.blocos) {
        const fs::path arquivo = arquivo_do_bloco(armazem, bloco.sha256);
        Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) return std::unexpected(FalhaDeMontagem{false, texto_do_errno(errno)});
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0) return std::unexpected(FalhaDeMontagem{false, texto_do_errno(errno)});
        if (static_cast<std::uint64_t>(info.st_size) > ZSTD_compressBound(kBlocoMaximo)) return corrompida();
        quadro.resize(static_cast<std::size_t>(info.st_size));
        std::size_t lidos = 0;
        while (lidos < quadro.size()) {
            const ssize_t n = ler_alguns(fd.get(), reinterpret_cast<unsigned char*>(quadro.data()) + lidos, quadro.size() - lidos);
            if (n < 0) return std::unexpected(FalhaDeMontagem{false, texto_do_errno(errno)});
            if (n == 0) break;
            lidos += static_cast<std::size_t>(n);
        }
        if (ZSTD_getFrameContentSize(quadro.data(), lidos) != bloco.bytes) return corrompida();
        std::string& lote = lotes[vez];
        if (lote.size() + bloco.bytes > kLote) {
            if (auto entregue = entregar(); !entregue) return entregue;
            // The batch about to be filled was handed to the hasher two batches ago, and
            // alimentar waited for that.
            lotes[vez].clear();
        }
        std::string& atual = lotes[vez];
        const std::size_t antes = atual.size();
        atual.resize(antes + bloco.bytes);
        const std::size_t n = ZSTD_decompress(atual.data() + antes, bloco.bytes, quadro.data(), lidos);
        if (ZSTD_isError(n) || n != bloco.bytes) return corrompida();
        total += n;
    }
    if (auto entregue = entregar(); !entregue) return entregue;
    if (total != manifesto.bytes || soma.terminar() != manifesto.sha256) return corrompida();
    return {};
}

std::expected<void, FalhaDeMontagem> montar_em_arquivo(const fs::path& armazem, const Manifesto& manifesto,
                                                       const fs::path& destino, bool substituir) {
    const fs::path temporario = destino.parent_path() / nome_temporario(".montagem");
    Descritor fd(::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.get() < 0) return std::unexpected(FalhaDeMontagem{false, texto_do_errno(errno)});
    auto montado = montar(armazem, manifesto, [&](std::string_view dados) -> Resultado<void> {
        if (const int erro = escrever_tudo(fd.get(), dados); erro != 0) return std::unexpected(texto_do_errno(erro));
        return {};
    });
    int erro = 0;
    if (montado && ::fsync(fd.get()) != 0) erro = errno;
    if (const int ao_fechar = fd.fechar(); erro == 0) erro = ao_fechar;
    const auto descartar = [&] { ::unlink(temporario.c_str()); };
    if (!montado) {
        descartar();
        return montado;
    }
    if (erro != 0) {
        descartar();
        return std::unexpected(FalhaDeMontagem{false, texto_do_errno(erro)});
    }
    if (substituir) {
        if (::rename(temporario.c_str(), destino.c_str()) != 0) {
            erro = errno;
            descartar();
            return std::unexpected(FalhaDeMontagem{false, texto_do_errno(erro)});
        }
    } else {
        auto renomeado = renomear_sem_substituir(temporario, destino);
        if (!renomeado || !*renomeado) descartar();
        if (!renomeado) return std::unexpected(FalhaDeMontagem{false, renomeado.error()});
        if (!*renomeado) return std::unexpected(FalhaDeMontagem{false, texto_do_errno(EEXIST)});
    }
    sincronizar_pasta(destino.parent_path());
    return {};
}

Resultado<Resumo> resumo_do_arquivo(const fs::path& arquivo) {
    Descritor fd(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(texto_do_errno(errno));
    hash::Sha256 soma;
    Resumo resumo;
    std::vector<unsigned char> buffer(262'144);
    for (;;) {
        const ssize_t n = ler_alguns(fd.get(), buffer.data(), buffer.size());
        if (n < 0) return std::unexpected(texto_do_errno(errno));
        if (n == 0) break;
        soma.update(std::string_view(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n)));
        resumo.bytes += static_cast<std::uint64_t>(n);
    }
    resumo.sha256 = soma.finish_hex();
    return resumo;
}

Resultado<bool> renomear_sem_substituir(const fs::path& de, const fs::path& para) {
    if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) return std::unexpected(texto_do_errno(errno));
    // File systems without the flag: a hard link fails on an existing name just the same.
    if (::link(de.c_str(), para.c_str()) != 0) {
        if (errno == EEXIST) return false;
        return std::unexpected(texto_do_errno(errno));
    }
    ::unlink(de.c_str());
    return true;
}

void sincronizar_pasta(const fs::path& pasta) {
    Descritor fd(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

Resultado<TravaDoArmazem> TravaDoArmazem::tomar(const fs::path& armazem, Modo modo) {
    std::error_code ec;
    fs::create_directories(armazem, ec);
    if (ec) return std::unexpected(fmt::format("criar {}: {}", armazem.string(), ec.message()));
    const int fd = ::open((armazem / kNomeDaTrava).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(fmt::format("abrir a trava do histórico: {}", texto_do_errno(errno)));
    const int operacao = modo == Modo::Compartilhada ? LOCK_SH : LOCK_EX;
    while (::flock(fd, operacao) != 0) {
        if (errno == EINTR) continue;
        const int erro = errno;
        ::close(fd);
        return std::unexpected(fmt::format("travar o histórico: {}", texto_do_errno(erro)));
    }
    return TravaDoArmazem(fd);
}

std::optional<TravaDoArmazem> TravaDoArmazem::tentar_exclusiva(const fs::path& armazem) {
    const int fd = ::open((armazem / kNomeDaTrava).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return TravaDoArmazem(fd);
}

TravaDoArmazem::TravaDoArmazem(TravaDoArmazem&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TravaDoArmazem& TravaDoArmazem::operator=(TravaDoArmazem&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

TravaDoArmazem::~TravaDoArmazem() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ondrel::app::historico
