#pragma once
// Pivot tables of a sheet: what the model shows, what the pivot engine needs to refresh them,
// and (in memory only) the parts they were read from.
#include "sheets/model/enum_names.hpp"

#include <cstdint>
#include <optional>
#include <string>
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

}  // namespace ondrel::sheets
