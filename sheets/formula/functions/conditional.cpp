// Conditional aggregation functions.
// Names of this group:
// AVERAGEIF, AVERAGEIFS, MAXIFS, MINIFS, SUMIF, SUMIFS.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> conditional_aggregation() { return {}; }

}  // namespace ondrel::sheets::formula::functions
