#pragma once
// Conditional-format rules of a sheet. A rule's kind is one of eight variants; four of them carry
// an inline format (`CfFormat`), always as their last member.
#include "sheets/model/format.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::sheets {

enum class CfOperator : std::uint8_t {
    greater_than, less_than, equal, not_equal, greater_equal, less_equal, between, not_between
};
template <>
struct EnumNames<CfOperator> {
    static constexpr std::array<std::string_view, 8> names{
        "greater_than", "less_than", "equal", "not_equal",
        "greater_equal", "less_equal", "between", "not_between"};
};

enum class CfIconSet : std::uint8_t {
    arrows3, arrows3_gray, traffic_lights3_1, symbols3, symbols3_2, flags3, signs3, stars3,
    triangles3, arrows4, arrows4_gray, red_to_black4, rating4, traffic_lights4, arrows5,
    arrows5_gray, rating5, quarters5, boxes5
};
using CfIconSetType = CfIconSet;
template <>
struct EnumNames<CfIconSet> {
    static constexpr std::array<std::string_view, 19> names{
        "3Arrows",  "3ArrowsGray",  "3TrafficLights1", "3Symbols",       "3Symbols2",
        "3Flags",   "3Signs",       "3Stars",          "3Triangles",     "4Arrows",
        "4ArrowsGray", "4RedToBlack", "4Rating",       "4TrafficLights", "5Arrows",
        "5ArrowsGray", "5Rating",     "5Quarters",     "5Boxes"};
};

enum class CfvoKind : std::uint8_t { min, max, num, percent, percentile, formula };
template <>
struct EnumNames<CfvoKind> {
    static constexpr std::array<std::string_view, 6> names{"min",     "max",        "num",
                                                           "percent", "percentile", "formula"};
};

// A threshold of a colour scale, data bar or icon set. `number` is the payload of num, percent
// and percentile; `formula` that of formula; min and max carry none.
struct CfvoType {
    CfvoKind kind = CfvoKind::min;
    double number = 0.0;
    std::string formula;
    bool operator==(const CfvoType&) const = default;
};

struct CfFormat {
    std::optional<std::string> background_color;
    std::optional<std::string> font_color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<std::string> num_format;
    std::optional<CellBorders> border;
    std::optional<std::string> align_horizontal;
    std::optional<std::string> align_vertical;
    bool operator==(const CfFormat&) const = default;
};
// The same record under the name the styles readers give a differential format.
using DxfFormat = CfFormat;

struct CfCellIs {
    CfOperator op = CfOperator::greater_than;  // key "operator"
    std::string formula1;
    std::optional<std::string> formula2;
    CfFormat format;
    bool operator==(const CfCellIs&) const = default;
};
struct CfColorScale {
    std::string min_color;
    std::optional<std::string> mid_color;
    std::string max_color;
    std::vector<CfvoType> cfvos;
    bool operator==(const CfColorScale&) const = default;
};
struct CfDuplicateValues {
    bool unique = false;
    CfFormat format;
    bool operator==(const CfDuplicateValues&) const = default;
};
struct CfDataBar {
    CfvoType min;
    CfvoType max;
    std::string color;
    bool show_value = true;
    bool operator==(const CfDataBar&) const = default;
};
struct CfIconSetRule {
    CfIconSet icon_set = CfIconSet::arrows3;
    std::vector<CfvoType> cfvos;
    bool operator==(const CfIconSetRule&) const = default;
};
struct CfTopN {
    std::uint32_t rank = 0;
    bool bottom = false;
    bool percent = false;
    std::optional<std::uint32_t> dxf_id;
    bool operator==(const CfTopN&) const = default;
};
struct CfAboveAverage {
    bool above = true;
    bool equal_average = false;
    std::optional<std::uint32_t> std_dev;
    CfFormat format;
    bool operator==(const CfAboveAverage&) const = default;
};
struct CfExpression {
    std::string formula;
    std::optional<std::uint32_t> dxf_id;
    CfFormat format;
    bool operator==(const CfExpression&) const = default;
};

// Variant index = position in the wire vocabulary ("cell_is" ... "expression").
using CfRuleKind = std::variant<CfCellIs, CfColorScale, CfDuplicateValues, CfDataBar, CfIconSetRule,
                                CfTopN, CfAboveAverage, CfExpression>;
inline constexpr std::array<std::string_view, 8> kCfRuleKindNames{
    "cell_is", "color_scale", "duplicate_values", "data_bar",
    "icon_set", "top_n",      "above_average",    "expression"};

struct ConditionalFormatRule {
    std::string range;
    std::uint32_t priority = 0;
    CfRuleKind kind;
    bool stop_if_true = false;
    bool operator==(const ConditionalFormatRule&) const = default;
};

}  // namespace ondrel::sheets
