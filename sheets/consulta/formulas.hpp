#pragma once
// Which cells run the query function. Their value is the query's result, kept in the file as a
// plain value: other programs do not know the function.
#include "sheets/consulta/registros.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::sheets::consulta {

// True when the formula calls CONSULTA or SQLQUERY (any letter case) as a function; names inside
// string literals or quoted sheet names, and names that merely end in those letters, do not count.
bool formula_uses_consulta(std::string_view formula);

struct FormulaDeConsulta {
    std::string sheet;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::string spill;  // the range the result covers (the array formula's), or empty
    bool operator==(const FormulaDeConsulta&) const = default;
};

std::vector<FormulaDeConsulta> coletar_formulas_de_consulta(const Workbook& workbook);

// The areas the query cells of one sheet cover (their spill range, else the cell itself), in
// row then column order: a query run by the function on that sheet does not read them.
std::vector<AreaDeConsulta> celulas_com_consulta(const Sheet& sheet);

// Zero-based indices, in workbook order, of the sheets an SQL text names (by their own name or
// the name of one of their tables); empty when the text does not lex.
std::vector<std::size_t> abas_citadas_na_consulta(const Workbook& workbook, std::string_view sql);

}  // namespace ondrel::sheets::consulta
