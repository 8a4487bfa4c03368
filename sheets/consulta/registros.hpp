#pragma once
// What one query run takes and gives: its options, the cancel flag and progress counter shared
// with the commands that watch it, the result table with its warnings, and the one error type in
// which every failure of a run is reported (a record per `codigo`). Also the read-only URI of an
// SQLite file and the ambiguity list that every data database carries.
#include "serde/fwd.hpp"
#include "sheets/model/cell.hpp"
#include "sheets/model/edit_records.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::storage::sqlite {
class Connection;
}

namespace ondrel::sheets::consulta {

// Both callers load at most this many sheet rows per run and return at most this many result rows.
inline constexpr std::uint64_t kTetoDeLeitura = 2'000'000;
inline constexpr std::uint64_t kTetoDeResultado = 0xFFFFF;

// Cells a query must not read (the output of query formulas); zero-based and inclusive.
struct AreaDeConsulta {
    std::string aba;
    std::uint32_t linha_inicial = 0;
    std::uint32_t coluna_inicial = 0;
    std::uint32_t linha_final = 0;
    std::uint32_t coluna_final = 0;
    bool operator==(const AreaDeConsulta&) const = default;
};

// An outside source ready to attach: `tabela` names the table holding the data ("dados" for a
// converted file); without it the whole database is reached as `nome`.tabela.
struct FontePreparada {
    std::string nome;
    std::filesystem::path arquivo;
    std::optional<std::string> tabela;
};

struct OpcoesDaConsulta {
    std::vector<AreaDeConsulta> areas;
    std::vector<FontePreparada> fontes;
    std::optional<std::filesystem::path> base;
    std::uint64_t teto_de_leitura = kTetoDeLeitura;
    std::uint64_t teto_de_resultado = kTetoDeResultado;
    // Wall-time limit of the run, for callers nobody can cancel (the worksheet function): past
    // it the run ends as "cancelada". None means no limit.
    std::optional<std::chrono::milliseconds> prazo;
};

// The only state crossing threads: the cancel command raises `cancelar`, the progress command
// reads `progresso`. Copies share both.
struct ControleDaConsulta {
    std::shared_ptr<std::atomic<bool>> cancelar = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<std::uint64_t>> progresso = std::make_shared<std::atomic<std::uint64_t>>(0);
};

struct AvisoDeTeto {
    std::string codigo = "teto_de_linhas";
    std::string aba;
    std::uint64_t lidas = 0;
    std::uint64_t total = 0;
    std::uint64_t teto = 0;
    bool operator==(const AvisoDeTeto&) const = default;
};

struct ResultadoDaConsulta {
    std::vector<std::string> colunas;
    std::vector<std::vector<CellValue>> linhas;
    std::uint64_t total_de_linhas = 0;
    std::uint64_t celulas_ignoradas = 0;
    std::vector<AvisoDeTeto> avisos;
    std::vector<std::string> abas_lidas;
    std::uint64_t milissegundos = 0;
};

// Byte span into the SQL text and the line and column (from 1) of its start: the workbook's own
// error-position record, so a query error travels in the form every sheet command uses.
using PosicaoDoErro = sheets::PosicaoDoErro;

namespace erro {
struct Vazia {
    bool operator==(const Vazia&) const = default;
};
struct Sintaxe {
    std::optional<std::string> perto_de;
    std::string mensagem;
    std::optional<PosicaoDoErro> posicao;
    bool operator==(const Sintaxe&) const = default;
};
struct TabelaDesconhecida {
    std::string nome;
    std::optional<PosicaoDoErro> posicao;
    bool operator==(const TabelaDesconhecida&) const = default;
};
struct ColunaDesconhecida {
    std::string nome;
    std::optional<PosicaoDoErro> posicao;
    bool operator==(const ColunaDesconhecida&) const = default;
};
struct ColunaAmbiguaNoJoin {
    std::string nome;
    std::optional<PosicaoDoErro> posicao;
    bool operator==(const ColunaAmbiguaNoJoin&) const = default;
};
struct NomeAmbiguo {
    std::string nome;
    std::string aba;
    std::vector<std::string> colunas;
    PosicaoDoErro posicao;
    bool operator==(const NomeAmbiguo&) const = default;
};
struct GroupBy {
    std::string coluna;
    PosicaoDoErro posicao;
    std::optional<std::string> sugestao;
    std::optional<std::string> clausula_sugerida;
    bool operator==(const GroupBy&) const = default;
};
struct Proibido {
    std::string acao;
    bool operator==(const Proibido&) const = default;
};
struct MaisDeUmComando {
    PosicaoDoErro posicao;
    bool operator==(const MaisDeUmComando&) const = default;
};
struct AbaNaoCarregada {
    std::string aba;
    bool operator==(const AbaNaoCarregada&) const = default;
};
struct AbaLargaDemais {
    std::string aba;
    std::uint64_t colunas = 0;
    bool operator==(const AbaLargaDemais&) const = default;
};
struct ResultadoGrandeDemais {
    std::uint64_t linhas = 0;
    std::uint64_t limite = 0;
    bool operator==(const ResultadoGrandeDemais&) const = default;
};
struct Cancelada {
    bool operator==(const Cancelada&) const = default;
};
struct FonteAusente {
    std::string nome;
    std::string caminho;
    bool operator==(const FonteAusente&) const = default;
};
struct FonteInvalida {
    std::string nome;
    std::string mensagem;
    bool operator==(const FonteInvalida&) const = default;
};
struct Interno {
    std::string mensagem;
    bool operator==(const Interno&) const = default;
};
}  // namespace erro

// Serialized as an object whose first key, `codigo`, names the kind.
struct ErroDaConsulta
    : std::variant<erro::Vazia, erro::Sintaxe, erro::TabelaDesconhecida, erro::ColunaDesconhecida,
                   erro::ColunaAmbiguaNoJoin, erro::NomeAmbiguo, erro::GroupBy, erro::Proibido, erro::MaisDeUmComando,
                   erro::AbaNaoCarregada, erro::AbaLargaDemais, erro::ResultadoGrandeDemais, erro::Cancelada,
                   erro::FonteAusente, erro::FonteInvalida, erro::Interno> {
    using variant::variant;
    // The `codigo` of the kind held ("vazia", "sintaxe" ...).
    std::string_view codigo() const;
};

template <class T>
using ResultadoOuErro = std::expected<T, ErroDaConsulta>;

const serde::Codec& serde_codec(const AvisoDeTeto*);
const serde::Codec& serde_codec(const ResultadoDaConsulta*);
const serde::Codec& serde_codec(const ErroDaConsulta*);

// "file:///C:/x.db?mode=ro" for C:\x.db, "file:////srv/a.db?mode=ro" for /srv/a.db; every byte
// outside the unreserved set percent-encoded.
std::string uri_somente_leitura(const std::filesystem::path& path);
// The same for a file as the process's working folder resolves it: a URI names a relative path
// from the root, so a relative path is made absolute first.
std::string uri_somente_leitura_do_arquivo(const std::filesystem::path& path);

// The names of a data database's `dados` view that more than one column could claim, with the
// letters of those columns; empty when the database has no such list. Never fails.
std::vector<std::pair<std::string, std::vector<std::string>>> ler_ambiguos(storage::sqlite::Connection& db);

}  // namespace ondrel::sheets::consulta
