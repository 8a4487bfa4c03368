// Date arithmetic functions.
// Names of this group:
// DATEDIF, EOMONTH, WEEKDAY, WEEKNUM, WORKDAY, YEARFRAC.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> date_arithmetic() { return {}; }

}  // namespace ondrel::sheets::formula::functions
