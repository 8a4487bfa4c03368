#pragma once
// Pivot tables of a sheet: what the model shows, what the pivot engine needs to refresh them,
// and (in memory only) the parts they were read from; the data and the request from which the
// front end asks for a pivot to be computed, and the answer.
#include "serde/fwd.hpp"
#include "sheets/model/cell.hpp"
#include "sheets/model/enum_names.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::sheets {

enum class PivotAgg : std::uint8_t { sum, count, average, max, min };
template <>
struct EnumNames<PivotAgg> {
    static constexpr std::array<std::string_view, 5> names{"sum", "count", "average", "max", "min"};
};

enum class PivotSlot : std::uint8_t { item, grand, all };
template <>
struct EnumNames<PivotSlot> {
    static constexpr std::array<std::string_view, 3> names{"item", "grand", "all"};
};

enum class PivotRefreshBlocker : std::uint8_t {
    source_not_range, calculated_field, grouped_field, page_fields, filters, calculated_items,
    show_data_as, unsupported_aggregation, multi_level_layout, layout_mismatch, source_missing,
    source_not_loaded, items_changed, not_refreshable, values_on_rows, olap, layout_option
};
template <>
struct EnumNames<PivotRefreshBlocker> {
    static constexpr std::array<std::string_view, 17> names{
        "source_not_range",  "calculated_field", "grouped_field",   "page_fields",
        "filters",           "calculated_items", "show_data_as",    "unsupported_aggregation",
        "multi_level_layout", "layout_mismatch", "source_missing",  "source_not_loaded",
        "items_changed",     "not_refreshable",  "values_on_rows",  "olap",
        "layout_option"};
};

struct PivotRefreshDataField {
    std::uint32_t field = 0;
    PivotAgg agg = PivotAgg::sum;
    bool operator==(const PivotRefreshDataField&) const = default;
};

struct PivotColSlot {
    PivotSlot slot = PivotSlot::item;
    std::uint32_t data = 0;
    bool operator==(const PivotColSlot&) const = default;
};

struct PivotRefreshLayout {
    std::string location;
    std::uint32_t first_data_row = 0;
    std::uint32_t first_data_col = 0;
    std::string source_sheet;
    std::string source_ref;
    std::uint32_t row_field = 0;
    std::optional<std::uint32_t> col_field;
    std::vector<PivotRefreshDataField> data_fields;
    std::vector<PivotSlot> rows;
    std::vector<PivotColSlot> cols;
    bool operator==(const PivotRefreshLayout&) const = default;
};

struct PivotDataFieldModel {
    std::uint32_t field = 0;
    PivotAgg agg = PivotAgg::sum;
    std::string name;
    bool operator==(const PivotDataFieldModel&) const = default;
};

struct PivotPageFieldModel {
    std::uint32_t field = 0;
    std::vector<std::string> selected;
    bool operator==(const PivotPageFieldModel&) const = default;
};

struct PivotHiddenItemsModel {
    std::uint32_t field = 0;
    std::vector<std::string> items;
    bool operator==(const PivotHiddenItemsModel&) const = default;
};

struct PivotModel {
    std::vector<std::string> fields;
    std::vector<std::uint32_t> rows;
    std::vector<std::uint32_t> cols;
    std::vector<PivotDataFieldModel> data;
    std::vector<PivotPageFieldModel> pages;
    std::vector<PivotHiddenItemsModel> hidden;
    bool compact = false;
    bool outline = false;
    std::vector<std::uint32_t> no_subtotals;
    std::vector<PivotHiddenItemsModel> order;
    bool operator==(const PivotModel&) const = default;
};

struct PivotAxisItemSnapshot {
    std::string t;
    std::uint32_t r = 0;
    std::uint32_t i = 0;
    std::vector<std::uint32_t> x;
    bool operator==(const PivotAxisItemSnapshot&) const = default;
};

struct PivotLayoutSnapshot {
    std::string location;
    std::uint32_t first_header_row = 0;
    std::uint32_t first_data_row = 0;
    std::uint32_t first_data_col = 0;
    std::uint32_t page_rows = 0;
    std::vector<PivotAxisItemSnapshot> row_items;
    std::vector<PivotAxisItemSnapshot> col_items;
    std::vector<std::vector<std::string>> field_items;
    bool operator==(const PivotLayoutSnapshot&) const = default;
};

// The five parts of a pivot read from a package, as read; an empty buffer means the part is
// absent or could not be read.
struct PivotRawParts {
    std::vector<std::uint8_t> table_xml;
    std::vector<std::uint8_t> table_rels_xml;
    std::vector<std::uint8_t> cache_definition_xml;
    std::vector<std::uint8_t> records_xml;
    std::vector<std::uint8_t> cache_rels_xml;
    bool operator==(const PivotRawParts&) const = default;
};

struct PivotTable {
    std::string id;
    std::optional<std::string> name;
    std::string source_range;
    std::string target_cell;
    std::vector<std::string> rows;
    std::vector<std::string> cols;
    std::vector<std::string> values;
    std::vector<PivotAgg> value_aggs;
    bool created_in_app = false;
    std::optional<PivotRefreshLayout> refresh_layout;
    std::optional<PivotRefreshBlocker> refresh_blocker;
    std::optional<PivotModel> model;
    std::optional<PivotLayoutSnapshot> layout;
    std::optional<std::string> area;
    // In memory only, never serialised: the parts as read, and whether the pivot holds only
    // those parts because reading it failed (kept so that saving writes them back unchanged).
    std::optional<PivotRawParts> raw_parts;
    bool kept_unread = false;
    bool operator==(const PivotTable&) const = default;
};

// The data a pivot is computed from, row-wise: a header per field and one record per row.
struct PivotSource {
    std::vector<std::string> headers;
    std::vector<std::vector<CellValue>> records;
    bool operator==(const PivotSource&) const = default;
};

// One column of the column-wise shape: its distinct values, and per record the position of the
// record's value among them.
struct PivotSourceColumn {
    std::vector<CellValue> values;
    std::vector<std::uint32_t> idx;
    bool operator==(const PivotSourceColumn&) const = default;
};

// The same data column-wise. `rows` is the record count; a column may be absent (null), and then
// gives empty cells. At most kMaxPivotSourceRows records are accepted: every record is built at
// once, and a sheet holds no more rows.
struct PivotSourceColumns {
    std::vector<std::string> headers;
    std::uint64_t rows = 0;
    std::vector<std::optional<PivotSourceColumn>> columns;
    bool operator==(const PivotSourceColumns&) const = default;
};
inline constexpr std::uint64_t kMaxPivotSourceRows = 1'048'576;

// The source as the front end sends it: column-wise or row-wise, tried in that order.
struct OrigemNoFio : std::variant<PivotSourceColumns, PivotSource> {
    using variant::variant;
};

// The row-wise records of a column-wise source: record r takes from each column the value at
// position idx[r] of its values, or the empty value where idx or values end first. Records have
// one cell per column, whatever the number of headers.
PivotSource pivot_source_from_columns(const PivotSourceColumns& columns);
PivotSource pivot_source(const OrigemNoFio& source);

// The texts a computed pivot labels its lines and headings with; each "{item}" of `subtotal`
// stands for the subtotalled item. The member initialisers are the defaults.
struct PivotCaptions {
    std::string grand_total = "Total Geral";
    std::string row_labels = "Rótulos de Linha";
    std::string col_labels = "Rótulos de Coluna";
    std::string values = "Valores";
    std::string blank = "(vazio)";
    std::string all = "(Tudo)";
    std::string multiple = "(Vários itens)";
    std::string total = "Total";
    std::string subtotal = "{item} Total";
    bool operator==(const PivotCaptions&) const = default;
};
inline PivotCaptions default_pivot_captions() { return PivotCaptions{}; }

struct PivotUpdateRequest {
    OrigemNoFio source;
    PivotModel model;
    std::optional<PivotCaptions> captions;  // none: the defaults
    std::uint32_t anchor_row = 0;
    std::uint32_t anchor_col = 0;
    bool operator==(const PivotUpdateRequest&) const = default;
};

// One cell of a computed pivot, at its sheet position.
struct PivotOutputCell {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    CellValue value;
    bool bold = false;
    bool operator==(const PivotOutputCell&) const = default;
};

struct PivotUpdateResult {
    std::vector<PivotOutputCell> cells;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    PivotLayoutSnapshot layout;
    std::string target_cell;
    bool operator==(const PivotUpdateResult&) const = default;
};

// How these records travel as JSON and MessagePack (pivot_serde.cpp).
const serde::Codec& serde_codec(const PivotAgg*);
const serde::Codec& serde_codec(const PivotSlot*);
const serde::Codec& serde_codec(const PivotRefreshBlocker*);
const serde::Codec& serde_codec(const PivotRefreshDataField*);
const serde::Codec& serde_codec(const PivotColSlot*);
const serde::Codec& serde_codec(const PivotRefreshLayout*);
const serde::Codec& serde_codec(const PivotDataFieldModel*);
const serde::Codec& serde_codec(const PivotPageFieldModel*);
const serde::Codec& serde_codec(const PivotHiddenItemsModel*);
const serde::Codec& serde_codec(const PivotModel*);
const serde::Codec& serde_codec(const PivotAxisItemSnapshot*);
const serde::Codec& serde_codec(const PivotLayoutSnapshot*);
const serde::Codec& serde_codec(const PivotTable*);
const serde::Codec& serde_codec(const PivotSource*);
const serde::Codec& serde_codec(const PivotSourceColumn*);
const serde::Codec& serde_codec(const PivotSourceColumns*);
const serde::Codec& serde_codec(const OrigemNoFio*);
const serde::Codec& serde_codec(const PivotCaptions*);
const serde::Codec& serde_codec(const PivotUpdateRequest*);
const serde::Codec& serde_codec(const PivotOutputCell*);
const serde::Codec& serde_codec(const PivotUpdateResult*);

}  // namespace ondrel::sheets
