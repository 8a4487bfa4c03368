// Math and trigonometric functions.
// Names of this group:
// ATAN, ATAN2, COS, EXP, FLOOR, MROUND, POWER, RAND, ROUND, SIN, SQRT, SUMSQ, TAN, COSH, SINH,
// TANH.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> math_trig() { return {}; }

}  // namespace ondrel::sheets::formula::functions
