#pragma once
// How a block of cells becomes an SQL table: column letters as physical names, a numeric
// `_serial` companion for every column holding date-times, header names as aliases on a view,
// the header names several columns could claim, and the SQL value of each cell. Also the small
// text conversions between sheet values and SQL texts.
#include "sheets/consulta/registros.hpp"
#include "sheets/model/cell.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ondrel::sheets::consulta {

// A table may have at most this many physical columns (letters plus companions).
inline constexpr std::uint64_t kMaxColunasFisicas = 1900;

// 0 → A, 25 → Z, 26 → AA, 16383 → XFD.
std::string letras_da_coluna(std::uint64_t index);
// "Preço Unitário" → preco_unitario; none when nothing usable is left.
std::optional<std::string> identificador_de_cabecalho(std::string_view header);
// "2024-03-05T14:30:00.250Z" → "2024-03-05 14:30:00"; midnight gives the date alone.
std::string data_hora_para_sql(std::string_view iso);
// "2024-03-05" and "2024-03-05 14:30:00" become date-time values; any other text stays a string.
CellValue texto_para_data_hora(std::string text);
// "a""b" form: the name between double quotes, inner double quotes doubled.
std::string aspas_de_identificador(std::string_view name);

struct Apelido {
    std::string nome;
    std::uint64_t coluna = 0;
    bool serial = false;  // names the column's `_serial` companion
    bool operator==(const Apelido&) const = default;
};

struct NomeAmbiguo {
    std::string nome;
    std::string aba;
    std::vector<std::string> colunas;  // letters, ascending
    bool operator==(const NomeAmbiguo&) const = default;
};

struct PlanoDeColunas {
    bool cabecalho = false;
    std::uint64_t largura = 0;
    std::vector<std::string> colunas_fisicas;
    std::vector<std::uint64_t> colunas_com_data;  // flagged columns below `largura`, ascending
    std::vector<Apelido> apelidos;
    std::vector<NomeAmbiguo> ambiguos;
};

// The column plan of a sheet or table entry called `aba`. A cell inside one of `areas` reads as
// empty (the caller passes only the areas of this sheet). Refused, with `largura`, when the
// physical columns would exceed kMaxColunasFisicas.
std::expected<PlanoDeColunas, std::uint64_t> plano_de_colunas(std::span<const Row> rows, std::uint64_t max_col,
                                                              std::span<const AreaDeConsulta> areas,
                                                              std::string_view aba);

// The raw plan of a data source's cells (no excluded areas): its column slots (N of them, each
// with its letters and whether it holds date-times), the kept aliases followed by the "coluna_"
// ones, and the ambiguous names (their `aba` left empty). The width, the physical names and the
// view are the caller's.
struct ColunaDaFonte {
    std::string letras;
    bool data = false;
    bool operator==(const ColunaDaFonte&) const = default;
};
struct ColunasDaFonte {
    bool cabecalho = false;
    std::vector<ColunaDaFonte> colunas;
    std::vector<Apelido> apelidos;
    std::vector<NomeAmbiguo> ambiguos;
};
ColunasDaFonte colunas_da_fonte(std::span<const Row> rows, std::uint64_t max_col);

// The aliases that reach the view, as (source column, alias) pairs, limited so that the view's
// columns stay within `limite_de_colunas`; the aliases left out by that limit are named.
struct ApelidosDaVisao {
    std::vector<std::pair<std::string, std::string>> oferecidos;
    std::vector<std::string> deixados;
};
ApelidosDaVisao apelidos_da_visao(const PlanoDeColunas& plano, std::uint64_t limite_de_colunas);

// Whether a data row is stored: some cell of columns 0 … largura−1 has content outside the areas.
bool linha_tem_conteudo(const Row& row, std::uint64_t row_index, std::uint64_t largura,
                        std::span<const AreaDeConsulta> areas);

bool dentro_das_areas(std::span<const AreaDeConsulta> areas, std::uint64_t row, std::uint64_t col);

// NULL, INTEGER, REAL or TEXT.
using ValorSql = std::variant<std::monostate, std::int64_t, double, std::string>;
ValorSql valor_sql(const CellValue& value);
// The `_serial` companion of a cell: the serial of a date-time, the number itself, else NULL.
ValorSql valor_serial(const CellValue& value, bool date1904);

}  // namespace ondrel::sheets::consulta
