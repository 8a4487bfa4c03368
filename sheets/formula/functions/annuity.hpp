#pragma once
// The annuity arithmetic shared by PMT and the annuity family (NPER, RATE, IPMT, PPMT, CUMIPMT,
// CUMPRINC). Money paid out is negative: a loan of positive present value has negative
// payments.
#include "core/float.hpp"

#include <cmath>
#include <cstdint>

namespace ondrel::sheets::formula::functions {

// Payments fall at the beginning of each period exactly when the type, truncated to 32 bits, is
// 1; 0, 2, -1 and 0.9 all mean the end of the period.
inline bool payments_at_beginning(double type) { return saturating_cast<std::int32_t>(type) == 1; }

// Payment per period. A rate that is not exactly 0 (NaN included) uses the compound formula;
// a rate of exactly 0 divides the total evenly.
inline double annuity_payment(double rate, double nper, double pv, double fv, bool begin) {
    if (rate != 0.0 || std::isnan(rate)) {
        const double g = std::pow(1.0 + rate, nper);
        const double a = begin ? 1.0 + rate : 1.0;
        return -(fv + pv * g) * rate / ((g - 1.0) * a);
    }
    return -(fv + pv) / nper;
}

}  // namespace ondrel::sheets::formula::functions
