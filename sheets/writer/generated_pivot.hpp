#pragma once
// The parts of a pivot made in the application when the pivot engine gives none: its source data
// taken from the current cell values, a plain table definition (fields, axes and data fields, no
// items or totals) and the cache parts, which ask the reader to refresh on open.
#include "sheets/model/workbook.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ondrel::sheets::writer {

struct PivotSourceData {
    std::size_t sheet = 0;  // position of the source sheet
    std::vector<std::string> field_names;
    std::vector<std::vector<std::string>> data_rows;
    std::vector<std::vector<std::string>> distinct_items;  // per field, non-empty texts sorted by bytes
    std::vector<std::size_t> row_fields;
    std::vector<std::size_t> col_fields;
    std::vector<std::pair<std::size_t, std::size_t>> data_fields;  // (field index, position in `values`)
};

// The text a cell shows to a pivot cache: stored text, shortest number, TRUE/FALSE; empty outside
// the stored cells.
std::string cell_text_at(const Sheet& sheet, std::uint64_t row, std::uint64_t col);

// None, after a warning, when the source range or its sheet cannot be used.
std::optional<PivotSourceData> prepare_pivot_source(const Workbook& workbook, std::size_t sheet, const PivotTable& pivot);

std::string generated_pivot_table_xml(const PivotTable& pivot, const PivotSourceData& data, std::uint32_t cache_id);

struct GeneratedPivotCache {
    std::string definition_xml;
    std::string records_xml;
};
GeneratedPivotCache generated_pivot_cache(const Workbook& workbook, const PivotTable& pivot, const PivotSourceData& data);

}  // namespace ondrel::sheets::writer
