#pragma once
// Which cells run the query function. Their value is the query's result, kept in the file as a
// plain value: other programs do not know the function.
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

}  // namespace ondrel::sheets::consulta
