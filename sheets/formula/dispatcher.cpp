#include "sheets/formula/dispatcher.hpp"
#include "sheets/detail/ascii.hpp"

#include "sheets/formula/common_dispatcher.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/names.hpp"

#include <string>
#include <unordered_map>

namespace ondrel::sheets::formula {
namespace {

constexpr CatalogueEntry kCatalogue[] = {
    {"COUNTIF", "0.9", false},
    {"COUNTIFS", "0.9", false},
    {"CONCAT", "8.114", false},
    {"CONCATENATE", "8.114", false},
    {"IF", "8.114", false},
    {"ISREF", "8.114", false},
    {"LEN", "8.114", false},
    {"MID", "8.114", false},
    {"NA", "8.114", false},
    {"NUMBERVALUE", "8.114", false},
    {"OR", "8.114", false},
    {"PI", "8.114", false},
    {"T", "8.114", false},
    {"UPPER", "8.114", false},
    {"AVERAGE", "8.115", false},
    {"AVG", "8.115", false},
    {"COLUMN", "8.115", false},
    {"COLUMNS", "8.115", false},
    {"COUNT", "8.115", false},
    {"FV", "8.115", false},
    {"NETWORKDAYS", "8.115", false},
    {"PERCENTILE", "8.115", false},
    {"PERCENTILE.INC", "8.115", false},
    {"PV", "8.115", false},
    {"RANDBETWEEN", "8.115", false},
    {"ROW", "8.115", false},
    {"ROWS", "8.115", false},
    {"SUBTOTAL", "8.115", false},
    {"FILTER", "8.122", false},
    {"SEQUENCE", "8.122", false},
    {"SORT", "8.122", false},
    {"SORTBY", "8.122", false},
    {"UNIQUE", "8.122", false},
    {"ERROR.TYPE", "8.124", false},
    {"INFO", "8.124", false},
    {"ISBLANK", "8.124", false},
    {"ISERR", "8.124", false},
    {"ISERROR", "8.124", false},
    {"ISFORMULA", "8.124", false},
    {"ISLOGICAL", "8.124", false},
    {"ISNA", "8.124", false},
    {"ISNONTEXT", "8.124", false},
    {"ISNUMBER", "8.124", false},
    {"ISTEXT", "8.124", false},
    {"SHEET", "8.124", false},
    {"SHEETS", "8.124", false},
    {"AVERAGEIF", "8.130", false},
    {"AVERAGEIFS", "8.130", false},
    {"MAXIFS", "8.130", false},
    {"MINIFS", "8.130", false},
    {"SUMIF", "8.130", false},
    {"SUMIFS", "8.130", false},
    {"BIN2DEC", "8.131", false},
    {"BIN2HEX", "8.131", false},
    {"BIN2OCT", "8.131", false},
    {"BITAND", "8.131", false},
    {"BITLSHIFT", "8.131", false},
    {"BITOR", "8.131", false},
    {"BITRSHIFT", "8.131", false},
    {"BITXOR", "8.131", false},
    {"CONVERT", "8.131", false},
    {"DEC2BIN", "8.131", false},
    {"DEC2HEX", "8.131", false},
    {"DEC2OCT", "8.131", false},
    {"DELTA", "8.131", false},
    {"GESTEP", "8.131", false},
    {"HEX2BIN", "8.131", false},
    {"HEX2DEC", "8.131", false},
    {"HEX2OCT", "8.131", false},
    {"ISEVEN", "8.131", false},
    {"ISODD", "8.131", false},
    {"OCT2BIN", "8.131", false},
    {"OCT2DEC", "8.131", false},
    {"OCT2HEX", "8.131", false},
    {"CELL", "8.132", false},
    {"N", "8.132", false},
    {"TYPE", "8.132", false},
    {"ABS", "8.134", false},
    {"AND", "8.134", false},
    {"EVEN", "8.134", false},
    {"GCD", "8.134", false},
    {"IFS", "8.134", false},
    {"INT", "8.134", false},
    {"LCM", "8.134", false},
    {"LOG", "8.134", false},
    {"MAX", "8.134", false},
    {"MIN", "8.134", false},
    {"MOD", "8.134", false},
    {"NOT", "8.134", false},
    {"ODD", "8.134", false},
    {"SUM", "8.134", false},
    {"XOR", "8.134", false},
    {"IRR", "8.135", false},
    {"NPV", "8.135", false},
    {"PMT", "8.135", false},
    {"STDEV", "8.135", false},
    {"STDEV.S", "8.135", false},
    {"VAR", "8.135", false},
    {"VAR.S", "8.135", false},
    {"INTERCEPT", "8.135", true},
    {"SLOPE", "8.135", true},
    {"STEYX", "8.135", true},
    {"CHAR", "8.136", false},
    {"CODE", "8.136", false},
    {"DATE", "8.136", false},
    {"DAYS", "8.136", false},
    {"NOW", "8.136", false},
    {"DAVERAGE", "8.141", false},
    {"DCOUNT", "8.141", false},
    {"DCOUNTA", "8.141", false},
    {"DGET", "8.141", false},
    {"DMAX", "8.141", false},
    {"DMIN", "8.141", false},
    {"DPRODUCT", "8.141", false},
    {"DSTDEV", "8.141", false},
    {"DSUM", "8.141", false},
    {"DVAR", "8.141", false},
    {"ADDRESS", "8.142", false},
    {"HLOOKUP", "8.142", false},
    {"INDIRECT", "8.142", false},
    {"VLOOKUP", "8.142", false},
    {"XLOOKUP", "8.142", false},
    {"DATEDIF", "8.143", false},
    {"EOMONTH", "8.143", false},
    {"WEEKDAY", "8.143", false},
    {"WEEKNUM", "8.143", false},
    {"WORKDAY", "8.143", false},
    {"YEARFRAC", "8.143", false},
    {"CEILING", "8.144", false},
    {"COVAR", "8.144", false},
    {"COVAR.P", "8.144", false},
    {"COVAR.S", "8.144", false},
    {"DEGREES", "8.144", false},
    {"PRODUCT", "8.144", false},
    {"QUARTILE", "8.144", false},
    {"QUARTILE.INC", "8.144", false},
    {"RADIANS", "8.144", false},
    {"ROUNDUP", "8.144", false},
    {"COVARIANCE.P", "8.144", true},
    {"COVARIANCE.S", "8.144", true},
    {"IFERROR", "8.145", false},
    {"REPLACE", "8.145", false},
    {"TEXTJOIN", "8.145", false},
    {"SQLQUERY", "8.146", false},
    {"DATEVALUE", "8.152", false},
    {"DAY", "8.152", false},
    {"MONTH", "8.152", false},
    {"TIMEVALUE", "8.152", false},
    {"YEAR", "8.152", false},
    {"ACOS", "8.153", false},
    {"ASIN", "8.153", false},
    {"CEILING.MATH", "8.153", false},
    {"FLOOR.MATH", "8.153", false},
    {"LN", "8.153", false},
    {"LOG10", "8.153", false},
    {"LOWER", "8.153", false},
    {"PROPER", "8.153", false},
    {"ROUNDDOWN", "8.153", false},
    {"SIGN", "8.153", false},
    {"SUBSTITUTE", "8.153", false},
    {"SUMPRODUCT", "8.153", false},
    {"TRIM", "8.153", false},
    {"TRUNC", "8.153", false},
    {"AGGREGATE", "8.161", true},
    {"DAYS360", "8.162", true},
    {"ISOWEEKNUM", "8.162", true},
    {"NETWORKDAYS.INTL", "8.162", true},
    {"WORKDAY.INTL", "8.162", true},
    {"AVEDEV", "8.163", true},
    {"AVERAGEA", "8.163", true},
    {"COUNTBLANK", "8.163", true},
    {"DEVSQ", "8.163", true},
    {"FREQUENCY", "8.163", true},
    {"GEOMEAN", "8.163", true},
    {"HARMEAN", "8.163", true},
    {"MAXA", "8.163", true},
    {"MINA", "8.163", true},
    {"RANK.AVG", "8.163", true},
    {"STDEVA", "8.163", true},
    {"TRIMMEAN", "8.163", true},
    {"VARA", "8.163", true},
    {"PERCENTILE.EXC", "8.164", true},
    {"PERCENTRANK", "8.164", true},
    {"PERCENTRANK.INC", "8.164", true},
    {"QUARTILE.EXC", "8.164", true},
    {"FORECAST", "8.165", true},
    {"FORECAST.LINEAR", "8.165", true},
    {"LINEST", "8.165", true},
    {"RSQ", "8.165", true},
    {"SUMX2MY2", "8.165", true},
    {"SUMX2PY2", "8.165", true},
    {"SUMXMY2", "8.165", true},
    {"TREND", "8.165", true},
    {"MDETERM", "8.166", true},
    {"MINVERSE", "8.166", true},
    {"MMULT", "8.166", true},
    {"TRANSPOSE", "8.166", true},
    {"COMBIN", "8.167", true},
    {"DB", "8.167", true},
    {"DDB", "8.167", true},
    {"FACT", "8.167", true},
    {"PERMUT", "8.167", true},
    {"QUOTIENT", "8.167", true},
    {"SLN", "8.167", true},
    {"SYD", "8.167", true},
    {"FORMULATEXT", "8.168", true},
    {"HYPERLINK", "8.168", true},
    {"LOOKUP", "8.168", true},
    {"CUMIPMT", "8.170", false},
    {"CUMPRINC", "8.170", false},
    {"EFFECT", "8.170", false},
    {"IPMT", "8.170", false},
    {"MIRR", "8.170", false},
    {"NOMINAL", "8.170", false},
    {"NPER", "8.170", false},
    {"PPMT", "8.170", false},
    {"RATE", "8.170", false},
    {"XIRR", "8.170", false},
    {"XNPV", "8.170", false},
    {"CLEAN", "8.171", false},
    {"DOLLAR", "8.171", false},
    {"EXACT", "8.171", false},
    {"FIND", "8.171", false},
    {"FIXED", "8.171", false},
    {"LEFT", "8.171", false},
    {"REPT", "8.171", false},
    {"RIGHT", "8.171", false},
    {"SEARCH", "8.171", false},
    {"VALUE", "8.171", false},
    {"CHOOSE", "8.172", false},
    {"IFNA", "8.172", false},
    {"INDEX", "8.172", false},
    {"MATCH", "8.172", false},
    {"OFFSET", "8.172", false},
    {"SWITCH", "8.172", false},
    {"XMATCH", "8.172", false},
    {"ATAN", "8.173", false},
    {"ATAN2", "8.173", false},
    {"COS", "8.173", false},
    {"EXP", "8.173", false},
    {"FLOOR", "8.173", false},
    {"MROUND", "8.173", false},
    {"POWER", "8.173", false},
    {"RAND", "8.173", false},
    {"ROUND", "8.173", false},
    {"SIN", "8.173", false},
    {"SQRT", "8.173", false},
    {"SUMSQ", "8.173", false},
    {"TAN", "8.173", false},
    {"COSH", "8.173", true},
    {"SINH", "8.173", true},
    {"TANH", "8.173", true},
    {"CORREL", "8.174", false},
    {"COUNTA", "8.174", false},
    {"LARGE", "8.174", false},
    {"MEDIAN", "8.174", false},
    {"MODE", "8.174", false},
    {"MODE.SNGL", "8.174", false},
    {"RANK", "8.174", false},
    {"RANK.EQ", "8.174", false},
    {"SMALL", "8.174", false},
    {"STDEV.P", "8.174", false},
    {"VAR.P", "8.174", false},
    {"PEARSON", "8.174", true},
    {"TEXT", "8.176", false},
    {"EDATE", "8.177", false},
    {"HOUR", "8.177", false},
    {"MINUTE", "8.177", false},
    {"SECOND", "8.177", false},
    {"TIME", "8.177", false},
    {"TODAY", "8.177", false},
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
    if (const auto it = first.find(english); it != first.end()) return it->second(args, ctx);
    if (auto result = call_common_function(english, args, ctx)) return std::move(*result);
    return EvalValue::error(ErrorValue::Name);
}

}  // namespace ondrel::sheets::formula
