// Workday calendars and day counts.
// Names of this group:
// DAYS360, ISOWEEKNUM, NETWORKDAYS.INTL, WORKDAY.INTL.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> workday() { return {}; }

}  // namespace ondrel::sheets::formula::functions
