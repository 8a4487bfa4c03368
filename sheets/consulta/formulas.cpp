#include "sheets/consulta/formulas.hpp"

#include "sheets/consulta/colunas.hpp"
#include "sheets/consulta/lexico.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "core/text/utf8.hpp"

#include <algorithm>
#include <unordered_set>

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

namespace {

// Calls visit(row, column, cell) for every cell of the sheet whose formula calls the query
// function, in row then column order.
template <class F>
void cada_celula_de_consulta(const Sheet& sheet, F&& visit) {
    const auto& rows = sheet.rows.get();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& cells = rows[r].cells;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const Cell& cell = cells[c];
            if (cell.formula && formula_uses_consulta(*cell.formula)) visit(r, c, cell);
        }
    }
}

}  // namespace

std::vector<FormulaDeConsulta> coletar_formulas_de_consulta(const Workbook& workbook) {
    std::vector<FormulaDeConsulta> out;
    for (const Sheet& sheet : workbook.sheets) {
        cada_celula_de_consulta(sheet, [&](std::size_t r, std::size_t c, const Cell& cell) {
            const auto& array = cell.array_formula();
            out.push_back(FormulaDeConsulta{sheet.name, letras_da_coluna(c) + std::to_string(r + 1), *cell.formula,
                                            array ? std::optional<std::string>(array->range) : std::nullopt});
        });
    }
    return out;
}

std::vector<AreaDeConsulta> celulas_com_consulta(const Sheet& sheet) {
    std::vector<AreaDeConsulta> out;
    cada_celula_de_consulta(sheet, [&](std::size_t r, std::size_t c, const Cell& cell) {
        AreaDeConsulta area{sheet.name, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c),
                            static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)};
        if (const auto& array = cell.array_formula()) {
            const std::string_view range = array->range;
            const std::size_t colon = range.find(':');
            const auto a = formula::parse_cell_ref(ondrel::text::trim(range.substr(0, colon)));
            const auto b = formula::parse_cell_ref(
                ondrel::text::trim(colon == std::string_view::npos ? range : range.substr(colon + 1)));
            constexpr std::uint64_t kMax = UINT32_MAX;
            if (a && b) {
                area.linha_inicial = static_cast<std::uint32_t>(std::min({a->first, b->first, kMax}));
                area.linha_final = static_cast<std::uint32_t>(std::min(std::max(a->first, b->first), kMax));
                area.coluna_inicial = static_cast<std::uint32_t>(std::min({a->second, b->second, kMax}));
                area.coluna_final = static_cast<std::uint32_t>(std::min(std::max(a->second, b->second), kMax));
            }
        }
        out.push_back(std::move(area));
    });
    return out;
}

std::vector<std::size_t> abas_citadas_na_consulta(const Workbook& workbook, std::string_view sql) {
    std::vector<std::size_t> out;
    const auto tokens = lexico_sql(sql);
    if (!tokens) return out;
    std::unordered_set<std::string> names;
    for (const TokenSql& t : *tokens) {
        if (t.tipo == TipoDeToken::palavra || t.tipo == TipoDeToken::identificador) {
            names.insert(detail::ascii_lower_copy(t.texto));
        }
    }
    for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
        const Sheet& sheet = workbook.sheets[i];
        const bool named = names.contains(detail::ascii_lower_copy(sheet.name)) ||
                           std::any_of(sheet.tables.begin(), sheet.tables.end(), [&](const SheetsTable& t) {
                               return names.contains(detail::ascii_lower_copy(t.name));
                           });
        if (named) out.push_back(i);
    }
    return out;
}

}  // namespace ondrel::sheets::consulta
