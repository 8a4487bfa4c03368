#pragma once
// A CSV file too large for a sheet loaded as query data into a temporary database of the query
// cache folder ("cache/consultas" in the data folder), the guard that keeps every `base` a query
// names inside that folder, the release of such a database, and the query run itself with its
// sources prepared in the same folder. Loads and runs register in the job registry under the
// caller's id, for progress and cancellation.
#include "sheets/consulta/csv_dados.hpp"
#include "sheets/model/data_source.hpp"
#include "sheets/model/workbook.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondrel::app::sheets_consulta {

// Rows the preview of a CSV opened as data keeps: a whole sheet.
inline constexpr std::uint64_t kLinhasDaPreviaDeDados = 1'048'576;
// Files of the query cache folder older than this are deleted by the next load.
inline constexpr std::chrono::seconds kIdadeDosRestos{86'400};

std::filesystem::path pasta_de_consultas(const std::filesystem::path& pasta_de_dados);

// "csv-{pid}-{UTC time as %Y%m%d%H%M%S and nine digits of nanoseconds}.sqlite".
std::string nome_do_banco_de_dados(long pid, std::chrono::system_clock::time_point agora);

// Deletes the ".sqlite" and ".parcial" files of the folder last modified more than a day before
// `agora`, except the databases this process loaded and has not released (a preview still open in
// a long session keeps answering queries). Failures to list or delete are ignored.
void limpar_restos(const std::filesystem::path& pasta, std::filesystem::file_time_type agora);

struct DadosAbertos {
    std::string base;  // the temporary database, as text
    sheets::consulta::DadosDoCsv dados;
};

// Loads the CSV into a new temporary database; on failure (cancellation included) nothing of the
// database stays. The error is the text the front end shows.
std::expected<DadosAbertos, std::string> abrir_csv_como_dados(std::string id, const std::filesystem::path& pasta_de_dados,
                                                             const std::filesystem::path& csv, bool windows_1252,
                                                             const sheets::CsvImportOptions& opcoes,
                                                             std::uint64_t linhas_da_previa = kLinhasDaPreviaDeDados);

// The candidate as a path when it is a ".sqlite" file directly in the query cache folder (compared
// as written, not resolved) and its text has no ".."; else "banco de consulta fora da pasta do
// app: " and the candidate.
std::expected<std::filesystem::path, std::string> validar_banco_de_consulta(const std::filesystem::path& pasta_de_dados,
                                                                            std::string_view candidato);

// Deletes a temporary database; one already gone is released too.
std::expected<void, std::string> liberar_dados_csv(const std::filesystem::path& pasta_de_dados, std::string_view base);

// One query run: sources prepared in the query cache folder (never a database of the data folder),
// at most 2,000,000 sheet rows read and 1,048,575 result rows answered.
sheets::consulta::ResultadoOuErro<sheets::consulta::ResultadoDaConsulta> executar_consulta(
    std::string id, std::string_view sql, const sheets::Workbook& livro,
    const std::optional<std::filesystem::path>& base, std::span<const sheets::FonteDaConsulta> fontes,
    const std::optional<std::filesystem::path>& pasta_do_livro, const std::optional<std::filesystem::path>& pasta_de_dados);

}  // namespace ondrel::app::sheets_consulta
