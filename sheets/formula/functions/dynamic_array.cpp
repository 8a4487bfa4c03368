// Dynamic array functions and spill support.
// Names of this group:
// FILTER, SEQUENCE, SORT, SORTBY, UNIQUE.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> dynamic_array() { return {}; }

}  // namespace ondrel::sheets::formula::functions
