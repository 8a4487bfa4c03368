#pragma once
// The local version history: where old versions of documents live and how they are found again.
//
// The store is the folder "versoes" of the data folder. Each document has a folder named by its
// key (the SHA-256 of its canonical path); each stored version there is a small manifest
// "<criado_em>[-n].<ext>.versao" that lists the blocks of the document's bytes. The blocks live
// once in "blocos/<2 hex>/<64 hex>" (see blocos.hpp), so a large document costs its size once and
// then only what changed between saves. The index of versions is the table versoes_de_documento of
// the application database; a row is the only link between a manifest and its document.
//
// Operations fail with Portuguese texts that the commands hand to the front end unchanged.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "storage/sqlite/connection.hpp"

namespace ondrel::app::historico {

namespace fs = std::filesystem;

inline constexpr std::string_view kTarget = "ondrel_lib::historico_de_versoes";
inline constexpr std::string_view kChaveLigado = "historico_de_versoes.ligado";
inline constexpr std::string_view kChaveTeto = "historico_de_versoes.teto_bytes";

// Files above this size are never stored (200 MiB).
inline constexpr std::uint64_t kLimitePorArquivo = 209'715'200;
inline constexpr std::uint64_t kTetoPortatil = 268'435'456;
inline constexpr std::uint64_t kTetoMaximoPadrao = 2'147'483'648;

template <class T>
using Resultado = std::expected<T, std::string>;

enum class Motivo { Save, Restaurar, Manual };
std::string_view texto_do_motivo(Motivo motivo);
// "manual" and "restaurar" read as themselves, any other text as save.
Motivo motivo_do_texto(std::string_view texto);

struct ConfiguracaoDoHistorico {
    std::uint64_t teto = kTetoMaximoPadrao;
    std::uint64_t limite_por_arquivo = kLimitePorArquivo;
    bool ligado = true;
};

struct EspacoDoHistorico {
    bool ligado = true;
    std::uint64_t teto_bytes = 0;
    std::uint64_t teto_padrao_bytes = 0;
    bool teto_escolhido = false;
    std::uint64_t ocupado_bytes = 0;
    std::optional<std::uint64_t> livre_bytes;
    bool portatil = false;
    std::string pasta;
    std::uint64_t limite_por_arquivo = kLimitePorArquivo;
};

// The store folder of a data folder.
fs::path pasta_do_armazem(const fs::path& pasta_de_dados);

// The path as the history knows it: canonical (links resolved) where the file or its folders
// exist, else absolute; as UTF-8 text with foreign bytes made U+FFFD. Linux names are
// case-sensitive, so nothing is folded: a.docx and A.docx are two documents.
std::string normalizar_caminho(const fs::path& caminho);
// SHA-256 (lower-case hex) of the normalised path.
std::string chave_do_documento(const fs::path& caminho);
// Whether the path lies inside "<store>/_abertas" (an opened old version), by whole components.
bool e_versao_aberta(const fs::path& armazem, const fs::path& caminho);
// Whether `caminho` lies inside `pasta` (or is it), comparing normalised whole components.
bool dentro_de(const fs::path& pasta, const fs::path& caminho);

// Free bytes for the calling user on the volume of the path or of its nearest existing ancestor.
std::optional<std::uint64_t> espaco_livre(const fs::path& caminho);

// What the free-space probe answered, for the default cap; tests pass their own figure.
using SondaDeEspaco = std::optional<std::uint64_t> (*)(const fs::path&);

std::uint64_t teto_padrao(bool portatil, std::optional<std::uint64_t> livre);
std::optional<std::uint64_t> ler_teto(storage::sqlite::Connection& banco);
ConfiguracaoDoHistorico configuracao_do_historico(storage::sqlite::Connection& banco, const fs::path& pasta_de_dados,
                                                  bool portatil, SondaDeEspaco sonda = espaco_livre);
Resultado<void> gravar_configuracao_do_historico(storage::sqlite::Connection& banco, bool ligado,
                                                 std::optional<std::uint64_t> teto);

// A connection of its own for one task, with a 30 s busy timeout.
Resultado<storage::sqlite::Connection> abrir_banco(const fs::path& pasta_de_dados);

// The bytes the store takes on disk: every block that a listed version references, counted once.
Resultado<std::uint64_t> tamanho_do_historico(storage::sqlite::Connection& banco, const fs::path& armazem);

Resultado<EspacoDoHistorico> estado_do_historico(storage::sqlite::Connection& banco, const fs::path& pasta_de_dados,
                                                 bool portatil, SondaDeEspaco sonda = espaco_livre);

// Milliseconds since the Unix epoch; 0 for a clock set before 1970.
std::int64_t agora_em_ms();
// The last change of an entry (a link itself, not its target), in milliseconds since the epoch.
std::optional<std::int64_t> modificado_em_ms(const fs::path& caminho);

}  // namespace ondrel::app::historico
