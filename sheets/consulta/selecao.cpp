#include "sheets/consulta/selecao.hpp"

#include "sheets/detail/ascii.hpp"
#include "sheets/formula/dynamic_array.hpp"

#include <algorithm>
#include <unordered_set>

namespace ondrel::sheets::consulta {

namespace {

// A sheet of the table's cells. The range is clipped to the stored rows and to the widest stored
// row first: a table written as A1:XFD1048576 must not become 17 billion empty cells.
std::shared_ptr<const Sheet> sheet_of_table(const Sheet& sheet, const formula::RangeBounds& range, bool totals) {
    auto out = std::make_shared<Sheet>();
    out->name = sheet.name;
    out->rows_loaded = true;
    const auto& rows = sheet.rows.get();
    std::uint64_t bottom = range.bottom;
    if (totals && range.bottom > range.top) --bottom;
    std::uint64_t widest = 0;
    const std::uint64_t stored_bottom = std::min<std::uint64_t>(bottom + 1, rows.size());
    for (std::uint64_t r = range.top; r < stored_bottom; ++r) {
        widest = std::max<std::uint64_t>(widest, rows[r].cells.size());
    }
    const std::uint64_t right = widest == 0 ? range.left : std::min(range.right, widest - 1);
    const std::uint64_t width = right >= range.left ? right - range.left + 1 : 0;
    std::vector<Row> cut;
    for (std::uint64_t r = range.top; r < stored_bottom; ++r) {
        Row row;
        row.cells.resize(width);
        const auto& cells = rows[r].cells;
        for (std::uint64_t c = range.left; c < range.left + width && c < cells.size(); ++c) {
            row.cells[c - range.left] = Cell(cells[c].value);
        }
        cut.push_back(std::move(row));
    }
    out->rows = RowList(std::move(cut));
    return out;
}

}  // namespace

ResultadoOuErro<std::vector<EntradaDaConsulta>> selecionar_abas_da_consulta(std::span<const Sheet> sheets,
                                                                              std::span<const TokenSql> tokens,
                                                                              std::span<const FontePreparada> fontes) {
    std::unordered_set<std::string> source_names;
    for (const FontePreparada& f : fontes) source_names.insert(detail::ascii_lower_copy(f.nome));
    std::unordered_set<std::string> candidates;
    for (const TokenSql& t : tokens) {
        if (t.tipo != TipoDeToken::palavra && t.tipo != TipoDeToken::identificador) continue;
        std::string name = detail::ascii_lower_copy(t.texto);
        if (!source_names.contains(name)) candidates.insert(std::move(name));
    }

    std::vector<EntradaDaConsulta> out;
    for (const Sheet& sheet : sheets) {
        if (candidates.contains(detail::ascii_lower_copy(sheet.name))) {
            if (!sheet.rows_loaded) return std::unexpected(erro::AbaNaoCarregada{sheet.name});
            // The workbook outlives the run; the entry only borrows its sheet.
            out.push_back({sheet.name, std::shared_ptr<const Sheet>(&sheet, [](const Sheet*) {}), false});
        }
        for (const SheetsTable& table : sheet.tables) {
            if (table.name.empty() || !candidates.contains(detail::ascii_lower_copy(table.name))) continue;
            const bool taken = std::any_of(out.begin(), out.end(), [&](const EntradaDaConsulta& e) {
                return detail::ascii_iequals(e.nome, table.name);
            });
            if (taken) continue;
            if (!sheet.rows_loaded) return std::unexpected(erro::AbaNaoCarregada{sheet.name});
            const auto range = formula::parse_range_ref(table.range);
            if (!range) continue;
            out.push_back({table.name, sheet_of_table(sheet, *range, table.has_totals_row), true});
        }
    }
    return out;
}

}  // namespace ondrel::sheets::consulta
