// TEXT (TEXTO): a value as display text under a format code, with a small formatter of its own
// (not the workbook's number-format engine). Codes with day, month or year letters format the
// value as a date with Portuguese month names; any other code formats it as a number with
// Brazilian separators, the digit placeholders deciding only the decimals and the grouping.
#include "core/text/utf8.hpp"
#include "sheets/detail/ascii.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/date_serial.hpp"
#include "sheets/formula/evaluator.hpp"
#include "sheets/formula/fixed_decimal.hpp"
#include "sheets/formula/functions/groups.hpp"
#include "sheets/formula/number_text.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <limits>

namespace ondrel::sheets::formula::functions {
namespace {

constexpr std::string_view kMonthAbbreviations[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                    "jul", "ago", "set", "out", "nov", "dez"};
constexpr std::string_view kMonthNames[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                            "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

bool is_placeholder(char c) { return c == '#' || c == '0' || c == ',' || c == '.'; }

// `lower` is the code in ASCII lower case; runs of y, m and d become parts of the date, every
// other character is copied (literal letters therefore come out in lower case).
std::string format_date(const CivilDate& date, std::string_view lower) {
    std::string out;
    for (std::size_t i = 0; i < lower.size();) {
        const char c = lower[i];
        std::size_t run = 1;
        while (i + run < lower.size() && lower[i + run] == c) ++run;
        switch (c) {
            case 'y':
                if (run < 4) {
                    fmt::format_to(std::back_inserter(out), "{:02}", ((date.year % 100) + 100) % 100);
                } else {
                    fmt::format_to(std::back_inserter(out), "{:04}", date.year);
                }
                break;
            case 'm':
                if (run == 1) {
                    fmt::format_to(std::back_inserter(out), "{}", date.month);
                } else if (run == 2) {
                    fmt::format_to(std::back_inserter(out), "{:02}", date.month);
                } else {
                    out += (run == 3 ? kMonthAbbreviations : kMonthNames)[date.month - 1];
                }
                break;
            case 'd':
                if (run == 1) {
                    fmt::format_to(std::back_inserter(out), "{}", date.day);
                } else {
                    fmt::format_to(std::back_inserter(out), "{:02}", date.day);
                }
                break;
            default: out.append(lower.substr(i, run)); break;
        }
        i += run;
    }
    return out;
}

// The literal text before the first placeholder is the prefix, every literal after it the
// suffix; the placeholders give the grouping (a ",") and the decimals (the "#" and "0" after the
// first "."). A "%" anywhere scales by 100 and ends the text.
std::string format_number(double number, std::string_view code) {
    const bool percent = code.find('%') != std::string_view::npos;
    if (percent) number *= 100.0;
    std::string prefix;
    std::string suffix;
    std::string placeholders;
    for (char c : code) {
        if (c == '%') continue;
        if (is_placeholder(c)) {
            placeholders.push_back(c);
        } else {
            (placeholders.empty() ? prefix : suffix).push_back(c);
        }
    }
    const bool thousands = placeholders.find(',') != std::string::npos;
    std::size_t decimals = 0;
    if (const std::size_t point = placeholders.find('.'); point != std::string::npos) {
        decimals = static_cast<std::size_t>(
            std::count_if(placeholders.begin() + static_cast<std::ptrdiff_t>(point), placeholders.end(),
                          [](char c) { return c == '#' || c == '0'; }));
    }
    // The fixed formatter takes at most 65535 decimals; a code asking for more gets that many.
    decimals = std::min<std::size_t>(decimals, std::numeric_limits<std::uint16_t>::max());
    std::string digits = format_fixed(number, static_cast<std::uint16_t>(decimals), thousands);
    std::string out;
    if (!digits.empty() && digits.front() == '-') {
        // The sign goes in front of everything: -R$ 1.234,50.
        out.push_back('-');
        digits.erase(0, 1);
    }
    out += prefix;
    out += digits;
    out += suffix;
    if (percent) out.push_back('%');
    return out;
}

// TEXT (TEXTO): value, format_text.
EvalResult text(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    auto value = eval_node(args[0], ctx);
    if (!value) return EvalValue::error(ErrorValue::Value);
    const auto code = arg_text_at(args, 1, ctx);
    if (!code) return EvalValue::error(code.error());

    double number = 0.0;
    switch (value->kind()) {
        case ValueKind::Number: number = value->as_number(); break;
        case ValueKind::Text: {
            // Only the plain decimal form reads: "1,5" stays the text it is, unformatted.
            const auto n = parse_plain_number(text::trim(value->as_text()));
            if (!n) return std::move(*value);
            number = *n;
            break;
        }
        case ValueKind::Bool: number = value->as_bool() ? 1.0 : 0.0; break;
        case ValueKind::Empty: break;
        case ValueKind::Error: return std::move(*value);
        case ValueKind::Array: return EvalValue::error(ErrorValue::Spill);
    }

    const std::string lower = detail::ascii_lower_copy(*code);
    const bool digit_placeholders = code->find_first_of("#0") != std::string::npos;
    const bool date_code = lower.find_first_of("dy") != std::string::npos ||
                           (lower.find('m') != std::string::npos && !digit_placeholders);
    if (date_code) {
        // A number that is no date (below 1, not finite) is formatted as a number instead.
        if (const auto date = serial_to_date(number)) return EvalValue::text(format_date(*date, lower));
    }
    return EvalValue::text(format_number(number, *code));
}

constexpr FunctionEntry kEntries[] = {{"TEXT", text}};

}  // namespace

std::span<const FunctionEntry> text_format() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
