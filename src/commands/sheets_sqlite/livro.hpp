#pragma once
// A SQLite database worked on as a workbook: opened as a first look of 200 rows per sheet, saved
// back by comparing the edits with the database's sheets as last read or written (the base kept in
// `bases_do_sqlite`), and closed by dropping that base. No command reaches a file inside the
// application's own data folder, where its private databases live.
#include "sheets/api/cell_window.hpp"
#include "sheets/sqlite_file/diferencas.hpp"
#include "src/commands/sheets/workbook_cache.hpp"

#include <filesystem>
#include <span>
#include <string_view>

namespace ondrel::app::sheets_sqlite {

using sheets::sqlite_file::ResultadoSqlite;
using sheets::sqlite_file::ResumoDoSalvamento;

// Rows of each sheet the first look sends.
inline constexpr std::uint64_t kLinhasDaPrevia = 200;

// The first look; drops the base and the cached copies an earlier opening of the path left, so the
// next full read sees the file as it now stands.
ResultadoSqlite<sheets::WorkbookPreview> abrir_sqlite_como_livro(const std::filesystem::path& pasta_de_dados,
                                                                 std::string_view caminho,
                                                                 sheets_cache::WorkbookCache& cache);

void fechar_sqlite(std::string_view caminho);

// Saves the whole edited workbook; on success the base becomes what the file now holds.
ResultadoSqlite<ResumoDoSalvamento> salvar_livro_sqlite(const std::filesystem::path& pasta_de_dados,
                                                        const sheets::Workbook& livro);

// Saves the row differences the client sends for sheets it holds in part.
ResultadoSqlite<ResumoDoSalvamento> salvar_diferencas_sqlite(
    const std::filesystem::path& pasta_de_dados, const sheets::Workbook& livro,
    std::span<const sheets::sqlite_file::DiferencaDaAba> diferencas);

}  // namespace ondrel::app::sheets_sqlite
