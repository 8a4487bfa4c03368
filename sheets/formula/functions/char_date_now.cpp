// CHAR (CARACT) and CODE (CÓDIGO): a character and its Unicode code point; DATE (DATA): the serial
// of a year, month and day; DAYS (DIAS): the difference of two serials; NOW (AGORA): the current
// instant as a serial, in UTC.
#include "core/float.hpp"
#include "sheets/detail/unicode.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/date_serial.hpp"
#include "sheets/formula/functions/groups.hpp"

#include <cmath>

namespace ondrel::sheets::formula::functions {
namespace {

EvalResult char_of(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto x = arg_number(args, 0, ctx);
    if (!x) return EvalValue::error(x.error());
    // 0.5 is refused before truncation; there is no code page: 128 to 255 are Unicode too.
    if (!std::isfinite(*x) || *x < 1.0) return EvalValue::error(ErrorValue::Value);
    const auto cp = saturating_cast<std::uint32_t>(*x);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return EvalValue::error(ErrorValue::Value);
    std::string out;
    detail::append_utf8(out, cp);
    return EvalValue::text(std::move(out));
}

EvalResult code_of(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return EvalValue::error(ErrorValue::Value);
    const auto text = arg_text_at(args, 0, ctx);
    if (!text) return EvalValue::error(text.error());
    if (text->empty()) return EvalValue::error(ErrorValue::Value);
    std::size_t pos = 0;
    return EvalValue::number(detail::next_code_point(*text, pos));
}

// Months beyond 12 or below 1 carry into the years, days beyond the month or below 1 into the
// months: DATE(2024,13,1) is 2025-01-01 and DATE(2024,1,0) is 2023-12-31.
EvalResult date(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return EvalValue::error(ErrorValue::Value);
    const auto year_part = arg_whole_number(args, 0, ctx);
    if (!year_part) return EvalValue::error(year_part.error());
    double carried[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto n = arg_number(args, i + 1, ctx);
        if (!n) return EvalValue::error(n.error());
        if (!std::isfinite(*n)) return EvalValue::error(ErrorValue::Num);
        carried[i] = std::trunc(*n);
    }
    // Two-digit and other short years are read as years after 1900 (99 is 1999, 1899 is 3799).
    const std::uint64_t year = *year_part < 1900 ? *year_part + 1900 : *year_part;
    // Beyond these bounds no carry can come back into the calendar.
    constexpr double kLimit = 1e12;
    if (year > static_cast<std::uint64_t>(time::kMaxYear) || std::fabs(carried[0]) > kLimit ||
        std::fabs(carried[1]) > kLimit) {
        return EvalValue::error(ErrorValue::Num);
    }
    const auto months = static_cast<std::int64_t>(year) * 12 + static_cast<std::int64_t>(carried[0]) - 1;
    const std::int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
    const auto m = static_cast<std::uint32_t>(months - y * 12 + 1);
    if (y > time::kMaxYear || y < 0) return EvalValue::error(ErrorValue::Num);
    const CivilDate first{static_cast<std::int32_t>(y), m, 1};
    const auto d = time::civil_from_days(time::days_from_civil(first) + static_cast<std::int64_t>(carried[1]) - 1);
    if (!d || d->year > time::kMaxYear) return EvalValue::error(ErrorValue::Num);
    const std::int64_t serial = date_to_serial(*d);
    if (serial <= 0) return EvalValue::error(ErrorValue::Num);
    return EvalValue::number(static_cast<double>(serial));
}

EvalResult days(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return EvalValue::error(ErrorValue::Value);
    const auto end = arg_number(args, 0, ctx);
    if (!end) return EvalValue::error(end.error());
    const auto start = arg_number(args, 1, ctx);
    if (!start) return EvalValue::error(start.error());
    return EvalValue::number(std::trunc(*end) - std::trunc(*start));
}

EvalResult now(std::span<const Expr> args, const EvalContext& ctx) {
    if (!args.empty()) return EvalValue::error(ErrorValue::Value);
    const auto serial = now_serial(ctx);
    if (!serial) return EvalValue::error(serial.error());
    return EvalValue::number(*serial);
}

constexpr FunctionEntry kEntries[] = {
    {"CHAR", char_of}, {"CODE", code_of}, {"DATE", date}, {"DAYS", days}, {"NOW", now},
};

}  // namespace

std::span<const FunctionEntry> char_date_now() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
