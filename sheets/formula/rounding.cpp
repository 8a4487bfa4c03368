#include "sheets/formula/rounding.hpp"

#include "sheets/formula/arguments.hpp"

#include <algorithm>
#include <cmath>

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

double round_half_away(double x) { return x >= 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); }

}  // namespace ondrel::sheets::formula
