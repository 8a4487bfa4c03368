#include "sheets/formula/random.hpp"

#include "core/time/clock.hpp"

#include <atomic>

namespace ondrel::sheets::formula {
namespace {

constexpr std::uint64_t kGoldenGamma = 0x9E37'79B9'7F4A'7C15;
// The seed used when the clock reads a time before 1970.
constexpr std::uint64_t kFallbackSeed = 1311768467463790320;

std::uint64_t clock_seed() {
    const time::UtcTime now = time::system_clock().now();
    if (now.seconds < 0) return kFallbackSeed;
    return static_cast<std::uint64_t>(now.seconds) * 1'000'000'000u + now.nanos;
}

// The state before the next unseeded draw; each draw takes its own by one atomic step.
std::atomic<std::uint64_t>& stream_state() {
    static std::atomic<std::uint64_t> state{clock_seed()};
    return state;
}

}  // namespace

std::uint64_t splitmix64(std::uint64_t seed) {
    std::uint64_t z = seed + kGoldenGamma;
    z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9;
    z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EB;
    return z ^ (z >> 31);
}

std::uint64_t random_draw(const EvalContext& ctx) {
    if (ctx.rand_seed) return splitmix64(*ctx.rand_seed);
    return splitmix64(stream_state().fetch_add(kGoldenGamma, std::memory_order_relaxed));
}

double random_unit(const EvalContext& ctx) {
    return static_cast<double>(random_draw(ctx) >> 11) * 0x1.0p-53;
}

}  // namespace ondrel::sheets::formula
