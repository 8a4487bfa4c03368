// Exclusive percentiles and PERCENTRANK.
// Names of this group:
// PERCENTILE.EXC, PERCENTRANK, PERCENTRANK.INC, QUARTILE.EXC.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> exclusive_percentiles() { return {}; }

}  // namespace ondrel::sheets::formula::functions
