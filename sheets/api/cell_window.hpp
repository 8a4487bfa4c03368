#pragma once
// Windows of cells, workbook previews and format tables: the pieces of a workbook that cross to
// the front end. A large sheet never travels whole: the front end asks for rectangular windows
// while the user scrolls, and a progressive open first sends a preview in which only the active
// sheet carries its first rows. Each distinct shared format record travels once per window or
// workbook, in a table that cells refer to by index.
#include "sheets/errors.hpp"
#include "sheets/model/workbook.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

namespace ondrel::sheets {

struct SizeRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;  // inclusive
    double size = 0.0;
    bool operator==(const SizeRange&) const = default;
};

struct HiddenRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;  // inclusive
    bool operator==(const HiddenRange&) const = default;
};

// How the runs travel in the answer of a window (cell_window_serde.cpp).
const serde::Codec& serde_codec(const SizeRange*);
const serde::Codec& serde_codec(const HiddenRange*);

struct SheetWindow {
    std::uint32_t row0 = 0;
    std::vector<Row> rows;  // each row's cells from column 0, so positions stay column numbers
    std::uint32_t total_rows = 0;
    std::uint32_t max_col = 0;
    std::vector<SizeRange> column_width_ranges;
    std::vector<SizeRange> row_height_ranges;
    std::vector<HiddenRange> hidden_column_ranges;
    std::vector<HiddenRange> hidden_row_ranges;
    std::vector<CellFormat> cell_formats;
    std::optional<std::vector<DataTable>> data_tables;
    std::optional<Sheet> sheet_structures;
};

struct WorkbookPreview {
    Workbook workbook;
    std::uint64_t preview_sheet = 0;
    std::uint32_t preview_total_rows = 0;
    std::uint64_t named_ranges_cortados = 0;
};

// The window answer: the four run lists, the format table, the data tables and the sheet's
// structures each left out when empty or absent. The preview: all four keys always
// (cell_window_serde.cpp).
const serde::Codec& serde_codec(const SheetWindow*);
const serde::Codec& serde_codec(const WorkbookPreview*);

// Rows [row0, row0+rows) clamped to the sheet, cells [0, col0+cols) of each (additions saturate).
SheetWindow read_cell_window(const Sheet& sheet, std::uint32_t row0, std::uint32_t col0,
                             std::uint32_t rows, std::uint32_t cols);

// Runs of equal sizes (bit for bit) over the keys k with from <= k < to, ascending.
std::vector<SizeRange> size_ranges(const IndexMap<double>& sizes, std::uint32_t from, std::uint32_t to);
// Runs of keys whose value is true, from <= k < to, ascending.
std::vector<HiddenRange> hidden_ranges(const IndexMap<bool>& hidden, std::uint32_t from, std::uint32_t to);

// Copies of the workbook's data tables whose `sheet` equals the name byte for byte.
std::vector<DataTable> sheet_data_tables(const Workbook& workbook, std::string_view sheet_name);

// Build the format table once: every formatted cell (without `format_id`) gets an index record
// into a table of the distinct records, told apart by identity, in order of first appearance.
// Returns the table length; a target that already has a table is left as it is.
std::size_t build_window_wire_cell_formats(SheetWindow& window);
std::size_t build_wire_cell_formats(Workbook& workbook);

// The inverse, before a workbook received over IPC is written out: every index record becomes the
// table entry it names (one shared record per entry, so cells naming one index share it) and the
// table is emptied. An index beyond the table fails before any cell changes. Returns how many
// references were replaced.
std::expected<std::size_t, SheetsError> resolve_cell_format_refs(Workbook& workbook);

// ONDREL_XLSX_FORMAT_TABLE, read on every call: off only for "0", "off" or "false" (trimmed,
// ASCII letters in any case).
bool format_table_enabled();

// The preview of a progressive open: the preview sheet cut to a window of its first rows and
// columns, every sheet marked not loaded, the other sheets listed in `unread_sheets`, hidden
// names dropped on request and formats tabled when the switch is on. Returns the workbook and
// the number of hidden names dropped.
std::pair<Workbook, std::uint64_t> workbook_preview(Workbook workbook, std::uint64_t preview_index,
                                                    std::uint32_t rows, std::uint32_t cols,
                                                    bool drop_hidden_names);

// Points the workbook at a new list without the hidden names; returns how many were dropped
// (0 leaves the very same list in place).
std::uint64_t drop_hidden_named_ranges(NamedRangeList& named_ranges);

// A light copy for the plain open: every sheet after the first loses its rows and is marked not
// loaded.
Workbook first_sheet_only_copy(const Workbook& workbook);

}  // namespace ondrel::sheets
