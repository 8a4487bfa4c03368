#pragma once
// The moments of a list of (x, y) pairs behind the least-squares line: INTERCEPT, SLOPE, STEYX,
// RSQ, FORECAST, TREND and LINEST. Deviations are summed from the means (two passes) rather than
// from raw sums of squares, which cancel badly for data far from zero.
#include "sheets/formula/common_args.hpp"

#include <span>

namespace ondrel::sheets::formula::functions {

struct PairedMoments {
    double n = 0.0;
    double mean_x = 0.0;
    double mean_y = 0.0;
    double sxx = 0.0;
    double syy = 0.0;
    double sxy = 0.0;
};

// All sums in list order; an empty list gives NaN means.
inline PairedMoments paired_moments(std::span<const NumberPair> pairs) {
    PairedMoments m;
    m.n = static_cast<double>(pairs.size());
    for (const NumberPair& p : pairs) {
        m.mean_x += p.x;
        m.mean_y += p.y;
    }
    m.mean_x /= m.n;
    m.mean_y /= m.n;
    for (const NumberPair& p : pairs) {
        const double dx = p.x - m.mean_x;
        const double dy = p.y - m.mean_y;
        m.sxx += dx * dx;
        m.syy += dy * dy;
        m.sxy += dx * dy;
    }
    return m;
}

}  // namespace ondrel::sheets::formula::functions
