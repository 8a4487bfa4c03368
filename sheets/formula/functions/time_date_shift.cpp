// Time-of-day and date-shift functions.
// Names of this group:
// EDATE, HOUR, MINUTE, SECOND, TIME, TODAY.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> time_date_shift() { return {}; }

}  // namespace ondrel::sheets::formula::functions
