#include "sheets/formula/functions/groups.hpp"

#include <array>

namespace ondrel::sheets::formula::functions {

std::span<std::span<const FunctionEntry> (*const)()> all_groups() {
    static constexpr std::array<std::span<const FunctionEntry> (*)(), 34> kGroups{
        counting,
        logical_text,
        aggregate_reference,
        dynamic_array,
        information,
        conditional_aggregation,
        engineering,
        cell_type,
        arithmetic_logical,
        payment_regression,
        char_date_now,
        database,
        lookup_reference,
        date_arithmetic,
        math_statistics,
        text_join_errors,
        query,
        date_serial,
        rounding_trig,
        aggregate,
        workday,
        descriptive_statistics,
        exclusive_percentiles,
        regression,
        matrix,
        depreciation_counting,
        lookup_hyperlink,
        financial,
        text_functions,
        lookup_choice,
        math_trig,
        statistical,
        text_format,
        time_date_shift,
    };
    return kGroups;
}

}  // namespace ondrel::sheets::formula::functions
