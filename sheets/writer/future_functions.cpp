#include "sheets/writer/future_functions.hpp"

#include "sheets/detail/ascii.hpp"

#include <algorithm>
#include <array>

namespace ondrel::sheets::writer {

namespace {

// Upper-case names, sorted for binary search.
constexpr auto kFuture = std::to_array<std::string_view>({
    "ACOT", "ACOTH", "AGGREGATE", "ARABIC", "ARRAYTOTEXT", "BASE", "BETA.DIST", "BETA.INV",
    "BINOM.DIST", "BINOM.DIST.RANGE", "BINOM.INV", "BITAND", "BITLSHIFT", "BITOR", "BITRSHIFT",
    "BITXOR", "BYCOL", "BYROW", "CEILING.MATH", "CEILING.PRECISE", "CHISQ.DIST",
    "CHISQ.DIST.RT", "CHISQ.INV", "CHISQ.INV.RT", "CHISQ.TEST", "CHOOSECOLS", "CHOOSEROWS",
    "COMBINA", "CONCAT", "CONFIDENCE.NORM", "CONFIDENCE.T", "COT", "COTH", "COVARIANCE.P",
    "COVARIANCE.S", "CSC", "CSCH", "DAYS", "DECIMAL", "DROP", "ECMA.CEILING", "ERF.PRECISE",
    "ERFC.PRECISE", "EXPAND", "EXPON.DIST", "F.DIST", "F.DIST.RT", "F.INV", "F.INV.RT", "F.TEST",
    "FIELDVALUE", "FILTER", "FILTERXML", "FLOOR.MATH", "FLOOR.PRECISE", "FORECAST.ETS",
    "FORECAST.ETS.CONFINT", "FORECAST.ETS.SEASONALITY", "FORECAST.ETS.STAT", "FORECAST.LINEAR",
    "FORMULATEXT", "GAMMA", "GAMMA.DIST", "GAMMA.INV", "GAMMALN.PRECISE", "GAUSS", "HSTACK",
    "HYPGEOM.DIST", "IFNA", "IFS", "IMCOSH", "IMCOT", "IMCSC", "IMCSCH", "IMSEC", "IMSECH",
    "IMSINH", "IMTAN", "ISFORMULA", "ISO.CEILING", "ISOMITTED", "ISOWEEKNUM", "LAMBDA", "LET",
    "LOGNORM.DIST", "LOGNORM.INV", "MAKEARRAY", "MAP", "MAXIFS", "MINIFS", "MODE.MULT",
    "MODE.SNGL", "MUNIT", "NEGBINOM.DIST", "NETWORKDAYS.INTL", "NORM.DIST", "NORM.INV",
    "NORM.S.DIST", "NORM.S.INV", "NUMBERVALUE", "PDURATION", "PERCENTILE.EXC", "PERCENTILE.INC",
    "PERCENTRANK.EXC", "PERCENTRANK.INC", "PERMUTATIONA", "PHI", "POISSON.DIST", "QUARTILE.EXC",
    "QUARTILE.INC", "QUERYSTRING", "RANDARRAY", "RANK.AVG", "RANK.EQ", "REDUCE", "RRI", "SCAN",
    "SEC", "SECH", "SEQUENCE", "SHEET", "SHEETS", "SINGLE", "SKEW.P", "SORT", "SORTBY", "STDEV.P",
    "STDEV.S", "SWITCH", "T.DIST", "T.DIST.2T", "T.DIST.RT", "T.INV", "T.INV.2T", "T.TEST", "TAKE",
    "TEXTAFTER", "TEXTBEFORE", "TEXTJOIN", "TEXTSPLIT", "TOCOL", "TOROW", "UNICHAR", "UNICODE",
    "UNIQUE", "VALUETOTEXT", "VAR.P", "VAR.S", "VSTACK", "WEBSERVICE", "WEIBULL.DIST",
    "WORKDAY.INTL", "WRAPCOLS", "WRAPROWS", "XLOOKUP", "XMATCH", "XOR", "Z.TEST",
});
static_assert(std::is_sorted(kFuture.begin(), kFuture.end()));

// Dynamic-array functions whose stored name carries a second prefix.
constexpr std::array<std::string_view, 2> kWorksheetPrefixed = {"FILTER", "SORT"};

bool is_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
}

std::string_view future_prefix(std::string_view upper) {
    if (!std::binary_search(kFuture.begin(), kFuture.end(), upper)) return {};
    if (std::find(kWorksheetPrefixed.begin(), kWorksheetPrefixed.end(), upper) != kWorksheetPrefixed.end())
        return "_xlfn._xlws.";
    return "_xlfn.";
}

}  // namespace

std::string add_future_prefixes(std::string_view formula) {
    if (formula.find("_xlfn.") != std::string_view::npos) return std::string(formula);
    std::string out;
    out.reserve(formula.size() + 16);
    std::size_t i = 0;
    while (i < formula.size()) {
        const char c = formula[i];
        if (c == '"' || c == '\'') {  // string literal or quoted sheet name; doubled quotes escape
            std::size_t j = i + 1;
            while (j < formula.size()) {
                if (formula[j] == c && j + 1 < formula.size() && formula[j + 1] == c) {
                    j += 2;
                    continue;
                }
                if (formula[j] == c) break;
                ++j;
            }
            const std::size_t end = std::min(j + 1, formula.size());
            out.append(formula.substr(i, end - i));
            i = end;
            continue;
        }
        if (!is_name_char(c)) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < formula.size() && is_name_char(formula[j])) ++j;
        const std::string_view name = formula.substr(i, j - i);
        const bool call = j < formula.size() && formula[j] == '(';
        const bool after_sheet = i > 0 && formula[i - 1] == '!';
        if (call && !after_sheet) {
            std::string upper(name);
            for (char& ch : upper) ch = detail::ascii_upper(ch);
            out.append(future_prefix(upper));
        }
        out.append(name);
        i = j;
    }
    return out;
}

}  // namespace ondrel::sheets::writer
