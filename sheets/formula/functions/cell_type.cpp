// CELL, TYPE and N.
// Names of this group:
// CELL, N, TYPE.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> cell_type() { return {}; }

}  // namespace ondrel::sheets::formula::functions
