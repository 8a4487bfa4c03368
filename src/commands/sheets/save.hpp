#pragma once
// Writing the front end's workbook to an .xlsx-family file: completed from the workbook the cache
// holds for the file it was opened from (preserved package parts, rows of sheets never loaded),
// with the file on disk kept as a version first when the history is on. The cache itself is not
// changed by a save.
#include "core/fidelity.hpp"
#include "sheets/model/workbook.hpp"
#include "src/commands/sheets/workbook_cache.hpp"
#include "src/historico_de_versoes/captura.hpp"
#include "storage/db_state.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::app::sheets_cache {

struct SaveRequest {
    std::filesystem::path path;
    std::optional<std::string> source_path;  // the cache key of the open; none for a new workbook
    sheets::Workbook workbook;
};

// The fidelity warnings of the save, or the text of its failure ("versao_somente_leitura" for a
// destination that is an opened old version). Runs on the calling thread.
std::expected<std::vector<FidelityWarning>, std::string> save_workbook(SaveRequest request, WorkbookCache& cache,
                                                                       const historico::ContextoDoHistorico& history,
                                                                       storage::DbState* shared_db);

}  // namespace ondrel::app::sheets_cache
