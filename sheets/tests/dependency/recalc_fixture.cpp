#include "recalc_fixture.hpp"

#include "../formula/formula_fixture.hpp"
#include "sheets/formula/cell_ref.hpp"
#include "sheets/formula/value.hpp"

#include <algorithm>
#include <stdexcept>

namespace ondrel::sheets::formula::dependency::testing {

Workbook book(const std::vector<BookSheet>& sheets) {
    std::vector<formula::testing::SheetSpec> plain;
    for (const BookSheet& s : sheets) plain.push_back({s.name, {}, s.loaded});
    Workbook wb = formula::testing::workbook(plain);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        auto& rows = wb.sheets[i].rows.make_mut();
        for (const auto& written : sheets[i].rows) {
            Row row;
            for (const std::string& c : written) {
                if (c.empty() || c[0] != '=') {
                    row.cells.emplace_back(formula::testing::cell(c));
                    continue;
                }
                const std::size_t bar = c.rfind('|');
                Cell cell;
                cell.formula = c.substr(1, bar == std::string::npos ? std::string::npos : bar - 1);
                if (bar != std::string::npos) cell.value = formula::testing::cell(c.substr(bar + 1));
                row.cells.push_back(std::move(cell));
            }
            wb.sheets[i].max_col = std::max<std::uint64_t>(wb.sheets[i].max_col, row.cells.size());
            rows.push_back(std::move(row));
        }
    }
    return wb;
}

CellKey at(std::string sheet, std::string_view a1) {
    const auto pos = parse_cell_ref(a1);
    if (!pos) throw std::invalid_argument(std::string(a1));
    return CellKey{std::move(sheet), pos->first, pos->second};
}

std::vector<std::string> names(const std::vector<CellKey>& keys) {
    std::vector<std::string> out;
    for (const CellKey& k : keys) out.push_back(cell_display_name(k));
    return out;
}

std::vector<std::string> sorted_names(const std::vector<CellKey>& keys) {
    std::vector<CellKey> copy = keys;
    sort_keys(copy);
    return names(copy);
}

std::vector<std::string> sorted_names(const KeySet& keys) { return sorted_names(std::vector<CellKey>(keys.begin(), keys.end())); }

std::vector<std::string> sorted_names(const PrecedentSet* keys) {
    if (keys == nullptr) return {"<no entry>"};
    return sorted_names(*keys);
}

std::string shown(const CellValue& v) {
    switch (v.kind()) {
        case CellValueKind::number: return number_to_text(v.as_number());
        case CellValueKind::string: return "\"" + v.text() + "\"";
        case CellValueKind::boolean: return v.as_bool() ? "TRUE" : "FALSE";
        case CellValueKind::empty: return "<empty>";
        default: return v.text();
    }
}

std::string shown(const Workbook& wb, std::string_view sheet, std::string_view a1) {
    const auto s = find_sheet_index(wb.sheets, sheet);
    const auto pos = parse_cell_ref(a1);
    if (!s || !pos) return "<bad address>";
    const Cell* cell = cell_at(wb.sheets[*s], pos->first, pos->second);
    return cell == nullptr ? "<no cell>" : shown(cell->value);
}

void set_array_range(Workbook& wb, std::string_view sheet, std::string_view a1, std::string range) {
    const auto s = find_sheet_index(wb.sheets, sheet);
    const auto pos = parse_cell_ref(a1);
    wb.sheets.at(*s).rows.make_mut().at(pos->first).cells.at(pos->second).array_formula_mut() =
        ArrayFormula{std::move(range)};
}

}  // namespace ondrel::sheets::formula::dependency::testing
