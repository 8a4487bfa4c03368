#pragma once
// Which cells run the query function. Their value is the query's result, kept in the file as a
// plain value: other programs do not know the function.
#include "sheets/consulta/registros.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::consulta {

// True when the formula calls CONSULTA or SQLQUERY (any letter case) as a function; names inside
// string literals or quoted sheet names, and names that merely end in those letters, do not count.
bool formula_uses_consulta(std::string_view formula);

// A query cell as the file keeps it beside the sheets: where it is, its formula as the model holds
// it, and the range its result covers.
struct FormulaDeConsulta {
    std::string aba;
    std::string celula;  // A1, no "$"
    std::string formula;
    std::optional<std::string> derrame;
    bool operator==(const FormulaDeConsulta&) const = default;
};

// Every query cell, in sheet order, then row, then column.
std::vector<FormulaDeConsulta> coletar_formulas_de_consulta(const Workbook& workbook);

// The areas the query cells of one sheet cover (their spill range, else the cell itself), in
// row then column order: a query run by the function on that sheet does not read them.
std::vector<AreaDeConsulta> celulas_com_consulta(const Sheet& sheet);

// Zero-based indices, in workbook order, of the sheets an SQL text names (by their own name or
// the name of one of their tables); empty when the text does not lex.
std::vector<std::size_t> abas_citadas_na_consulta(const Workbook& workbook, std::string_view sql);

}  // namespace ondrel::sheets::consulta
