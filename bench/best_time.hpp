#pragma once
// The best wall-clock time of a few runs of the same work, in milliseconds.
#include <algorithm>
#include <chrono>

namespace ondrel::bench {

template <class F>
double best_ms(int iterations, F&& f) {
    double best = 1e300;
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace ondrel::bench
