// Lookup and reference functions.
// Names of this group:
// ADDRESS, HLOOKUP, INDIRECT, VLOOKUP, XLOOKUP.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> lookup_reference() { return {}; }

}  // namespace ondrel::sheets::formula::functions
