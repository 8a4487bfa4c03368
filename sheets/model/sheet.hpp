#pragma once
// One worksheet of the workbook model. The 36 members before the raw blocks are, in this order,
// the keys of the sheet's JSON form; the five `*_raw` blocks are XML kept from the source file
// for the writer and never cross the IPC boundary.
#include "sheets/model/cell.hpp"
#include "sheets/model/chart.hpp"
#include "sheets/model/conditional_format.hpp"
#include "sheets/model/filter.hpp"
#include "sheets/model/page.hpp"
#include "sheets/model/pivot.hpp"
#include "sheets/model/table_comment.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ondrel::sheets {

enum class SheetVisibility : std::uint8_t { visible, hidden, very_hidden };
template <>
struct EnumNames<SheetVisibility> {
    static constexpr std::array<std::string_view, 3> names{"visible", "hidden", "veryHidden"};
};

// Written as its name; "visible" is what a reader takes when the key is absent (sheet_serde.cpp).
const serde::Codec& serde_codec(const SheetVisibility*);

template <class V>
using IndexMap = std::unordered_map<std::uint32_t, V>;

struct Sheet {
    std::string name;
    RowList rows;
    std::uint64_t max_col = 0;  // columns the sheet spans; kept while its rows are not loaded
    std::vector<MergeRange> merges;
    std::vector<ConditionalFormatRule> conditional_formats;
    std::optional<AutoFilter> auto_filter;
    std::optional<SortState> sort_state;
    std::vector<SheetsChart> charts;
    std::vector<DataValidation> data_validations;
    std::optional<SheetProtection> protection;
    std::optional<PageSetup> page_setup;
    std::optional<FrozenPane> frozen_pane;
    std::optional<bool> show_gridlines;
    std::optional<std::string> active_cell;
    IndexMap<double> column_widths;
    IndexMap<double> row_heights;
    std::optional<double> default_row_height;
    std::vector<CellComment> cell_comments;
    std::vector<ThreadedComment> threaded_comments;
    std::vector<Sparkline> sparklines;
    IndexMap<std::uint8_t> column_outline_levels;
    IndexMap<std::uint8_t> row_outline_levels;
    IndexMap<bool> column_collapsed;
    IndexMap<bool> row_collapsed;
    IndexMap<bool> column_hidden;
    IndexMap<bool> row_hidden;
    std::vector<ColumnFormatRange> column_formats;
    IndexMap<CellFormat> row_formats;
    std::vector<PivotTable> pivot_tables;
    std::vector<SheetsTable> tables;
    SheetVisibility visibility = SheetVisibility::visible;
    std::optional<std::string> tab_color;
    std::optional<std::uint16_t> zoom;
    std::vector<SheetDrawingObject> drawing_objects;
    // True when all the sheet's rows are in memory. False for placeholders of a progressive open,
    // for sheets set aside as cold snapshots and for every sheet of an opening snapshot; such a
    // sheet must never be saved as it stands (its rows would be lost).
    bool rows_loaded = false;
    std::optional<std::string> source_name;  // name in the source file, or "[copia]" + source
    std::optional<std::string> print_setup_raw;
    std::optional<std::string> scenarios_raw;
    std::optional<std::string> data_validations_raw;
    std::optional<std::string> worksheet_ext_lst_raw;
    std::optional<std::string> ignored_errors_raw;

    bool operator==(const Sheet&) const = default;
};

// Every key of the table above; the raw blocks are never written and read back empty
// (sheet_serde.cpp).
const serde::Codec& serde_codec(const Sheet*);

// The stored cell at a zero-based position, or null when the position lies beyond the stored
// rows or beyond its row's stored cells (such a position reads as an empty cell).
inline const Cell* cell_at(const Sheet& sheet, std::uint64_t row, std::uint64_t col) {
    const auto& rows = sheet.rows.get();
    if (row >= rows.size()) return nullptr;
    const auto& cells = rows[row].cells;
    if (col >= cells.size()) return nullptr;
    return &cells[col];
}

}  // namespace ondrel::sheets
