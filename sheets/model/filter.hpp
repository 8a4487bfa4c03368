#pragma once
// Auto filters, sort state and data validation of a sheet.
#include "serde/fwd.hpp"
#include "sheets/model/enum_names.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sheets {

enum class FilterOp : std::uint8_t {
    eq, neq, gt, gte, lt, lte, contains, starts_with, ends_with, not_contains, not_starts_with,
    not_ends_with
};
template <>
struct EnumNames<FilterOp> {
    static constexpr std::array<std::string_view, 12> names{
        "eq",       "neq",         "gt",        "gte",          "lt",              "lte",
        "contains", "starts_with", "ends_with", "not_contains", "not_starts_with", "not_ends_with"};
};

struct FilterCondition {
    FilterOp op = FilterOp::eq;
    std::string value;
    bool operator==(const FilterCondition&) const = default;
};

struct Top10Filter {
    bool top = true;
    bool percent = false;
    double val = 0.0;
    std::optional<double> filter_val;
    bool operator==(const Top10Filter&) const = default;
};

struct ColorFilter {
    bool cell_color = true;
    std::optional<std::string> color;
    std::optional<std::string> dxf_xml;
    bool operator==(const ColorFilter&) const = default;
};

struct DynamicFilter {
    std::string kind;
    std::optional<double> val;
    std::optional<double> max_val;
    bool operator==(const DynamicFilter&) const = default;
};

struct IconFilter {
    std::string icon_set;
    std::optional<std::uint32_t> icon_id;
    bool operator==(const IconFilter&) const = default;
};

struct FilterColumn {
    std::uint32_t col_id = 0;
    std::vector<std::string> allowed_values;
    std::vector<FilterCondition> conditions;
    bool conditions_and = false;
    std::optional<Top10Filter> top10;
    std::optional<ColorFilter> color;
    std::optional<DynamicFilter> dynamic;
    std::optional<IconFilter> icon;
    bool operator==(const FilterColumn&) const = default;
};

struct AdvancedFilter {
    std::string criteria_range;
    std::optional<std::string> extract_range;
    bool unique = false;
    bool operator==(const AdvancedFilter&) const = default;
};

struct AutoFilter {
    std::string range;
    std::vector<FilterColumn> filter_columns;
    std::optional<std::string> raw_xml;
    std::optional<std::vector<std::uint32_t>> filtered_rows;  // an empty list differs from none
    std::optional<AdvancedFilter> advanced;
    bool operator==(const AutoFilter&) const = default;
};

struct SortCondition {
    std::string col_ref;
    bool descending = false;
    bool operator==(const SortCondition&) const = default;
};

struct SortState {
    std::string range;
    std::vector<SortCondition> conditions;
    bool operator==(const SortState&) const = default;
};

// `type`, `operator` and `error_style` are the file format's words, carried unchanged.
struct DataValidation {
    std::string type;
    std::string sqref;
    std::optional<std::string> op;  // key "operator"
    std::optional<std::string> formula1;
    std::optional<std::string> formula2;
    bool allow_blank = true;
    bool show_input_message = false;
    std::optional<std::string> prompt_title;
    std::optional<std::string> prompt;
    bool show_error_alert = false;
    std::optional<std::string> error_style;
    std::optional<std::string> error_title;
    std::optional<std::string> error;
    bool operator==(const DataValidation&) const = default;
};

// How these records travel as JSON and MessagePack (filter_serde.cpp).
const serde::Codec& serde_codec(const FilterOp*);
const serde::Codec& serde_codec(const FilterCondition*);
const serde::Codec& serde_codec(const Top10Filter*);
const serde::Codec& serde_codec(const ColorFilter*);
const serde::Codec& serde_codec(const DynamicFilter*);
const serde::Codec& serde_codec(const IconFilter*);
const serde::Codec& serde_codec(const FilterColumn*);
const serde::Codec& serde_codec(const AdvancedFilter*);
const serde::Codec& serde_codec(const AutoFilter*);
const serde::Codec& serde_codec(const SortCondition*);
const serde::Codec& serde_codec(const SortState*);
const serde::Codec& serde_codec(const DataValidation*);

}  // namespace ondrel::sheets
