#pragma once
// Capturing versions around a save: before the editor writes the document, the file on disk is
// stored as blocks with a manifest under a temporary name; after a successful save the manifest
// gets its final name and a row in the index, unless nothing changed. The history never makes a
// save fail, except that a save over an opened old version is refused.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "src/historico_de_versoes/armazem.hpp"
#include "src/historico_de_versoes/blocos.hpp"

namespace ondrel::app::historico {

inline constexpr std::string_view kVersaoSomenteLeitura = "versao_somente_leitura";

enum class MotivoDoPulo { Desligado, NaoExiste, Grande, DentroDoHistorico };

struct Pulo {
    MotivoDoPulo motivo = MotivoDoPulo::NaoExiste;
    std::uint64_t bytes = 0;   // Grande: the file's size
    std::uint64_t limite = 0;  // Grande: the per-file limit

    // "Desligado", "NaoExiste", "DentroDoHistorico" or "Grande { bytes: …, limite: … }".
    std::string texto_de_depuracao() const;
};

// A stored copy waiting for its row. It holds the store's shared lock until it is registered or
// dropped, so that no sweep removes blocks it references; dropping it removes its temporary
// manifest.
struct Captura {
    Captura() = default;
    Captura(Captura&& outra) noexcept;
    Captura& operator=(Captura&& outra) noexcept;
    ~Captura();
    // Removes the temporary manifest now (the blocks stay for the sweep) and releases the lock.
    void descartar();

    fs::path temporario;  // the manifest under its temporary name
    fs::path pasta_do_documento;
    std::string id_documento;
    std::string caminho_original;
    std::string extensao;
    std::string sha256;
    std::uint64_t bytes = 0;
    std::int64_t criado_em = 0;
    Motivo motivo = Motivo::Save;
    std::optional<TravaDoArmazem> trava;
};

using ResultadoDaCaptura = std::variant<Captura, Pulo>;

Resultado<ResultadoDaCaptura> copiar_antes_do_save(const fs::path& armazem, const fs::path& documento, Motivo motivo,
                                                   std::int64_t criado_em, const ConfiguracaoDoHistorico& configuracao);

struct ResultadoDoRegistro {
    enum class Tipo { Registrada, SemMudanca, IgualAUltima };
    Tipo tipo = Tipo::Registrada;
    std::int64_t id = 0;  // Registrada: the new row
};

// `salvo`: the file the save wrote, compared with the copy (nothing changed: no version).
Resultado<ResultadoDoRegistro> registrar_versao(storage::sqlite::Connection& banco, Captura captura,
                                                const std::optional<fs::path>& salvo);

// Where the save wrapper finds the history: the data folder (none before start-up registered
// it: saves then run without history) and the portable flag.
struct ContextoDoHistorico {
    std::optional<fs::path> pasta_de_dados;
    bool portatil = false;
};

namespace detail {

// The two halves of the save wrapper around the editor's own save step.
struct SaveEmCurso {
    bool recusado = false;
    std::optional<storage::sqlite::Connection> banco;
    std::optional<Captura> captura;
    ConfiguracaoDoHistorico configuracao;
    fs::path armazem;
    std::int64_t agora = 0;
};
SaveEmCurso antes_do_save(const ContextoDoHistorico& contexto, const fs::path& documento, std::int64_t agora);
void depois_do_save(SaveEmCurso& save, const fs::path& documento, bool salvo);

}  // namespace detail

// Wraps an editor's save step (a callable returning std::expected<T, E>, E constructible from a
// text): refuses with "versao_somente_leitura" a save over an opened old version, keeps the file
// on disk as a version when the save succeeds, and returns the step's own result unchanged.
template <class Passo>
auto salvar_com_historico(const ContextoDoHistorico& contexto, const fs::path& documento, Passo&& passo,
                          std::int64_t agora = agora_em_ms()) -> std::invoke_result_t<Passo&> {
    using R = std::invoke_result_t<Passo&>;
    using E = typename R::error_type;
    detail::SaveEmCurso save = detail::antes_do_save(contexto, documento, agora);
    if (save.recusado) return std::unexpected(E(std::string(kVersaoSomenteLeitura)));
    R resultado = passo();
    detail::depois_do_save(save, documento, resultado.has_value());
    return resultado;
}

}  // namespace ondrel::app::historico
