#pragma once
// Retention: thinning by age (everything from the last day, one a UTC day for a month, one a
// Thursday-to-Thursday week for half a year, nothing older) and a size cap over the blocks on
// disk, the newest version of every document always kept; then the sweep of what no row
// references any more.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "src/historico_de_versoes/armazem.hpp"
#include "src/historico_de_versoes/blocos.hpp"

namespace ondrel::app::historico {

struct LinhaDeVersao {
    std::int64_t id = 0;
    std::string id_documento;
    std::string nome_do_arquivo;
    std::int64_t criado_em = 0;
    std::int64_t bytes = 0;
    // The blocks of its manifest; none when the manifest cannot be read (it then costs nothing
    // on disk). A row built without blocks but with bytes counts those bytes as its own.
    std::vector<RefDeBloco> blocos;
};

std::vector<std::int64_t> desbastar_por_idade(const std::vector<LinhaDeVersao>& linhas, std::int64_t agora);
// Drops the oldest unprotected versions until the blocks that only they reference bring the
// store under `teto`.
std::vector<std::int64_t> cortar_pelo_teto(const std::vector<LinhaDeVersao>& linhas, std::uint64_t teto);

// Orphans (blocks, manifests, temporaries) younger than this stay: a crashed capture's files
// are not raced.
inline constexpr std::chrono::milliseconds kCarenciaDaVarredura = std::chrono::hours(1);

Resultado<std::uint64_t> aplicar_retencao(storage::sqlite::Connection& banco, const fs::path& armazem,
                                          std::int64_t agora, std::uint64_t teto,
                                          std::chrono::milliseconds carencia = kCarenciaDaVarredura);

// Every row with its manifest's blocks, in the table's natural order.
Resultado<std::vector<LinhaDeVersao>> ler_linhas(storage::sqlite::Connection& banco, const fs::path& armazem);

// Removes blocks, manifests and temporaries that no row references and that are older than
// `carencia`. The caller holds the store's exclusive lock.
Resultado<void> varrer_orfaos(storage::sqlite::Connection& banco, const fs::path& armazem, std::int64_t agora,
                              std::chrono::milliseconds carencia);

}  // namespace ondrel::app::historico
