#pragma once
// The deduplicated block store under "<store>/blocos" and the manifests that list a version's
// blocks.
//
// A document is cut into blocks at content-defined points (a gear hash; 16 KiB minimum, about
// 64 KiB on average, 256 KiB at most), plus forced cuts before each ZIP local header and at the
// start of its data: an unchanged entry of a .docx/.xlsx/.pptx package then yields the same blocks
// although its header (its time, its place) changed. Each block is stored once as a zstd frame
// (level 3, with its checksum) named by the SHA-256 of its raw bytes.
//
// Durability: a block or manifest is written under a temporary name, flushed, renamed into place
// without replacing anything and its folder flushed; the database row that makes a version visible
// comes last. Blocks are only ever removed by the sweep (retencao.hpp), under the exclusive store
// lock that every capture holds shared until its row is in.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/historico_de_versoes/armazem.hpp"

namespace ondrel::app::historico {

inline constexpr std::size_t kBlocoMinimo = 16 * 1024;
inline constexpr std::size_t kBlocoMaximo = 256 * 1024;

// Length of the block that starts at janela[0]. `janela` holds at least kBlocoMaximo + 3 bytes,
// or everything up to the end of the file.
std::size_t proximo_corte(std::span<const unsigned char> janela);

struct RefDeBloco {
    std::string sha256;         // of the raw bytes: the block's name
    std::uint32_t bytes = 0;    // raw length
    std::uint64_t gravados = 0; // size of the stored frame

    bool operator==(const RefDeBloco&) const = default;
};

struct Manifesto {
    std::uint64_t bytes = 0;
    std::string sha256;  // of the whole document
    std::vector<RefDeBloco> blocos;

    bool operator==(const Manifesto&) const = default;
};

std::string texto_do_manifesto(const Manifesto& manifesto);
// Refuses anything that is not a manifest this store wrote: bad header, names, sizes that do not
// add up.
Resultado<Manifesto> ler_texto_do_manifesto(std::string_view texto);
Resultado<Manifesto> ler_manifesto(const fs::path& arquivo);

fs::path pasta_dos_blocos(const fs::path& armazem);
fs::path arquivo_do_bloco(const fs::path& armazem, std::string_view sha256);

// Reads `origem` once: cuts, hashes and stores its new blocks. The result lists every block in
// order with the document's size and SHA-256. Nothing but blocks is written.
Resultado<Manifesto> guardar_em_blocos(const fs::path& armazem, const fs::path& origem);

// Writes a manifest to `destino` (a temporary name), flushed. Fails if `destino` exists.
Resultado<void> gravar_manifesto(const Manifesto& manifesto, const fs::path& destino);

// What assembling a version can run into.
struct FalhaDeMontagem {
    bool corrompida = false;  // the bytes do not match the manifest (else: a read failed)
    std::string texto;        // the system's text of a read failure
};

// Decompresses the manifest's blocks in order into `saida`, checking the size and SHA-256 of
// the whole against the manifest.
std::expected<void, FalhaDeMontagem> montar(const fs::path& armazem, const Manifesto& manifesto,
                                            const std::function<Resultado<void>(std::string_view)>& saida);

// Assembles a version into `destino` through a temporary file beside it: the bytes are checked
// before the rename, so `destino` is either untouched or the whole version.
std::expected<void, FalhaDeMontagem> montar_em_arquivo(const fs::path& armazem, const Manifesto& manifesto,
                                                       const fs::path& destino, bool substituir);

// SHA-256 and size of a file, read in 256 KiB blocks.
struct Resumo {
    std::string sha256;
    std::uint64_t bytes = 0;
};
Resultado<Resumo> resumo_do_arquivo(const fs::path& arquivo);

// Renames without replacing: false (and nothing done) when `para` exists.
Resultado<bool> renomear_sem_substituir(const fs::path& de, const fs::path& para);
// Flushes a folder so that names created or removed in it survive a power cut.
void sincronizar_pasta(const fs::path& pasta);

// The store's lock file "<store>/.trava" held with flock: captures shared, the sweep and the
// deletion of whole histories exclusive.
class TravaDoArmazem {
public:
    enum class Modo { Compartilhada, Exclusiva };
    static Resultado<TravaDoArmazem> tomar(const fs::path& armazem, Modo modo);
    // Exclusive without waiting: none when another task holds the lock.
    static std::optional<TravaDoArmazem> tentar_exclusiva(const fs::path& armazem);

    TravaDoArmazem(TravaDoArmazem&& other) noexcept;
    TravaDoArmazem& operator=(TravaDoArmazem&& other) noexcept;
    TravaDoArmazem(const TravaDoArmazem&) = delete;
    TravaDoArmazem& operator=(const TravaDoArmazem&) = delete;
    ~TravaDoArmazem();

private:
    explicit TravaDoArmazem(int fd) : fd_(fd) {}
    int fd_ = -1;
};

inline constexpr std::string_view kNomeDaTrava = ".trava";

}  // namespace ondrel::app::historico
