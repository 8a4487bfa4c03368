// The JSON and MessagePack form of conditional-format rules: one descriptor line per key, in key
// order.
//
// A rule's kind is tagged by `type` inside its own object and is read from a buffered copy of
// that object, so the tag may stand anywhere. Four kinds carry their inline format with its keys
// in the kind's object; those kinds have no array form, and their format keys are read only after
// the kind's own keys were all read and found. A threshold travels tagged by `type` with its
// content under `value`; a threshold number that is not finite is written as null and reads back
// as NaN, so that whatever a workbook holds can be sent back.
#include "serde/dsl.hpp"
#include "sheets/model/conditional_format.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const CfOperator*) {
    static const auto codec = unit_enum<CfOperator>("CfOperator", wire_names<CfOperator>());
    return codec;
}

const serde::Codec& serde_codec(const CfIconSet*) {
    static const auto codec = unit_enum<CfIconSet>("CfIconSetType", wire_names<CfIconSet>());
    return codec;
}

const serde::Codec& serde_codec(const CfvoType*) {
    static const auto codec = enum_of<CfvoType>("CfvoType", adjacently_tagged("type", "value"))
                                  .variant("min", "Min")
                                  .variant("max", "Max")
                                  .variant("num", {}, &serde::f64_null_as_nan_codec)
                                  .variant("percent", {}, &serde::f64_null_as_nan_codec)
                                  .variant("percentile", {}, &serde::f64_null_as_nan_codec)
                                  .variant("formula");
    return codec;
}

const serde::Codec& serde_codec(const CfFormat*) {
    static const auto codec = record<CfFormat>("CfFormat")
                                  .field("background_color", &CfFormat::background_color, if_set)
                                  .field("font_color", &CfFormat::font_color, if_set)
                                  .field("bold", &CfFormat::bold, if_set)
                                  .field("italic", &CfFormat::italic, if_set)
                                  .field("num_format", &CfFormat::num_format, if_set)
                                  .field("border", &CfFormat::border, if_set)
                                  .field("align_horizontal", &CfFormat::align_horizontal, if_set)
                                  .field("align_vertical", &CfFormat::align_vertical, if_set);
    return codec;
}

const serde::Codec& serde_codec(const CfCellIs*) {
    static const auto codec = record<CfCellIs>("CfRuleKind", "CellIs")
                                  .field("operator", &CfCellIs::op)
                                  .field("formula1", &CfCellIs::formula1)
                                  .field("formula2", &CfCellIs::formula2, if_set)
                                  .field("format", &CfCellIs::format, flatten);
    return codec;
}

const serde::Codec& serde_codec(const CfColorScale*) {
    static const auto codec = record<CfColorScale>("CfRuleKind", "ColorScale")
                                  .field("min_color", &CfColorScale::min_color)
                                  .field("mid_color", &CfColorScale::mid_color, if_set)
                                  .field("max_color", &CfColorScale::max_color)
                                  .field("cfvos", &CfColorScale::cfvos, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const CfDuplicateValues*) {
    static const auto codec = record<CfDuplicateValues>("CfRuleKind", "DuplicateValues")
                                  .field("unique", &CfDuplicateValues::unique, if_true)
                                  .field("format", &CfDuplicateValues::format, flatten);
    return codec;
}

const serde::Codec& serde_codec(const CfDataBar*) {
    static const auto codec = record<CfDataBar>("CfRuleKind", "DataBar")
                                  .field("min", &CfDataBar::min)
                                  .field("max", &CfDataBar::max)
                                  .field("color", &CfDataBar::color)
                                  .field("show_value", &CfDataBar::show_value, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const CfIconSetRule*) {
    static const auto codec = record<CfIconSetRule>("CfRuleKind", "IconSet")
                                  .field("icon_set", &CfIconSetRule::icon_set)
                                  .field("cfvos", &CfIconSetRule::cfvos);
    return codec;
}

const serde::Codec& serde_codec(const CfTopN*) {
    static const auto codec = record<CfTopN>("CfRuleKind", "TopN")
                                  .field("rank", &CfTopN::rank)
                                  .field("bottom", &CfTopN::bottom, if_true)
                                  .field("percent", &CfTopN::percent, if_true)
                                  .field("dxf_id", &CfTopN::dxf_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const CfAboveAverage*) {
    static const auto codec = record<CfAboveAverage>("CfRuleKind", "AboveAverage")
                                  .field("above", &CfAboveAverage::above, defaulted)
                                  .field("equal_average", &CfAboveAverage::equal_average, if_true)
                                  .field("std_dev", &CfAboveAverage::std_dev, if_set)
                                  .field("format", &CfAboveAverage::format, flatten);
    return codec;
}

const serde::Codec& serde_codec(const CfExpression*) {
    static const auto codec = record<CfExpression>("CfRuleKind", "Expression")
                                  .field("formula", &CfExpression::formula)
                                  .field("dxf_id", &CfExpression::dxf_id, if_set)
                                  .field("format", &CfExpression::format, flatten);
    return codec;
}

const serde::Codec& serde_codec(const CfRuleKind*) {
    static const auto codec = enum_of<CfRuleKind>("CfRuleKind", internally_tagged("type"))
                                  .variant(kCfRuleKindNames[0])
                                  .variant(kCfRuleKindNames[1])
                                  .variant(kCfRuleKindNames[2])
                                  .variant(kCfRuleKindNames[3])
                                  .variant(kCfRuleKindNames[4])
                                  .variant(kCfRuleKindNames[5])
                                  .variant(kCfRuleKindNames[6])
                                  .variant(kCfRuleKindNames[7]);
    return codec;
}

const serde::Codec& serde_codec(const ConditionalFormatRule*) {
    static const auto codec = record<ConditionalFormatRule>("ConditionalFormatRule")
                                  .field("range", &ConditionalFormatRule::range)
                                  .field("priority", &ConditionalFormatRule::priority)
                                  .field("kind", &ConditionalFormatRule::kind)
                                  .field("stop_if_true", &ConditionalFormatRule::stop_if_true, if_true);
    return codec;
}

const serde::Codec& serde_codec(const CfRegion*) {
    static const auto codec = record<CfRegion>("CfRegion")
                                  .field("startRow", &CfRegion::start_row)
                                  .field("startCol", &CfRegion::start_col)
                                  .field("endRow", &CfRegion::end_row)
                                  .field("endCol", &CfRegion::end_col);
    return codec;
}

}  // namespace ondrel::sheets
