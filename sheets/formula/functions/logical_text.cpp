// Logical and text functions of the dispatcher.
// Names of this group:
// CONCAT, CONCATENATE, IF, ISREF, LEN, MID, NA, NUMBERVALUE, OR, PI, T, UPPER.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> logical_text() { return {}; }

}  // namespace ondrel::sheets::formula::functions
