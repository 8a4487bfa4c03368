#pragma once
// Conditional-format rules of a sheet. A rule's kind is one of eight variants; four of them carry
// an inline format (`CfFormat`), always as their last member.
#include "sheets/model/format.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

// A threshold of a colour scale, data bar or icon set: one alternative per CfvoKind, in that
// order. min and max carry nothing, num, percent and percentile their number, formula its text.
struct CfvoType : std::variant<std::monostate, std::monostate, double, double, double, std::string> {
    using variant::variant;

    static CfvoType min() { return CfvoType(std::in_place_index<0>); }
    static CfvoType max() { return CfvoType(std::in_place_index<1>); }
    static CfvoType num(double value) { return CfvoType(std::in_place_index<2>, value); }
    static CfvoType percent(double value) { return CfvoType(std::in_place_index<3>, value); }
    static CfvoType percentile(double value) { return CfvoType(std::in_place_index<4>, value); }
    static CfvoType formula(std::string text) { return CfvoType(std::in_place_index<5>, std::move(text)); }

    CfvoKind kind() const { return static_cast<CfvoKind>(index()); }
    // The number of num, percent and percentile; none for the other kinds.
    std::optional<double> number() const {
        if (index() < 2 || index() > 4) return std::nullopt;
        return index() == 2 ? std::get<2>(*this) : index() == 3 ? std::get<3>(*this) : std::get<4>(*this);
    }
    // The text of a formula threshold, or null.
    const std::string* formula_text() const { return std::get_if<5>(this); }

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

// The block of cells over which the front end asks for conditional-format formulas to be
// evaluated; zero-based and inclusive.
struct CfRegion {
    std::uint32_t start_row = 0;
    std::uint32_t start_col = 0;
    std::uint32_t end_row = 0;
    std::uint32_t end_col = 0;
    bool operator==(const CfRegion&) const = default;
};

// How these records travel as JSON and MessagePack (conditional_format_serde.cpp).
const serde::Codec& serde_codec(const CfOperator*);
const serde::Codec& serde_codec(const CfIconSet*);
const serde::Codec& serde_codec(const CfvoType*);
const serde::Codec& serde_codec(const CfFormat*);
const serde::Codec& serde_codec(const CfCellIs*);
const serde::Codec& serde_codec(const CfColorScale*);
const serde::Codec& serde_codec(const CfDuplicateValues*);
const serde::Codec& serde_codec(const CfDataBar*);
const serde::Codec& serde_codec(const CfIconSetRule*);
const serde::Codec& serde_codec(const CfTopN*);
const serde::Codec& serde_codec(const CfAboveAverage*);
const serde::Codec& serde_codec(const CfExpression*);
const serde::Codec& serde_codec(const CfRuleKind*);
const serde::Codec& serde_codec(const ConditionalFormatRule*);
const serde::Codec& serde_codec(const CfRegion*);

}  // namespace ondrel::sheets
