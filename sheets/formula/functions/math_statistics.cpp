// Math and statistics functions.
// Names of this group:
// CEILING, COVAR, COVAR.P, COVAR.S, DEGREES, PRODUCT, QUARTILE, QUARTILE.INC, RADIANS, ROUNDUP,
// COVARIANCE.P, COVARIANCE.S.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> math_statistics() { return {}; }

}  // namespace ondrel::sheets::formula::functions
