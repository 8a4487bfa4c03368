// Depreciation and counting functions.
// Names of this group:
// COMBIN, DB, DDB, FACT, PERMUT, QUOTIENT, SLN, SYD.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> depreciation_counting() { return {}; }

}  // namespace ondrel::sheets::formula::functions
