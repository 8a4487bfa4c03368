// Regression and paired sums.
// Names of this group:
// FORECAST, FORECAST.LINEAR, LINEST, RSQ, SUMX2MY2, SUMX2PY2, SUMXMY2, TREND.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> regression() { return {}; }

}  // namespace ondrel::sheets::formula::functions
