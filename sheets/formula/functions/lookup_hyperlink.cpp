// LOOKUP, HYPERLINK and FORMULATEXT.
// Names of this group:
// FORMULATEXT, HYPERLINK, LOOKUP.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> lookup_hyperlink() { return {}; }

}  // namespace ondrel::sheets::formula::functions
