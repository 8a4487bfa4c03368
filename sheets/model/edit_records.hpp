#pragma once
// The records the spreadsheet commands exchange around an edit, besides the workbook itself: the
// result of a recalculation, the patches the front end sends when it holds only part of a
// workbook, the trips of the formula audit and of the step evaluation, the edits of an SQLite
// backed workbook, the position of an error in a query's SQL, the CSV import options and encoding,
// the solver's constraints, and the answers of the data imports and of the SQLite commands.
#include "sheets/errors.hpp"
#include "sheets/model/cell.hpp"
#include "sheets/model/data_source.hpp"
#include "sheets/model/sheet.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ondrel::sheets {

// ---- the result of a recalculation ----

struct ChangedCell {
    std::string sheet;
    std::uint64_t row = 0;
    std::uint64_t col = 0;
    CellValue value;
    // Three states apart on the wire: no spill information (key left out), a spill that has none
    // (null), and its text.
    std::optional<std::optional<std::string>> derrame;
    bool operator==(const ChangedCell&) const = default;
};

struct ChangedChart {
    std::string sheet;
    std::string chart_id;
    std::string chart_xml_raw;
    bool operator==(const ChangedChart&) const = default;
};

struct RecomputeResult {
    std::vector<ChangedCell> changed;
    std::vector<ChangedChart> charts;
    std::vector<CellAddr> desatualizadas;  // cells left out of date
    bool operator==(const RecomputeResult&) const = default;
};

// ---- patches of a partly held workbook ----

// A zero-based row position and the whole new content of that row.
using LinhaNumerada = std::pair<std::uint64_t, Row>;

// The edited rows of one sheet whose rows the front end did not send in full.
struct AbaParcial {
    std::string aba;
    std::uint64_t len = 0;  // rows of the sheet after the edit
    std::vector<LinhaNumerada> linhas;
    std::vector<std::uint64_t> revertidas;  // rows back to their content in the cached copy
    bool operator==(const AbaParcial&) const = default;
};

struct RemendoDeLinhas {
    std::string aba;
    std::uint64_t len = 0;
    bool inteira = false;  // the patch is the whole sheet: rows it leaves out are empty
    std::vector<LinhaNumerada> linhas;
    bool operator==(const RemendoDeLinhas&) const = default;
};

struct FormulaDoRemendo {
    std::uint64_t col = 0;
    std::string formula;  // without the leading "="
    std::optional<std::string> extra;  // the A1 area of the formula's result, when it spills
    bool operator==(const FormulaDoRemendo&) const = default;
};

struct LinhaDeFormulas {
    std::uint64_t row = 0;
    std::vector<FormulaDoRemendo> formulas;
    bool operator==(const LinhaDeFormulas&) const = default;
};

struct RemendoDeFormulas {
    std::string aba;
    std::uint64_t len = 0;
    bool inteira = false;
    std::vector<LinhaDeFormulas> linhas;
    bool operator==(const RemendoDeFormulas&) const = default;
};

// The cached workbook a precedents or dependents request runs on, and its edited formulas.
struct IdaDaAuditoria {
    std::string path;
    std::vector<RemendoDeFormulas> remendos;
    bool nomes_da_abertura = false;  // the defined names are still those of the open
    bool operator==(const IdaDaAuditoria&) const = default;
};

// The same for a step evaluation, with the edited rows whole.
struct IdaDaAvaliacao {
    std::string path;
    std::vector<RemendoDeLinhas> remendos;
    bool nomes_da_abertura = false;
    bool operator==(const IdaDaAvaliacao&) const = default;
};

// ---- edits of an SQLite-backed workbook ----

struct LinhaAlterada {
    std::uint64_t indice = 0;
    Row linha;
    bool operator==(const LinhaAlterada&) const = default;
};

// The edits of one table. Each removed row is given whole: its key is read through the header.
struct DiferencaDaAba {
    std::string aba;
    std::vector<LinhaAlterada> alteradas;
    std::vector<Row> removidas;
    std::optional<Row> cabecalho_das_removidas;
    bool operator==(const DiferencaDaAba&) const = default;
};

// Where an error lies in the SQL text of a query.
struct PosicaoDoErro {
    std::uint64_t inicio = 0;
    std::uint64_t fim = 0;
    std::uint64_t linha = 0;
    std::uint64_t coluna = 0;
    bool operator==(const PosicaoDoErro&) const = default;
};

// ---- CSV import and the solver ----

struct CsvImportOptions {
    char32_t delimiter = U',';
    bool has_header = false;
    std::string sheet_name;
    std::optional<char32_t> decimal_separator;  // none: "," after a ";" delimiter, else "."
    bool operator==(const CsvImportOptions&) const = default;
};

enum class CsvEncoding : std::uint8_t { utf_8, windows_1252 };
template <>
struct EnumNames<CsvEncoding> {
    static constexpr std::array<std::string_view, 2> names{"utf-8", "windows-1252"};
};

// The reader takes `cell` and `op` as free text; the solve command gives them meaning.
struct SolverConstraintDto {
    std::string cell;
    std::string op;
    std::optional<double> value;
    bool operator==(const SolverConstraintDto&) const = default;
};

// ---- answers of the data imports ----

struct AvisoAcimaDaGrade {
    std::uint64_t total = 0;  // records in the source
    std::uint64_t grade = 0;  // the row limit the import applied
    bool operator==(const AvisoAcimaDaGrade&) const = default;
};

struct AvisoArrayComoTexto {
    std::vector<std::string> colunas;
    std::uint64_t registros = 0;
    bool operator==(const AvisoArrayComoTexto&) const = default;
};

struct AvisoDeImportacao : std::variant<AvisoAcimaDaGrade, AvisoArrayComoTexto> {
    using variant::variant;
};

struct ResultadoDeImportacao {
    Sheet sheet;
    std::vector<std::optional<TipoDaColuna>> tipos;  // per column; none where no kind applies
    std::uint64_t total_de_linhas = 0;
    std::vector<AvisoDeImportacao> avisos;
    bool operator==(const ResultadoDeImportacao&) const = default;
};

// How these records travel (edit_records_serde.cpp).
const serde::Codec& serde_codec(const ChangedCell*);
const serde::Codec& serde_codec(const ChangedChart*);
const serde::Codec& serde_codec(const RecomputeResult*);
const serde::Codec& serde_codec(const AbaParcial*);
const serde::Codec& serde_codec(const RemendoDeLinhas*);
const serde::Codec& serde_codec(const FormulaDoRemendo*);
const serde::Codec& serde_codec(const LinhaDeFormulas*);
const serde::Codec& serde_codec(const RemendoDeFormulas*);
const serde::Codec& serde_codec(const IdaDaAuditoria*);
const serde::Codec& serde_codec(const IdaDaAvaliacao*);
const serde::Codec& serde_codec(const LinhaAlterada*);
const serde::Codec& serde_codec(const DiferencaDaAba*);
const serde::Codec& serde_codec(const PosicaoDoErro*);
const serde::Codec& serde_codec(const CsvImportOptions*);
const serde::Codec& serde_codec(const CsvEncoding*);
const serde::Codec& serde_codec(const SolverConstraintDto*);
const serde::Codec& serde_codec(const AvisoAcimaDaGrade*);
const serde::Codec& serde_codec(const AvisoArrayComoTexto*);
const serde::Codec& serde_codec(const AvisoDeImportacao*);
const serde::Codec& serde_codec(const ResultadoDeImportacao*);
// The failure of the SQLite commands, tagged by its `codigo` (the held alternative of
// SqliteSaveError::v; write serde::to_json(error.v)).
using SqliteSaveErrorKind = decltype(SqliteSaveError::v);
const serde::Codec& serde_codec(const SqliteSaveErrorKind*);

}  // namespace ondrel::sheets
