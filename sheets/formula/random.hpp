#pragma once
// The random source of RAND and RANDBETWEEN: one SplitMix64 output per call.
//
// With the context's seed set, every call gives the output of that seed, so tests and replays
// are deterministic. Without one, the seed is not read from the clock at each call (cells
// evaluated at once on several threads would then share a nanosecond, hence a value): a
// process-wide SplitMix64 stream, started once from the clock, hands every call its own state,
// so no two calls in a process draw from the same seed.
#include "sheets/formula/context.hpp"

#include <cstdint>

namespace ondrel::sheets::formula {

// The SplitMix64 output of a seed: the seed advanced once by the golden-ratio increment, then
// the mixing function (64-bit, wrapping).
std::uint64_t splitmix64(std::uint64_t seed);

std::uint64_t random_draw(const EvalContext& ctx);
// A draw as a double in [0, 1): its top 53 bits times 2^-53.
double random_unit(const EvalContext& ctx);

}  // namespace ondrel::sheets::formula
