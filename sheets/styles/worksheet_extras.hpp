#pragma once
// The one pass over a whole worksheet part (cells included) that the styles reader makes per
// sheet: conditional-format rules with their dxf index, the auto filter and sort state, the style
// index of every cell that names one, and the column and row layout (widths, heights, hidden,
// collapsed and outline marks, column and row style indices). Everything else of the sheet is read
// from the part without its sheetData, so this is the only scan whose cost grows with the cells.
#include "core/result.hpp"
#include "sheets/model/cell_ref.hpp"
#include "sheets/model/sheet.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ondrel::sheets::styles {

// A rule as read: its inline format is still empty and its differential format is known only by
// `dxf_id` (kept beside the rule because not every kind of the model carries one).
struct RawCfRule {
    ConditionalFormatRule rule;
    std::optional<std::uint32_t> dxf_id;
    bool operator==(const RawCfRule&) const = default;
};

struct ColumnStyleRange {
    std::uint32_t first = 0;  // zero-based, inclusive
    std::uint32_t last = 0;
    std::uint32_t style = 0;  // index into the cell formats, never 0
    bool operator==(const ColumnStyleRange&) const = default;
};

// Zero-based columns and rows; the hidden and collapsed maps only ever hold true.
struct SheetDimensions {
    std::optional<double> default_row_height;
    IndexMap<double> column_widths;
    IndexMap<double> row_heights;
    IndexMap<bool> column_hidden;
    IndexMap<bool> row_hidden;
    IndexMap<bool> column_collapsed;
    IndexMap<bool> row_collapsed;
    IndexMap<std::uint8_t> column_outline_levels;
    IndexMap<std::uint8_t> row_outline_levels;
    std::vector<ColumnStyleRange> column_style_ranges;
    IndexMap<std::uint32_t> row_style_indices;
    bool operator==(const SheetDimensions&) const = default;
};

// The style index of every cell that names one. A worksheet can hold millions of cells, almost
// always in row order, so the entries are a vector sorted by position (sorted once at the end of
// the pass when the file is out of order) rather than a node per cell.
class CellStyleIds {
public:
    CellStyleIds() = default;
    // Positions in any order; a later entry for a position wins.
    CellStyleIds(std::initializer_list<std::pair<CellPos, std::uint32_t>> entries);

    // Appends; call finish() before reading.
    void set(CellPos pos, std::uint32_t style);
    // Sorts by position and keeps the last entry of each position.
    void finish();

    std::optional<std::uint32_t> find(CellPos pos) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    struct Entry {
        std::uint64_t key = 0;  // row << 32 | column: row-major order
        std::uint32_t style = 0;
        CellPos pos() const { return {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key)}; }
        bool operator==(const Entry&) const = default;
    };
    // In row-major order.
    const std::vector<Entry>& entries() const { return entries_; }

    bool operator==(const CellStyleIds&) const = default;

private:
    std::vector<Entry> entries_;
};

// What a colorFilter's dxf_xml holds until the styles reader puts the differential format it names
// there: a NUL, "dxfId:", then the attribute's value as written.
inline constexpr std::string_view kColorFilterMarker{"\0dxfId:", 7};

// A rule the model has no kind for, left out of the sheet: the save will lose it.
struct UnreadCfRule {
    std::string type;
    std::string range;
    bool operator==(const UnreadCfRule&) const = default;
};

struct WorksheetExtras {
    std::vector<RawCfRule> conditional_formats;
    std::optional<AutoFilter> auto_filter;
    std::optional<SortState> sort_state;
    CellStyleIds cell_style_ids;
    SheetDimensions dimensions;
    std::vector<UnreadCfRule> unread_rules;
};

// The error is the XML reader's message behind "leitor XML: "; nothing collected survives it.
Result<WorksheetExtras, std::string> scan_worksheet_extras(std::string_view sheet_xml);

// The icon set of a file name; "3TrafficLights" is the old name of "3TrafficLights1".
std::optional<CfIconSet> icon_set_from_name(std::string_view name);

}  // namespace ondrel::sheets::styles
