#include "sheets/consulta/formulas.hpp"

#include "sheets/detail/ascii.hpp"

namespace ondrel::sheets::consulta {

namespace {

bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

bool formula_uses_consulta(std::string_view f) {
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c == '"' || c == '\'') {  // doubled quotes inside stay inside
            ++i;
            while (i < f.size()) {
                if (f[i] == c && i + 1 < f.size() && f[i + 1] == c) {
                    i += 2;
                } else if (f[i] == c) {
                    break;
                } else {
                    ++i;
                }
            }
            ++i;
            continue;
        }
        if (!name_char(c)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < f.size() && name_char(f[j])) ++j;
        std::string_view name = f.substr(i, j - i);
        if (detail::ascii_iequals(name.substr(0, 6), "_xlfn.")) name.remove_prefix(6);
        std::size_t k = j;
        while (k < f.size() && (f[k] == ' ' || f[k] == '\t')) ++k;
        const bool call = k < f.size() && f[k] == '(';
        if (call && (detail::ascii_iequals(name, "CONSULTA") || detail::ascii_iequals(name, "SQLQUERY"))) return true;
        i = j;
    }
    return false;
}

std::vector<FormulaDeConsulta> coletar_formulas_de_consulta(const Workbook& workbook) {
    std::vector<FormulaDeConsulta> out;
    for (const Sheet& sheet : workbook.sheets) {
        const auto& rows = sheet.rows.get();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r].cells;
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const Cell& cell = cells[c];
                if (!cell.formula || !formula_uses_consulta(*cell.formula)) continue;
                const auto& array = cell.array_formula();
                out.push_back(FormulaDeConsulta{sheet.name, static_cast<std::uint32_t>(r),
                                                static_cast<std::uint32_t>(c), array ? array->range : std::string()});
            }
        }
    }
    return out;
}

}  // namespace ondrel::sheets::consulta
