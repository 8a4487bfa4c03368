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

constexpr std::string_view kWeekdayAbbreviations[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
constexpr std::string_view kWeekdayNames[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                              "sexta-feira",   "sábado",      "domingo"};

bool is_placeholder(char c) { return c == '#' || c == '0' || c == ',' || c == '.'; }

// One piece of a date or time code: a run of one code letter (in lower case), an elapsed-time
// block ("[h]"), an AM/PM marker, or literal text.
struct DatePiece {
    enum class Kind : std::uint8_t { Letter, Elapsed, Meridiem, Literal };
    Kind kind = Kind::Literal;
    char letter = 0;  // y, m, d, h, s; for Elapsed h, m or s
    std::size_t run = 0;
    bool minutes = false;  // an "m" run that means minutes (after an hour, before a second)
    std::string text;      // Literal: the text; Meridiem: the marker as written ("AM/PM", "a/p")
};

bool starts_with_ci(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && detail::ascii_iequals(s.substr(0, prefix.size()), prefix);
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// "m" or "mm" right after an hour or right before a second counts minutes.
void mark_minutes(std::vector<DatePiece>& pieces) {
    const auto is_code = [](const DatePiece& p) { return p.kind != DatePiece::Kind::Literal; };
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        DatePiece& p = pieces[k];
        if (p.kind != DatePiece::Kind::Letter || p.letter != 'm' || p.run > 2) continue;
        for (std::size_t b = k; b-- > 0;) {
            if (!is_code(pieces[b])) continue;
            p.minutes = (pieces[b].kind == DatePiece::Kind::Letter && pieces[b].letter == 'h') ||
                        pieces[b].kind == DatePiece::Kind::Elapsed;
            break;
        }
        for (std::size_t a = k + 1; !p.minutes && a < pieces.size(); ++a) {
            if (!is_code(pieces[a])) continue;
            p.minutes = (pieces[a].kind == DatePiece::Kind::Letter || pieces[a].kind == DatePiece::Kind::Elapsed) &&
                        pieces[a].letter == 's';
            break;
        }
    }
}

// Quoted texts and "\x" are literal; so is every character that is no code letter.
std::vector<DatePiece> date_pieces(std::string_view code) {
    std::vector<DatePiece> out;
    const auto literal = [&](std::string_view t) {
        if (out.empty() || out.back().kind != DatePiece::Kind::Literal) out.push_back({});
        out.back().text.append(t);
    };
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        const char lower = ascii_lower(c);
        const std::string_view rest = code.substr(i);
        if (c == '"') {
            const std::size_t end = code.find('"', i + 1);
            const std::size_t stop = end == std::string_view::npos ? code.size() : end;
            literal(code.substr(i + 1, stop - i - 1));
            i = std::min(code.size(), stop + 1);
        } else if (c == '\\' && i + 1 < code.size()) {
            literal(code.substr(i + 1, 1));
            i += 2;
        } else if (starts_with_ci(rest, "am/pm") || starts_with_ci(rest, "a/p")) {
            const std::size_t n = starts_with_ci(rest, "am/pm") ? 5 : 3;
            out.push_back({DatePiece::Kind::Meridiem, 0, 0, false, std::string(code.substr(i, n))});
            i += n;
        } else if (c == '[' && rest.size() >= 3 && std::string_view("hms").find(ascii_lower(rest[1])) != std::string_view::npos &&
                   rest.find_first_not_of(rest[1], 1) != std::string_view::npos &&
                   rest[rest.find_first_not_of(rest[1], 1)] == ']') {
            const std::size_t close = rest.find_first_not_of(rest[1], 1);
            out.push_back({DatePiece::Kind::Elapsed, ascii_lower(rest[1]), close - 1, false, {}});
            i += close + 1;
        } else if (std::string_view("ymdhs").find(lower) != std::string_view::npos) {
            std::size_t run = 1;
            while (i + run < code.size() && ascii_lower(code[i + run]) == lower) ++run;
            out.push_back({DatePiece::Kind::Letter, lower, run, false, {}});
            i += run;
        } else {
            literal(code.substr(i, 1));
            ++i;
        }
    }
    mark_minutes(out);
    return out;
}

bool shows_date(const std::vector<DatePiece>& pieces) {
    return std::ranges::any_of(pieces, [](const DatePiece& p) {
        return p.kind == DatePiece::Kind::Letter && (p.letter == 'y' || p.letter == 'd' || (p.letter == 'm' && !p.minutes));
    });
}

bool is_date_time_code(const std::vector<DatePiece>& pieces, bool digit_placeholders) {
    return std::ranges::any_of(pieces, [&](const DatePiece& p) {
        switch (p.kind) {
            case DatePiece::Kind::Literal: return false;
            case DatePiece::Kind::Letter: return p.letter != 'm' || p.minutes || !digit_placeholders;
            default: return true;
        }
    });
}

void append_padded(std::string& out, std::int64_t n, std::size_t width) {
    fmt::format_to(std::back_inserter(out), "{:0{}}", n, width);
}

void append_date_letter(std::string& out, const DatePiece& p, const CivilDate& date, std::int64_t seconds,
                        bool twelve_hours) {
    switch (p.letter) {
        case 'y':
            if (p.run <= 2) {
                append_padded(out, ((date.year % 100) + 100) % 100, 2);
            } else {
                append_padded(out, date.year, 4);
            }
            break;
        case 'm':
            if (p.minutes) {
                append_padded(out, seconds % 3600 / 60, p.run);
            } else if (p.run <= 2) {
                append_padded(out, date.month, p.run);
            } else {
                out += (p.run == 3 ? kMonthAbbreviations : kMonthNames)[date.month - 1];
            }
            break;
        case 'd':
            if (p.run <= 2) {
                append_padded(out, date.day, p.run);
            } else {
                out += (p.run == 3 ? kWeekdayAbbreviations : kWeekdayNames)[weekday_from_monday(date)];
            }
            break;
        case 'h': {
            const std::int64_t hour = seconds / 3600;
            const std::int64_t shown = twelve_hours ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            append_padded(out, shown, std::min<std::size_t>(p.run, 2));
            break;
        }
        case 's': append_padded(out, seconds % 60, std::min<std::size_t>(p.run, 2)); break;
        default: break;
    }
}

// The serial under a date and time code; nothing when the code shows a date and the serial is
// no date, or when the serial is negative (a time before the first day).
std::optional<std::string> format_date_time(double serial, const std::vector<DatePiece>& pieces) {
    if (!std::isfinite(serial) || serial < 0.0) return std::nullopt;
    // Whole seconds, rounded: 0.99999999 is the next midnight.
    const double total_seconds = std::round(serial * 86400.0);
    const double day = std::floor(total_seconds / 86400.0);
    const auto seconds = static_cast<std::int64_t>(total_seconds - day * 86400.0);
    CivilDate date{1900, 1, 1};
    if (shows_date(pieces)) {
        const auto d = serial_to_date(day);
        if (!d) return std::nullopt;
        date = *d;
    }
    const bool twelve_hours =
        std::ranges::any_of(pieces, [](const DatePiece& p) { return p.kind == DatePiece::Kind::Meridiem; });
    std::string out;
    for (const DatePiece& p : pieces) {
        switch (p.kind) {
            case DatePiece::Kind::Literal: out += p.text; break;
            case DatePiece::Kind::Meridiem: {
                const bool pm = seconds >= 12 * 3600;
                const std::string_view marker = p.text;
                if (marker.size() == 3) {
                    out.push_back(pm ? marker[2] : marker[0]);
                } else {
                    out.append(pm ? marker.substr(3, 2) : marker.substr(0, 2));
                }
                break;
            }
            case DatePiece::Kind::Elapsed: {
                const double unit = p.letter == 'h' ? 3600.0 : p.letter == 'm' ? 60.0 : 1.0;
                append_padded(out, static_cast<std::int64_t>(std::floor(total_seconds / unit)), p.run);
                break;
            }
            case DatePiece::Kind::Letter: append_date_letter(out, p, date, seconds, twelve_hours); break;
        }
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
    // A code holding both separators with the comma last is written the display form's way
    // ("#.##0,00": "." groups, "," marks the decimals); read it as the file form's.
    const std::size_t last_comma = placeholders.rfind(',');
    const std::size_t last_point = placeholders.rfind('.');
    if (last_comma != std::string::npos && last_point != std::string::npos && last_comma > last_point) {
        for (char& c : placeholders) c = c == '.' ? ',' : c == ',' ? '.' : c;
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
    // Every "0" before the decimal point asks for one integer digit at least: "000" writes 5 as
    // 005.
    const std::size_t integer_zeros = static_cast<std::size_t>(
        std::count(placeholders.begin(), placeholders.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                    placeholders.find('.'), placeholders.size())),
                   '0'));
    std::string digits = format_fixed(number, static_cast<std::uint16_t>(decimals), false);
    {
        const std::size_t sign = digits.starts_with('-') ? 1 : 0;
        const std::size_t comma = std::min(digits.find(','), digits.size());
        std::string whole = digits.substr(sign, comma - sign);
        if (whole == "0" && integer_zeros == 0 && decimals > 0) whole.clear();  // "#.00" writes 0.5 as ,50
        if (whole.size() < integer_zeros) whole.insert(0, integer_zeros - whole.size(), '0');
        std::string grouped;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            if (thousands && i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back('.');
            grouped.push_back(whole[i]);
        }
        digits = digits.substr(0, sign) + grouped + digits.substr(comma);
    }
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

    const bool digit_placeholders = code->find_first_of("#0") != std::string::npos;
    const std::vector<DatePiece> pieces = date_pieces(*code);
    if (is_date_time_code(pieces, digit_placeholders)) {
        // A number that is no date (a date code under 1, a negative time) is formatted as a
        // number instead.
        if (auto shown = format_date_time(number, pieces)) return EvalValue::text(std::move(*shown));
    }
    return EvalValue::text(format_number(number, *code));
}

constexpr FunctionEntry kEntries[] = {{"TEXT", text}};

}  // namespace

std::span<const FunctionEntry> text_format() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
