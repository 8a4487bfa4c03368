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

double round_decimal(double x, int digits, DecimalRounding mode) {
    if (!std::isfinite(x) || x == 0.0) return x;
    // The shortest digits and the exponent of the first one: x = 0.d1 d2 ... × 10^(exponent + 1).
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    std::string_view shortest(buf, res.ptr);
    std::size_t e = shortest.find('e');
    std::string mantissa(shortest.substr(0, e));
    const auto exponent_of = [](std::string_view text) {
        int out = 0;
        if (text.starts_with('+')) text.remove_prefix(1);
        std::from_chars(text.data(), text.data() + text.size(), out);
        return out;
    };
    int exponent = exponent_of(shortest.substr(e + 1));
    std::erase(mantissa, '.');
    if (mantissa.size() > 15 && mode != DecimalRounding::HalfAway) {
        // 16 or 17 digits: the noise of binary arithmetic (0.1+0.2 is 0.30000000000000004),
        // which must not push a number up or down past a decimal it shows as. Rounding half
        // away keeps every digit: 0.49999999999999994 is below the half.
        const std::string cut = fmt::format("{:.14e}", std::fabs(x));
        e = cut.find('e');
        mantissa = cut.substr(0, e);
        std::erase(mantissa, '.');
        exponent = exponent_of(std::string_view(cut).substr(e + 1));
    }
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    const long keep = static_cast<long>(exponent) + digits + 1;  // digits kept of the mantissa
    if (keep >= static_cast<long>(mantissa.size())) {
        // Nothing cut: the decimal form itself (15 significant digits at most).
        double out = 0.0;
        const std::string text = mantissa + "e" + std::to_string(exponent - static_cast<int>(mantissa.size()) + 1);
        std::from_chars(text.data(), text.data() + text.size(), out);
        return x < 0.0 ? -out : out;
    }
    std::string kept = keep > 0 ? mantissa.substr(0, static_cast<std::size_t>(keep)) : std::string();
    bool up = false;
    switch (mode) {
        case DecimalRounding::HalfAway: up = keep >= 0 && mantissa[static_cast<std::size_t>(keep)] >= '5'; break;
        case DecimalRounding::TowardZero: up = false; break;
        case DecimalRounding::AwayFromZero: up = true; break;  // a digit cut off is never 0 (no trailing zeros)
    }
    if (up) {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }
    if (kept.empty()) return 0.0;
    double out = 0.0;
    const std::string text = kept + "e" + std::to_string(-digits);
    std::from_chars(text.data(), text.data() + text.size(), out);
    return x < 0.0 ? -out : out;
}

double round_half_away(double x) { return x >= 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); }

}  // namespace ondrel::sheets::formula
