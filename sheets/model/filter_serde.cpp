// The JSON and MessagePack form of auto filters, sort states and data validations: one
// descriptor line per key, in key order.
//
// Three flags default to true (`top`, `cell_color`, `allow_blank`) and are always written, so
// that the reader's default never decides what a written record means. The top-10 `val` is
// required; a value that is not finite is written as null and reads back as NaN.
#include "serde/dsl.hpp"
#include "sheets/model/filter.hpp"

namespace ondrel::sheets {

using namespace serde::dsl;

const serde::Codec& serde_codec(const FilterOp*) {
    static const auto codec = unit_enum<FilterOp>("FilterOp", wire_names<FilterOp>());
    return codec;
}

const serde::Codec& serde_codec(const FilterCondition*) {
    static const auto codec = record<FilterCondition>("FilterCondition")
                                  .field("op", &FilterCondition::op)
                                  .field("value", &FilterCondition::value);
    return codec;
}

const serde::Codec& serde_codec(const Top10Filter*) {
    static const auto codec = record<Top10Filter>("Top10Filter")
                                  .field("top", &Top10Filter::top, defaulted)
                                  .field("percent", &Top10Filter::percent, if_true)
                                  .field("val", &Top10Filter::val, null_as_nan)
                                  .field("filter_val", &Top10Filter::filter_val, if_set);
    return codec;
}

const serde::Codec& serde_codec(const ColorFilter*) {
    static const auto codec = record<ColorFilter>("ColorFilter")
                                  .field("cell_color", &ColorFilter::cell_color, defaulted)
                                  .field("color", &ColorFilter::color, if_set)
                                  .field("dxf_xml", &ColorFilter::dxf_xml, if_set);
    return codec;
}

const serde::Codec& serde_codec(const DynamicFilter*) {
    static const auto codec = record<DynamicFilter>("DynamicFilter")
                                  .field("kind", &DynamicFilter::kind)
                                  .field("val", &DynamicFilter::val, if_set)
                                  .field("max_val", &DynamicFilter::max_val, if_set);
    return codec;
}

const serde::Codec& serde_codec(const IconFilter*) {
    static const auto codec = record<IconFilter>("IconFilter")
                                  .field("icon_set", &IconFilter::icon_set)
                                  .field("icon_id", &IconFilter::icon_id, if_set);
    return codec;
}

const serde::Codec& serde_codec(const FilterColumn*) {
    static const auto codec = record<FilterColumn>("FilterColumn")
                                  .field("col_id", &FilterColumn::col_id)
                                  .field("allowed_values", &FilterColumn::allowed_values, defaulted)
                                  .field("conditions", &FilterColumn::conditions, if_not_empty)
                                  .field("conditions_and", &FilterColumn::conditions_and, if_true)
                                  .field("top10", &FilterColumn::top10, if_set)
                                  .field("color", &FilterColumn::color, if_set)
                                  .field("dynamic", &FilterColumn::dynamic, if_set)
                                  .field("icon", &FilterColumn::icon, if_set);
    return codec;
}

const serde::Codec& serde_codec(const AdvancedFilter*) {
    static const auto codec = record<AdvancedFilter>("AdvancedFilter")
                                  .field("criteria_range", &AdvancedFilter::criteria_range)
                                  .field("extract_range", &AdvancedFilter::extract_range, if_set)
                                  .field("unique", &AdvancedFilter::unique, if_true);
    return codec;
}

const serde::Codec& serde_codec(const AutoFilter*) {
    static const auto codec = record<AutoFilter>("AutoFilter")
                                  .field("range", &AutoFilter::range)
                                  .field("filter_columns", &AutoFilter::filter_columns, defaulted)
                                  .field("raw_xml", &AutoFilter::raw_xml, if_set)
                                  .field("filtered_rows", &AutoFilter::filtered_rows, if_set)
                                  .field("advanced", &AutoFilter::advanced, if_set);
    return codec;
}

const serde::Codec& serde_codec(const SortCondition*) {
    static const auto codec = record<SortCondition>("SortCondition")
                                  .field("col_ref", &SortCondition::col_ref)
                                  .field("descending", &SortCondition::descending, defaulted);
    return codec;
}

const serde::Codec& serde_codec(const SortState*) {
    static const auto codec = record<SortState>("SortState")
                                  .field("range", &SortState::range)
                                  .field("conditions", &SortState::conditions, if_not_empty);
    return codec;
}

const serde::Codec& serde_codec(const DataValidation*) {
    static const auto codec = record<DataValidation>("DataValidation")
                                  .field("type", &DataValidation::type)
                                  .field("sqref", &DataValidation::sqref)
                                  .field("operator", &DataValidation::op, if_set)
                                  .field("formula1", &DataValidation::formula1, if_set)
                                  .field("formula2", &DataValidation::formula2, if_set)
                                  .field("allow_blank", &DataValidation::allow_blank, defaulted)
                                  .field("show_input_message", &DataValidation::show_input_message, defaulted)
                                  .field("prompt_title", &DataValidation::prompt_title, if_set)
                                  .field("prompt", &DataValidation::prompt, if_set)
                                  .field("show_error_alert", &DataValidation::show_error_alert, defaulted)
                                  .field("error_style", &DataValidation::error_style, if_set)
                                  .field("error_title", &DataValidation::error_title, if_set)
                                  .field("error", &DataValidation::error, if_set);
    return codec;
}

}  // namespace ondrel::sheets
