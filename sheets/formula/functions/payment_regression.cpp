// Payment, cash-flow and regression functions.
// Names of this group:
// IRR, NPV, PMT, STDEV, STDEV.S, VAR, VAR.S, INTERCEPT, SLOPE, STEYX.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> payment_regression() { return {}; }

}  // namespace ondrel::sheets::formula::functions
