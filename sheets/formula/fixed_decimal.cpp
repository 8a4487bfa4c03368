#include "sheets/formula/fixed_decimal.hpp"

#include "sheets/formula/rounding.hpp"

#include <fmt/format.h>

#include <cmath>

namespace ondrel::sheets::formula {

std::string format_fixed(double x, std::uint16_t decimals, bool thousands) {
    std::string out;
    if (x < 0.0) out.push_back('-');
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return out + "inf";
    // Rounded on its decimal form (2.675 to 2.68); beyond 15 decimals a double has nothing left
    // to round and is written as it is.
    const double rounded = std::fabs(decimals <= 15 ? round_decimal(x, decimals) : x);
    const std::string plain = fmt::format("{:.{}f}", rounded, decimals);
    const std::size_t point = decimals > 0 ? plain.find('.') : plain.size();
    const std::string_view digits(plain.data(), point);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (thousands && i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
        out.push_back(digits[i]);
    }
    if (decimals > 0) {
        out.push_back(',');
        out.append(plain, point + 1);
    }
    return out;
}

}  // namespace ondrel::sheets::formula
