// Descriptive statistics of the second dispatcher.
// Names of this group:
// AVEDEV, AVERAGEA, COUNTBLANK, DEVSQ, FREQUENCY, GEOMEAN, HARMEAN, MAXA, MINA, RANK.AVG, STDEVA,
// TRIMMEAN, VARA.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> descriptive_statistics() { return {}; }

}  // namespace ondrel::sheets::formula::functions
