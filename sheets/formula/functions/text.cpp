// Text functions.
// Names of this group:
// CLEAN, DOLLAR, EXACT, FIND, FIXED, LEFT, REPT, RIGHT, SEARCH, VALUE.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> text_functions() { return {}; }

}  // namespace ondrel::sheets::formula::functions
