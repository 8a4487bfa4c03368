#include "sheets/formula/dispatcher.hpp"
#include "sheets/detail/ascii.hpp"

#include "sheets/formula/common_dispatcher.hpp"
#include "sheets/formula/element_wise.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/names.hpp"

#include <cmath>
#include <string>
#include <unordered_map>

namespace ondrel::sheets::formula {
namespace {

constexpr CatalogueEntry kCatalogue[] = {
    {"COUNTIF", "counting", false},
    {"COUNTIFS", "counting", false},
    {"CONCAT", "logical_text", false},
    {"CONCATENATE", "logical_text", false},
    {"IF", "logical_text", false},
    {"ISREF", "logical_text", false},
    {"LEN", "logical_text", false},
    {"MID", "logical_text", false},
    {"NA", "logical_text", false},
    {"NUMBERVALUE", "logical_text", false},
    {"OR", "logical_text", false},
    {"PI", "logical_text", false},
    {"T", "logical_text", false},
    {"UPPER", "logical_text", false},
    {"AVERAGE", "aggregate_reference", false},
    {"AVG", "aggregate_reference", false},
    {"COLUMN", "aggregate_reference", false},
    {"COLUMNS", "aggregate_reference", false},
    {"COUNT", "aggregate_reference", false},
    {"FV", "aggregate_reference", false},
    {"NETWORKDAYS", "aggregate_reference", false},
    {"PERCENTILE", "aggregate_reference", false},
    {"PERCENTILE.INC", "aggregate_reference", false},
    {"PV", "aggregate_reference", false},
    {"RANDBETWEEN", "aggregate_reference", false},
    {"ROW", "aggregate_reference", false},
    {"ROWS", "aggregate_reference", false},
    {"SUBTOTAL", "aggregate_reference", false},
    {"FILTER", "dynamic_array", false},
    {"SEQUENCE", "dynamic_array", false},
    {"SORT", "dynamic_array", false},
    {"SORTBY", "dynamic_array", false},
    {"UNIQUE", "dynamic_array", false},
    {"ERROR.TYPE", "information", false},
    {"INFO", "information", false},
    {"ISBLANK", "information", false},
    {"ISERR", "information", false},
    {"ISERROR", "information", false},
    {"ISFORMULA", "information", false},
    {"ISLOGICAL", "information", false},
    {"ISNA", "information", false},
    {"ISNONTEXT", "information", false},
    {"ISNUMBER", "information", false},
    {"ISTEXT", "information", false},
    {"SHEET", "information", false},
    {"SHEETS", "information", false},
    {"AVERAGEIF", "conditional_aggregation", false},
    {"AVERAGEIFS", "conditional_aggregation", false},
    {"MAXIFS", "conditional_aggregation", false},
    {"MINIFS", "conditional_aggregation", false},
    {"SUMIF", "conditional_aggregation", false},
    {"SUMIFS", "conditional_aggregation", false},
    {"BIN2DEC", "engineering", false},
    {"BIN2HEX", "engineering", false},
    {"BIN2OCT", "engineering", false},
    {"BITAND", "engineering", false},
    {"BITLSHIFT", "engineering", false},
    {"BITOR", "engineering", false},
    {"BITRSHIFT", "engineering", false},
    {"BITXOR", "engineering", false},
    {"CONVERT", "engineering", false},
    {"DEC2BIN", "engineering", false},
    {"DEC2HEX", "engineering", false},
    {"DEC2OCT", "engineering", false},
    {"DELTA", "engineering", false},
    {"GESTEP", "engineering", false},
    {"HEX2BIN", "engineering", false},
    {"HEX2DEC", "engineering", false},
    {"HEX2OCT", "engineering", false},
    {"ISEVEN", "engineering", false},
    {"ISODD", "engineering", false},
    {"OCT2BIN", "engineering", false},
    {"OCT2DEC", "engineering", false},
    {"OCT2HEX", "engineering", false},
    {"CELL", "cell_type", false},
    {"N", "cell_type", false},
    {"TYPE", "cell_type", false},
    {"ABS", "arithmetic_logical", false},
    {"AND", "arithmetic_logical", false},
    {"EVEN", "arithmetic_logical", false},
    {"GCD", "arithmetic_logical", false},
    {"IFS", "arithmetic_logical", false},
    {"INT", "arithmetic_logical", false},
    {"LCM", "arithmetic_logical", false},
    {"LOG", "arithmetic_logical", false},
    {"MAX", "arithmetic_logical", false},
    {"MIN", "arithmetic_logical", false},
    {"MOD", "arithmetic_logical", false},
    {"NOT", "arithmetic_logical", false},
    {"ODD", "arithmetic_logical", false},
    {"SUM", "arithmetic_logical", false},
    {"XOR", "arithmetic_logical", false},
    {"IRR", "payment_regression", false},
    {"NPV", "payment_regression", false},
    {"PMT", "payment_regression", false},
    {"STDEV", "payment_regression", false},
    {"STDEV.S", "payment_regression", false},
    {"VAR", "payment_regression", false},
    {"VAR.S", "payment_regression", false},
    {"INTERCEPT", "payment_regression", true},
    {"SLOPE", "payment_regression", true},
    {"STEYX", "payment_regression", true},
    {"CHAR", "char_date_now", false},
    {"CODE", "char_date_now", false},
    {"DATE", "char_date_now", false},
    {"DAYS", "char_date_now", false},
    {"NOW", "char_date_now", false},
    {"DAVERAGE", "database", false},
    {"DCOUNT", "database", false},
    {"DCOUNTA", "database", false},
    {"DGET", "database", false},
    {"DMAX", "database", false},
    {"DMIN", "database", false},
    {"DPRODUCT", "database", false},
    {"DSTDEV", "database", false},
    {"DSUM", "database", false},
    {"DVAR", "database", false},
    {"ADDRESS", "lookup_reference", false},
    {"HLOOKUP", "lookup_reference", false},
    {"INDIRECT", "lookup_reference", false},
    {"VLOOKUP", "lookup_reference", false},
    {"XLOOKUP", "lookup_reference", false},
    {"DATEDIF", "date_arithmetic", false},
    {"EOMONTH", "date_arithmetic", false},
    {"WEEKDAY", "date_arithmetic", false},
    {"WEEKNUM", "date_arithmetic", false},
    {"WORKDAY", "date_arithmetic", false},
    {"YEARFRAC", "date_arithmetic", false},
    {"CEILING", "math_statistics", false},
    {"COVAR", "math_statistics", false},
    {"COVAR.P", "math_statistics", false},
    {"COVAR.S", "math_statistics", false},
    {"DEGREES", "math_statistics", false},
    {"PRODUCT", "math_statistics", false},
    {"QUARTILE", "math_statistics", false},
    {"QUARTILE.INC", "math_statistics", false},
    {"RADIANS", "math_statistics", false},
    {"ROUNDUP", "math_statistics", false},
    {"COVARIANCE.P", "math_statistics", true},
    {"COVARIANCE.S", "math_statistics", true},
    {"IFERROR", "text_join_errors", false},
    {"REPLACE", "text_join_errors", false},
    {"TEXTJOIN", "text_join_errors", false},
    {"SQLQUERY", "query", false},
    {"DATEVALUE", "date_serial", false},
    {"DAY", "date_serial", false},
    {"MONTH", "date_serial", false},
    {"TIMEVALUE", "date_serial", false},
    {"YEAR", "date_serial", false},
    {"ACOS", "rounding_trig", false},
    {"ASIN", "rounding_trig", false},
    {"CEILING.MATH", "rounding_trig", false},
    {"FLOOR.MATH", "rounding_trig", false},
    {"LN", "rounding_trig", false},
    {"LOG10", "rounding_trig", false},
    {"LOWER", "rounding_trig", false},
    {"PROPER", "rounding_trig", false},
    {"ROUNDDOWN", "rounding_trig", false},
    {"SIGN", "rounding_trig", false},
    {"SUBSTITUTE", "rounding_trig", false},
    {"SUMPRODUCT", "rounding_trig", false},
    {"TRIM", "rounding_trig", false},
    {"TRUNC", "rounding_trig", false},
    {"AGGREGATE", "aggregate", true},
    {"DAYS360", "workday", true},
    {"ISOWEEKNUM", "workday", true},
    {"NETWORKDAYS.INTL", "workday", true},
    {"WORKDAY.INTL", "workday", true},
    {"AVEDEV", "descriptive_statistics", true},
    {"AVERAGEA", "descriptive_statistics", true},
    {"COUNTBLANK", "descriptive_statistics", true},
    {"DEVSQ", "descriptive_statistics", true},
    {"FREQUENCY", "descriptive_statistics", true},
    {"GEOMEAN", "descriptive_statistics", true},
    {"HARMEAN", "descriptive_statistics", true},
    {"MAXA", "descriptive_statistics", true},
    {"MINA", "descriptive_statistics", true},
    {"RANK.AVG", "descriptive_statistics", true},
    {"STDEVA", "descriptive_statistics", true},
    {"TRIMMEAN", "descriptive_statistics", true},
    {"VARA", "descriptive_statistics", true},
    {"PERCENTILE.EXC", "exclusive_percentiles", true},
    {"PERCENTRANK", "exclusive_percentiles", true},
    {"PERCENTRANK.INC", "exclusive_percentiles", true},
    {"QUARTILE.EXC", "exclusive_percentiles", true},
    {"FORECAST", "regression", true},
    {"FORECAST.LINEAR", "regression", true},
    {"LINEST", "regression", true},
    {"RSQ", "regression", true},
    {"SUMX2MY2", "regression", true},
    {"SUMX2PY2", "regression", true},
    {"SUMXMY2", "regression", true},
    {"TREND", "regression", true},
    {"MDETERM", "matrix", true},
    {"MINVERSE", "matrix", true},
    {"MMULT", "matrix", true},
    {"TRANSPOSE", "matrix", true},
    {"COMBIN", "depreciation_counting", true},
    {"DB", "depreciation_counting", true},
    {"DDB", "depreciation_counting", true},
    {"FACT", "depreciation_counting", true},
    {"PERMUT", "depreciation_counting", true},
    {"QUOTIENT", "depreciation_counting", true},
    {"SLN", "depreciation_counting", true},
    {"SYD", "depreciation_counting", true},
    {"FORMULATEXT", "lookup_hyperlink", true},
    {"HYPERLINK", "lookup_hyperlink", true},
    {"LOOKUP", "lookup_hyperlink", true},
    {"CUMIPMT", "financial", false},
    {"CUMPRINC", "financial", false},
    {"EFFECT", "financial", false},
    {"IPMT", "financial", false},
    {"MIRR", "financial", false},
    {"NOMINAL", "financial", false},
    {"NPER", "financial", false},
    {"PPMT", "financial", false},
    {"RATE", "financial", false},
    {"XIRR", "financial", false},
    {"XNPV", "financial", false},
    {"CLEAN", "text_functions", false},
    {"DOLLAR", "text_functions", false},
    {"EXACT", "text_functions", false},
    {"FIND", "text_functions", false},
    {"FIXED", "text_functions", false},
    {"LEFT", "text_functions", false},
    {"REPT", "text_functions", false},
    {"RIGHT", "text_functions", false},
    {"SEARCH", "text_functions", false},
    {"VALUE", "text_functions", false},
    {"CHOOSE", "lookup_choice", false},
    {"IFNA", "lookup_choice", false},
    {"INDEX", "lookup_choice", false},
    {"MATCH", "lookup_choice", false},
    {"OFFSET", "lookup_choice", false},
    {"SWITCH", "lookup_choice", false},
    {"XMATCH", "lookup_choice", false},
    {"ATAN", "math_trig", false},
    {"ATAN2", "math_trig", false},
    {"COS", "math_trig", false},
    {"EXP", "math_trig", false},
    {"FLOOR", "math_trig", false},
    {"MROUND", "math_trig", false},
    {"POWER", "math_trig", false},
    {"RAND", "math_trig", false},
    {"ROUND", "math_trig", false},
    {"SIN", "math_trig", false},
    {"SQRT", "math_trig", false},
    {"SUMSQ", "math_trig", false},
    {"TAN", "math_trig", false},
    {"COSH", "math_trig", true},
    {"SINH", "math_trig", true},
    {"TANH", "math_trig", true},
    {"CORREL", "statistical", false},
    {"COUNTA", "statistical", false},
    {"LARGE", "statistical", false},
    {"MEDIAN", "statistical", false},
    {"MODE", "statistical", false},
    {"MODE.SNGL", "statistical", false},
    {"RANK", "statistical", false},
    {"RANK.EQ", "statistical", false},
    {"SMALL", "statistical", false},
    {"STDEV.P", "statistical", false},
    {"VAR.P", "statistical", false},
    {"PEARSON", "statistical", true},
    {"TEXT", "text_format", false},
    {"EDATE", "time_date_shift", false},
    {"HOUR", "time_date_shift", false},
    {"MINUTE", "time_date_shift", false},
    {"SECOND", "time_date_shift", false},
    {"TIME", "time_date_shift", false},
    {"TODAY", "time_date_shift", false},
};

using Registry = std::unordered_map<std::string_view, FunctionImpl>;

const Registry& registry() {
    static const Registry map = [] {
        Registry m;
        // The first table only; names the catalogue puts in the second go to call_common_function.
        for (auto group : functions::all_groups()) {
            for (const FunctionEntry& entry : group()) {
                const CatalogueEntry* c = find_catalogue_entry(entry.name);
                if (c == nullptr || !c->second_table) m.emplace(entry.name, entry.impl);
            }
        }
        return m;
    }();
    return map;
}

// A function never answers with a number that is not finite: an overflow or an undefined
// quantity (PMT at rate 0.1 over 0 periods) is #NUM!. (Array elements become #NUM! when a
// cell stores them.)
EvalResult finite(EvalResult r) {
    if (r && r->is_number() && !std::isfinite(r->as_number())) return EvalValue::error(ErrorValue::Num);
    return r;
}
bool has_ascii_lower(std::string_view s) {
    for (char c : s) {
        if (c >= 'a' && c <= 'z') return true;
    }
    return false;
}

}  // namespace

std::span<const CatalogueEntry> function_catalogue() { return kCatalogue; }

const CatalogueEntry* find_catalogue_entry(std::string_view english) {
    for (const CatalogueEntry& e : kCatalogue) {
        if (e.name == english) return &e;
    }
    return nullptr;
}

FunctionImpl find_function(std::string_view english) {
    const Registry& r = registry();
    const auto it = r.find(english);
    return it == r.end() ? find_common_function(english) : it->second;
}

EvalResult call_function(std::string_view written, std::span<const Expr> args, const EvalContext& ctx) {
    const std::string_view name = strip_file_prefix(written);
    // Names come upper-cased from the tokenizer; copy only when one does not.
    std::string upper_storage;
    std::string_view upper = name;
    if (has_ascii_lower(name)) {
        upper_storage = detail::ascii_upper_copy(name);
        upper = upper_storage;
    }
    if (ctx.scope != nullptr) {
        if (const BoundValue* bound = lookup_binding(ctx.scope, upper)) {
            if (const auto* lambda = std::get_if<LambdaValue>(bound)) {
                const LambdaValue copy = *lambda;
                return apply_lambda(copy, args, ctx);
            }
        }
    }
    if (upper == "LET") {
        if (args.size() % 2 == 0 || args.size() < 3 || args.size() > 253) return EvalValue::error(ErrorValue::Value);
        return eval_let(args.first(args.size() - 1), args.back(), ctx);
    }
    if (upper == "LAMBDA") return EvalValue::error(ErrorValue::Calc);

    std::string translated;
    std::string_view english;
    if (const auto view = pt_function_to_en_view(name)) {
        english = *view;
    } else {
        translated = pt_function_to_en(name);
        english = translated;
    }
    const Registry& first = registry();
    const auto it = first.find(english);
    const FunctionImpl impl = it != first.end() ? it->second : find_common_function(english);
    if (impl == nullptr) return EvalValue::error(ErrorValue::Name);
    if (const auto lifting = element_wise_lifting(english)) return finite(call_element_wise(impl, *lifting, args, ctx));
    return finite(impl(args, ctx));
}

}  // namespace ondrel::sheets::formula
