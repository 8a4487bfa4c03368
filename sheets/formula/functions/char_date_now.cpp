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

EvalResult date(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return EvalValue::error(ErrorValue::Value);
    std::uint64_t parts[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto n = arg_whole_number(args, i, ctx);
        if (!n) return EvalValue::error(n.error());
        parts[i] = *n;
    }
    // Two-digit and other short years are read as years after 1900 (99 is 1999, 1899 is 3799).
    const std::uint64_t year = parts[0] < 1900 ? parts[0] + 1900 : parts[0];
    if (year > static_cast<std::uint64_t>(time::kMaxYear) || parts[1] > 12 || parts[2] > 31) {
        return EvalValue::error(ErrorValue::Num);
    }
    // No carrying: month 13 or day 32 is an error, not the next year or month.
    const CivilDate d{static_cast<std::int32_t>(year), static_cast<std::uint32_t>(parts[1]),
                      static_cast<std::uint32_t>(parts[2])};
    if (!time::is_valid_date(d)) return EvalValue::error(ErrorValue::Num);
    const std::int64_t serial = date_to_serial(d);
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
