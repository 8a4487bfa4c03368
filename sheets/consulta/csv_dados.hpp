#pragma once
// A CSV or TSV file far larger than a sheet, loaded into a data database that queries read as
// their base: a raw scan first counts the records and the widest line, then the file is decoded as
// it is read and every non-blank record becomes one row of `__dados_base`, under the view `dados`
// that adds the header names and beside the list `__ambiguos` of names several columns claim.
#include "sheets/consulta/colunas.hpp"
#include "sheets/consulta/registros.hpp"
#include "sheets/errors.hpp"
#include "sheets/model/edit_records.hpp"
#include "sheets/model/sheet.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace ondrel::sheets::consulta {

// The widest file the loader takes: one physical column per field.
inline constexpr std::uint64_t kMaxColunasDoCsv = kMaxColunasFisicas;

struct ContagemDoCsv {
    std::uint64_t registros = 0;  // line ends, plus a last unterminated line with content
    std::uint64_t colunas = 0;    // the most fields on a line with content
    std::uint64_t bytes = 0;
    bool operator==(const ContagemDoCsv&) const = default;
};

struct DadosDoCsv {
    Sheet previa;
    std::vector<std::string> cabecalhos;  // the header names `dados` offers, in view order
    std::uint64_t total_de_linhas = 0;
    std::uint64_t colunas = 0;
};

// Counts records and fields over raw bytes, quoted line breaks and delimiters excluded. After a
// UTF-16 byte-order mark the scan reads 16-bit units, as the loader decodes them. Refuses a
// delimiter that does not fit in one byte. The file is read `pedaco` bytes at a time; after each
// piece `progresso` takes the records counted and a raised `cancelar` ends the count.
inline constexpr std::size_t kPedacoDaContagem = 1 << 20;
std::expected<ContagemDoCsv, CsvImportError> contar_linhas_csv(const std::filesystem::path& arquivo, char32_t delimitador,
                                                               const ControleDaConsulta& controle,
                                                               std::size_t pedaco = kPedacoDaContagem);

// Loads `arquivo` (UTF-8, or windows-1252 when `windows_1252`; a byte-order mark decides over
// either) into a new database at `destino`, with a preview sheet of up to `linhas_da_previa` rows.
// On failure `destino` may hold a partial database: the caller deletes it.
std::expected<DadosDoCsv, CsvImportError> csv_como_dados(const std::filesystem::path& arquivo, bool windows_1252,
                                                         const CsvImportOptions& opcoes,
                                                         const std::filesystem::path& destino,
                                                         std::uint64_t linhas_da_previa,
                                                         const ControleDaConsulta& controle);

}  // namespace ondrel::sheets::consulta
