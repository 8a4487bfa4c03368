// Rounding, logarithm, trigonometric, SUMPRODUCT and text-case functions.
// Names of this group:
// ACOS, ASIN, CEILING.MATH, FLOOR.MATH, LN, LOG10, LOWER, PROPER, ROUNDDOWN, SIGN, SUBSTITUTE,
// SUMPRODUCT, TRIM, TRUNC.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> rounding_trig() { return {}; }

}  // namespace ondrel::sheets::formula::functions
