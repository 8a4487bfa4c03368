// Lookup and choice functions.
// Names of this group:
// CHOOSE, IFNA, INDEX, MATCH, OFFSET, SWITCH, XMATCH.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> lookup_choice() { return {}; }

}  // namespace ondrel::sheets::formula::functions
