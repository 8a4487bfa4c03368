#include "sheets/formula/rounding.hpp"

#include "sheets/formula/arguments.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace ondrel::sheets::formula {

std::expected<int, ErrorValue> decimal_digits(double digits) {
    if (std::isnan(digits)) return std::unexpected(ErrorValue::Num);
    return static_cast<int>(std::clamp(std::trunc(digits), -15.0, 15.0));
}

std::expected<NumberAndDigits, ErrorValue> number_and_digits(std::span<const Expr> args, const EvalContext& ctx) {
    const auto x = arg_number(args, 0, ctx);
    if (!x) return std::unexpected(x.error());
    double digits = 0.0;
    if (args.size() >= 2) {
        const auto d = arg_number(args, 1, ctx);
        if (!d) return std::unexpected(d.error());
        digits = *d;
    }
    const auto p = decimal_digits(digits);
    if (!p) return std::unexpected(p.error());
    return NumberAndDigits{*x, *p};
}

namespace {

// The common case of round_decimal without writing the expansion out: |x|·10^digits is split
// exactly into p + e (e from a fused multiply-add), and the fraction of that exact product is
// compared with one half. Only when the fraction lies too near one half for that comparison to
// be sure, or the product is too large for whole numbers to be exact, is there no answer; the
// quotient k / 10^digits of the rounded whole number k is then exactly what reading the kept
// digits back would give (both are the double nearest to the same decimal).
std::optional<double> round_decimal_fast(double x, int digits) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double m = kPowers[digits];
    const double a = std::fabs(x);
    const double p = a * m;
    if (!(p < 0x1p52)) return std::nullopt;
    const double e = std::fma(a, m, -p);
    const double whole = std::floor(p);
    const double fraction = (p - whole) + e;
    if (std::fabs(fraction - 0.5) < 1e-9) return std::nullopt;
    const double k = fraction >= 0.5 ? whole + 1.0 : whole;
    const double r = k / m;
    return x < 0.0 ? -r : r;
}

}  // namespace

double round_decimal_by_text(double x, int digits) {
    const std::string text = fmt::format("{:.{}f}", std::fabs(x), digits + 17);
    const std::size_t point = text.find('.');
    std::string kept = text.substr(0, point + 1 + static_cast<std::size_t>(digits));
    const char next = text[point + 1 + static_cast<std::size_t>(digits)];
    if (next >= '5') {
        std::size_t i = kept.size();
        for (;;) {
            if (i == 0) {
                kept.insert(kept.begin(), '1');
                break;
            }
            --i;
            if (kept[i] == '.') continue;
            if (kept[i] != '9') {
                ++kept[i];
                break;
            }
            kept[i] = '0';
        }
    }
    if (digits == 0) kept.pop_back();  // the "." with nothing after it
    double out = 0.0;
    const auto [end, ec] = std::from_chars(kept.data(), kept.data() + kept.size(), out);
    if (ec != std::errc() || end != kept.data() + kept.size()) return x;
    return x < 0.0 ? -out : out;
}

double round_decimal(double x, int digits) {
    if (const auto fast = round_decimal_fast(x, digits)) return *fast;
    return round_decimal_by_text(x, digits);
}

double round_half_away(double x) { return x >= 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); }

}  // namespace ondrel::sheets::formula
