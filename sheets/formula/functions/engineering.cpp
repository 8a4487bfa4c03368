// Engineering functions: integers between decimal and base-2, base-8 and base-16 text, bit
// operations on non-negative integers, DELTA and GESTEP, parity, and CONVERT between units.
//
// Based texts are at most ten digits; a text of exactly the base's width whose top bit is set is
// the two's complement of a negative number (ten ones in base 2 are -1), and negative numbers are
// written back the same way, always in full width.
#include "core/float.hpp"
#include "core/text/utf8.hpp"
#include "sheets/formula/arguments.hpp"
#include "sheets/formula/functions/groups.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::sheets::formula::functions {
namespace {

EvalValue error(ErrorValue e) { return EvalValue::error(e); }

struct RadixSpec {
    int radix;
    int bits;
    std::int64_t lowest;
    std::int64_t highest;
};

constexpr RadixSpec kBinary{2, 10, -512, 511};
constexpr RadixSpec kOctal{8, 30, -536870912, 536870911};
constexpr RadixSpec kHex{16, 40, -549755813888, 549755813887};

// Ten digits at most: the widest base (16, 40 bits) needs ten.
constexpr std::size_t kMaxDigits = 10;

// Pad widths beyond this are refused: the width is a user's number, and a padded text of
// millions of zeros is no base text anyone wants.
constexpr double kMaxPlaces = 65535.0;

constexpr double kBitLimit = 281474976710655.0;  // 2^48 - 1
constexpr double kShiftResultLimit = 9007199254740992.0;  // 2^53
constexpr double kMaxShift = 53.0;

std::string radix_text(std::uint64_t value, int radix) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    if (value == 0) return "0";
    std::string out;
    while (value > 0) {
        out.insert(out.begin(), kDigits[value % static_cast<std::uint64_t>(radix)]);
        value /= static_cast<std::uint64_t>(radix);
    }
    return out;
}

int digit_value(char c, int radix) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (radix == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (radix == 16 && (c < '0' || c > '9')) return -1;
    return c - '0';
}

std::expected<std::int64_t, ErrorValue> read_based_text(std::string_view text, const RadixSpec& base) {
    text = text::trim(text);
    if (text.empty()) return 0;
    if (text.size() > kMaxDigits) return std::unexpected(ErrorValue::Num);
    std::int64_t value = 0;
    for (char c : text) {
        const int d = digit_value(c, base.radix);
        if (d < 0 || d >= base.radix) return std::unexpected(ErrorValue::Num);
        value = value * base.radix + d;
    }
    if ((value >> (base.bits - 1)) & 1) value -= std::int64_t{1} << base.bits;
    return value;
}

// Two's complement of the target's width: always the full width, places ignored.
std::string negative_text(std::int64_t value, const RadixSpec& target) {
    return radix_text(static_cast<std::uint64_t>(value + (std::int64_t{1} << target.bits)), target.radix);
}

// Places below 1 (or not a number) leave the digits as they are; a width narrower than the
// digits is #NUM!.
std::expected<std::string, ErrorValue> padded(std::string digits, double places) {
    if (!(places >= 1.0) || !std::isfinite(places)) return digits;
    if (places > kMaxPlaces) return std::unexpected(ErrorValue::Num);
    const auto width = static_cast<std::size_t>(std::trunc(places));
    if (width < digits.size()) return std::unexpected(ErrorValue::Num);
    digits.insert(0, width - digits.size(), '0');
    return digits;
}

EvalValue text_result(std::expected<std::string, ErrorValue> text) {
    return text ? EvalValue::text(std::move(*text)) : error(text.error());
}

// BIN2DEC, OCT2DEC, HEX2DEC: exactly one argument.
template <const RadixSpec& Source>
EvalResult to_decimal(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto text = argument_code_text(args, 0, ctx);
    if (!text) return error(text.error());
    const auto value = read_based_text(*text, Source);
    if (!value) return error(value.error());
    return EvalValue::number(static_cast<double>(*value));
}

// DEC2BIN, DEC2OCT, DEC2HEX: number, [places].
template <const RadixSpec& Target>
EvalResult from_decimal(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return error(ErrorValue::Value);
    const auto n = arg_number(args, 0, ctx);
    if (!n) return error(n.error());
    if (!std::isfinite(*n)) return error(ErrorValue::Num);
    const std::int64_t value = saturating_cast<std::int64_t>(*n);
    if (value < Target.lowest || value > Target.highest) return error(ErrorValue::Num);
    if (value < 0) return EvalValue::text(negative_text(value, Target));
    std::string digits = radix_text(static_cast<std::uint64_t>(value), Target.radix);
    if (args.size() < 2) return EvalValue::text(std::move(digits));
    const auto places = arg_number(args, 1, ctx);
    if (!places) return error(places.error());
    return text_result(padded(std::move(digits), *places));
}

// BIN2OCT, BIN2HEX, OCT2BIN, OCT2HEX, HEX2BIN, HEX2OCT: text, [places]. The places argument is
// read before the range is checked, so its failure wins even for a negative value.
template <const RadixSpec& Source, const RadixSpec& Target>
EvalResult between_bases(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return error(ErrorValue::Value);
    const auto text = argument_code_text(args, 0, ctx);
    if (!text) return error(text.error());
    const auto value = read_based_text(*text, Source);
    if (!value) return error(value.error());
    double places = 0.0;
    if (args.size() == 2) {
        const auto p = arg_number(args, 1, ctx);
        if (!p) return error(p.error());
        places = *p;
    }
    if (*value < Target.lowest || *value > Target.highest) return error(ErrorValue::Num);
    if (*value < 0) return EvalValue::text(negative_text(*value, Target));
    return text_result(padded(radix_text(static_cast<std::uint64_t>(*value), Target.radix), places));
}

std::expected<double, ErrorValue> finite_number(std::span<const Expr> args, std::size_t index, const EvalContext& ctx) {
    const auto n = arg_number(args, index, ctx);
    if (!n) return n;
    if (!std::isfinite(*n)) return std::unexpected(ErrorValue::Num);
    return n;
}

enum class BitOp { And, Or, Xor };

template <BitOp Op>
EvalResult bitwise(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto a = finite_number(args, 0, ctx);
    if (!a) return error(a.error());
    const auto b = finite_number(args, 1, ctx);
    if (!b) return error(b.error());
    const std::int64_t x = saturating_cast<std::int64_t>(*a);
    const std::int64_t y = saturating_cast<std::int64_t>(*b);
    if (x < 0 || y < 0 || x > static_cast<std::int64_t>(kBitLimit) || y > static_cast<std::int64_t>(kBitLimit)) {
        return error(ErrorValue::Num);
    }
    const std::int64_t r = Op == BitOp::And ? (x & y) : Op == BitOp::Or ? (x | y) : (x ^ y);
    return EvalValue::number(static_cast<double>(r));
}

// BITLSHIFT and BITRSHIFT work on one left-shift amount; the right shift negates it.
template <int Direction>
EvalResult bit_shift(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 2) return error(ErrorValue::Value);
    const auto n = finite_number(args, 0, ctx);
    if (!n) return error(n.error());
    const auto shift = finite_number(args, 1, ctx);
    if (!shift) return error(shift.error());
    const double value = std::trunc(*n);
    const double amount = std::trunc(*shift) * Direction;
    if (value < 0.0 || value > kBitLimit || std::fabs(amount) > kMaxShift) return error(ErrorValue::Num);
    const auto bits = static_cast<std::uint64_t>(value);
    if (amount < 0.0) return EvalValue::number(static_cast<double>(bits >> static_cast<int>(-amount)));
    // Up to 2^101 before the check: computed as a power-of-two scaling, which is exact.
    const double shifted = std::ldexp(value, static_cast<int>(amount));
    if (shifted > kShiftResultLimit) return error(ErrorValue::Num);
    return EvalValue::number(shifted);
}

std::expected<double, ErrorValue> second_or_zero(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() < 2) return 0.0;
    return arg_number(args, 1, ctx);
}

EvalResult delta(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return error(ErrorValue::Value);
    const auto a = arg_number(args, 0, ctx);
    if (!a) return error(a.error());
    const auto b = second_or_zero(args, ctx);
    if (!b) return error(b.error());
    return EvalValue::number(*a == *b ? 1.0 : 0.0);
}

EvalResult gestep(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.empty() || args.size() > 2) return error(ErrorValue::Value);
    const auto a = arg_number(args, 0, ctx);
    if (!a) return error(a.error());
    const auto step = second_or_zero(args, ctx);
    if (!step) return error(step.error());
    return EvalValue::number(*a >= *step ? 1.0 : 0.0);
}

template <bool Odd>
EvalResult parity(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 1) return error(ErrorValue::Value);
    const auto n = finite_number(args, 0, ctx);
    if (!n) return error(n.error());
    const bool odd = (saturating_cast<std::int64_t>(*n) & 1) != 0;
    return EvalValue::boolean(odd == Odd);
}

enum class Quantity { Length, Mass, Time };

struct Unit {
    std::string_view name;
    Quantity quantity;
    double factor;  // to the quantity's base unit (metre, gram, second)
};

constexpr std::array kUnits = {
    Unit{"m", Quantity::Length, 1.0},
    Unit{"km", Quantity::Length, 1000.0},
    Unit{"cm", Quantity::Length, 0.01},
    Unit{"mm", Quantity::Length, 0.001},
    Unit{"mi", Quantity::Length, 1609.344},
    Unit{"yd", Quantity::Length, 0.9144},
    Unit{"ft", Quantity::Length, 0.3048},
    Unit{"in", Quantity::Length, 0.0254},
    Unit{"g", Quantity::Mass, 1.0},
    Unit{"kg", Quantity::Mass, 1000.0},
    Unit{"mg", Quantity::Mass, 0.001},
    Unit{"lbm", Quantity::Mass, 453.59237},
    Unit{"ozm", Quantity::Mass, 28.349523125},
    Unit{"s", Quantity::Time, 1.0},
    Unit{"sec", Quantity::Time, 1.0},
    Unit{"mn", Quantity::Time, 60.0},
    Unit{"min", Quantity::Time, 60.0},
    Unit{"hr", Quantity::Time, 3600.0},
    Unit{"d", Quantity::Time, 86400.0},
    Unit{"day", Quantity::Time, 86400.0},
    Unit{"yr", Quantity::Time, 31557600.0},  // the Julian year of 365.25 days
};

const Unit* find_unit(std::string_view name) {
    for (const Unit& u : kUnits) {
        if (u.name == name) return &u;
    }
    return nullptr;
}

enum class Scale { Celsius, Fahrenheit, Kelvin };

std::optional<Scale> temperature_scale(std::string_view name) {
    if (name == "C" || name == "cel") return Scale::Celsius;
    if (name == "F" || name == "fah") return Scale::Fahrenheit;
    if (name == "K" || name == "kel") return Scale::Kelvin;
    return std::nullopt;
}

double to_celsius(double x, Scale from) {
    switch (from) {
        case Scale::Celsius: return x;
        case Scale::Fahrenheit: return (x - 32.0) * 5.0 / 9.0;
        case Scale::Kelvin: return x - 273.15;
    }
    return x;
}

double from_celsius(double c, Scale to) {
    switch (to) {
        case Scale::Celsius: return c;
        case Scale::Fahrenheit: return c * 9.0 / 5.0 + 32.0;
        case Scale::Kelvin: return c + 273.15;
    }
    return c;
}

// CONVERT (CONVERTER): number, from unit, to unit; unit texts are matched exactly, case and
// spaces included.
EvalResult convert(std::span<const Expr> args, const EvalContext& ctx) {
    if (args.size() != 3) return error(ErrorValue::Value);
    const auto n = arg_number(args, 0, ctx);
    if (!n) return error(n.error());
    const auto from = argument_code_text(args, 1, ctx);
    if (!from) return error(from.error());
    const auto to = argument_code_text(args, 2, ctx);
    if (!to) return error(to.error());
    const auto from_scale = temperature_scale(*from);
    const auto to_scale = temperature_scale(*to);
    if (from_scale && to_scale) return EvalValue::number(from_celsius(to_celsius(*n, *from_scale), *to_scale));
    const Unit* a = find_unit(*from);
    const Unit* b = find_unit(*to);
    if (!a || !b || a->quantity != b->quantity) return error(ErrorValue::NotAvailable);
    return EvalValue::number(*n * a->factor / b->factor);
}

constexpr FunctionEntry kEntries[] = {
    {"BIN2DEC", to_decimal<kBinary>},
    {"OCT2DEC", to_decimal<kOctal>},
    {"HEX2DEC", to_decimal<kHex>},
    {"DEC2BIN", from_decimal<kBinary>},
    {"DEC2OCT", from_decimal<kOctal>},
    {"DEC2HEX", from_decimal<kHex>},
    {"BIN2OCT", between_bases<kBinary, kOctal>},
    {"BIN2HEX", between_bases<kBinary, kHex>},
    {"OCT2BIN", between_bases<kOctal, kBinary>},
    {"OCT2HEX", between_bases<kOctal, kHex>},
    {"HEX2BIN", between_bases<kHex, kBinary>},
    {"HEX2OCT", between_bases<kHex, kOctal>},
    {"BITAND", bitwise<BitOp::And>},
    {"BITOR", bitwise<BitOp::Or>},
    {"BITXOR", bitwise<BitOp::Xor>},
    {"BITLSHIFT", bit_shift<1>},
    {"BITRSHIFT", bit_shift<-1>},
    {"DELTA", delta},
    {"GESTEP", gestep},
    {"ISODD", parity<true>},
    {"ISEVEN", parity<false>},
    {"CONVERT", convert},
};

}  // namespace

std::span<const FunctionEntry> engineering() { return kEntries; }

}  // namespace ondrel::sheets::formula::functions
