#include "render/float.hpp"

#include <fmt/format.h>

#include <cmath>
#include <iterator>

#include "core/float.hpp"

namespace ondrel::render {

std::int64_t round_to_i64(double value) { return saturating_cast<std::int64_t>(std::round(value)); }

void append_fixed(std::string& out, double value, int decimals) {
    const std::size_t start = out.size();
    fmt::format_to(std::back_inserter(out), "{:.{}f}", value, decimals);
    // "-0.00": every digit written is zero, so the sign carries no information.
    if (out[start] == '-' && out.find_first_of("123456789", start) == std::string::npos) {
        out.erase(start, 1);
    }
}

}  // namespace ondrel::render
