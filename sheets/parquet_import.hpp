#pragma once
// Parquet files as sheets: a header row of the top-level column names, one row per record, each
// value converted to a cell (nested values as text), a column kind per column from the schema,
// the file's row count and a warning when the file holds more records than the row limit.
#include "sheets/model/edit_records.hpp"
#include "sheets/parquet/reader.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ondrel::sheets {

namespace erro_parquet {
struct Io {
    std::string mensagem;
    bool operator==(const Io&) const = default;
};
struct Invalido {
    std::string mensagem;
    bool operator==(const Invalido&) const = default;
};
}  // namespace erro_parquet

struct ParquetImportError : std::variant<erro_parquet::Io, erro_parquet::Invalido> {
    using variant::variant;
    std::string_view codigo() const;  // "io" or "invalido"
    const std::string& mensagem() const;
};

// The data rows the import command fits under the header row of a worksheet.
inline constexpr std::uint64_t kLinhasDeDadosParquet = 1048575;

struct EsquemaParquet {
    std::vector<std::string> nomes;
    std::vector<TipoDaColuna> tipos;
    std::uint64_t total_de_linhas = 0;  // 0 when the file records a negative count
    std::unique_ptr<parquet::LeitorParquet> leitor;
};

std::expected<EsquemaParquet, ParquetImportError> open_parquet_schema(const std::filesystem::path& path);

// The kind a column's cells are reported as, from its annotations and physical type.
TipoDaColuna tipo_da_coluna_parquet(const parquet::Campo& campo);

CellValue parquet_field_to_cell(const parquet::Valor& valor);

// A datetime cell "YYYY-MM-DDTHH:MM:SS" in UTC; empty when the day lies outside the calendar's
// range or the nanoseconds are not those of one second (a leap second's :59 admits a full second more).
CellValue parquet_timestamp_to_cell(std::int64_t segundos, std::int64_t nanos);

ParquetImportError parquet_error_text(std::string mensagem);

std::expected<ResultadoDeImportacao, ParquetImportError> parquet_to_sheet(const std::filesystem::path& path,
                                                                         std::string_view sheet_name,
                                                                         std::uint64_t max_rows);

}  // namespace ondrel::sheets
