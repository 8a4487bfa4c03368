#pragma once
// Cell types the writer library cannot give: error values as error cells, boolean and error
// formula results with their own type, and what-if data tables as their dataTable formula. Also
// the test that decides whether fonts need completing after the library.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace ondrel::sheets::writer {

class PackageEntries;

struct ErrorCell {
    std::string text;
    bool operator==(const ErrorCell&) const = default;
};
struct TypedResult {
    std::string value;
    char type = 'b';
    bool operator==(const TypedResult&) const = default;
};
using CellValueFix = std::variant<ErrorCell, TypedResult>;

std::optional<CellValueFix> cell_value_fix(const Cell& cell);
bool has_cell_value_fixes(const Workbook& workbook);

// One sheet part's text with the fixes (cell reference → fix) applied.
std::string apply_cell_value_fixes(std::string_view sheet_xml, const std::map<std::string, CellValueFix>& fixes);
// One sheet part's text with the data-table formulas (top-left reference → formula) added.
std::string apply_data_table_formulas(std::string_view sheet_xml, const std::map<std::string, std::string>& formulas);
std::string data_table_formula(const DataTable& table);

std::expected<void, PostProcessError> rewrite_cell_value_types(PackageEntries& entries, const Workbook& workbook);
std::expected<void, PostProcessError> inject_data_table_formulas(PackageEntries& entries, const Workbook& workbook);

bool needs_font_pass(const Workbook& workbook);

}  // namespace ondrel::sheets::writer
