#pragma once
// Raw table formatting kept from the opened file goes back into the body's tables after the base
// write: each table's w:tblPr and w:tblGrid, each row's w:trPr, the cell-property children the
// model does not hold, and the content controls that wrapped a single row or cell. Tables, rows
// and cells are matched by number in document order (pre-order, nested tables included), which
// the base writer keeps since it writes the model's tables in the model's order.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "docs/model/document.hpp"

namespace ondrel::docs::preservation {

// The model's raw table texts, one entry per table, row or cell in pre-order.
struct RawTableScan {
    std::vector<std::optional<std::string>> tbl_pr;
    std::vector<std::optional<std::string>> tbl_grid;
    std::vector<std::optional<std::string>> tr_pr;
    std::vector<std::optional<std::string>> tc_pr_extras;
    std::vector<std::optional<std::string>> row_sdt_wrapper;
    std::vector<std::optional<std::string>> cell_sdt_wrapper;
};

struct SdtWrapper {
    bool row = true;  // wraps a row, else a cell
    std::string prefix;  // the control's text before the row or cell; its size is where that starts
    std::string suffix;
};

void collect_table_raw_data(const Table& table, RawTableScan& out);
// A content control wrapping exactly one row or cell (bookmarks and blanks aside).
std::optional<SdtWrapper> sdt_row_or_cell_wrapper(std::string_view sdt);
// The end of the element named `name` whose start tag begins at `pos`, nesting counted.
std::size_t element_end(std::string_view xml, std::size_t pos, std::string_view name);
// The kept children first, then the written ones; a written w:tcW wins over a kept one, since it
// holds the model's width.
std::string merge_tc_pr_extras(std::string_view tc_pr, std::string_view extras);

// Whether any body table, row or cell (nested ones included) keeps a raw text; cheap, allocates nothing.
bool has_raw_table_formatting(const std::vector<Block>& blocks);
// The package itself when the model keeps no raw table text.
Result<std::string, std::string> table_raw_preserve(std::string_view package, const Document& document);
std::string reinject_table_raw(std::string_view document_xml, const RawTableScan& scan);

// --- Opening: the same texts read from a part and given to the model's tables. ---

// One entry per table, row and cell of the text in pre-order (tables in text boxes not counted).
RawTableScan scan_raw_tables(std::string_view xml);
// The scan goes onto the blocks' tables only when its counts of tables, rows and cells equal the
// model's; otherwise a warning is logged and nothing changes.
void check_raw_table_counts(std::vector<Block>& blocks, const RawTableScan& scan);
// At least one entry of the six lists holds a text.
bool raw_table_scan_has_text(const RawTableScan& scan);
// The value between `name="` and the next double quote, raw.
std::optional<std::string_view> quoted_attr_in_tag(std::string_view tag, std::string_view name);

struct ElementExtent {
    std::string name;
    std::size_t end = 0;
};
// The element starting at `pos` up to its first closing tag of that name (nesting not counted).
std::optional<ElementExtent> element_extent_at(std::string_view xml, std::size_t pos);
// The element's text when it has content other than white space.
std::optional<std::string> non_empty_element(std::string_view element);
// The children of a w:tcPr the model does not hold (all but w:shd, w:vMerge, w:gridSpan,
// w:tcBorders), joined.
std::optional<std::string> tc_pr_extras(std::string_view tc_pr);

// Borders and default cell margins from a table's (or table style's) properties text.
std::optional<TableBorders> parse_tbl_borders(std::string_view xml);
std::optional<BorderProperties> parse_border_edge(std::string_view region, std::string_view edge);
std::optional<CellMarginsTwips> parse_tbl_cell_mar(std::string_view xml);
std::optional<std::uint32_t> parse_cell_margin_side(std::string_view region, std::string_view side);

// Top-level tables lacking borders or margins take them from their table style and its
// ancestors (at most 16 look-ups): the body, then the headers, then the footers.
void inherit_table_style_formatting(Document& document);

}  // namespace ondrel::docs::preservation
