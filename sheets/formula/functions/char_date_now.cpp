// CHAR, CODE, DATE, DAYS and NOW.
// Names of this group:
// CHAR, CODE, DATE, DAYS, NOW.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> char_date_now() { return {}; }

}  // namespace ondrel::sheets::formula::functions
