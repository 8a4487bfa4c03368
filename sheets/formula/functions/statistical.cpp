// Statistical functions.
// Names of this group:
// CORREL, COUNTA, LARGE, MEDIAN, MODE, MODE.SNGL, RANK, RANK.EQ, SMALL, STDEV.P, VAR.P, PEARSON.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> statistical() { return {}; }

}  // namespace ondrel::sheets::formula::functions
