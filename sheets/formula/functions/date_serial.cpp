// Date serial numbers and DAY, MONTH, YEAR, DATEVALUE, TIMEVALUE.
// Names of this group:
// DATEVALUE, DAY, MONTH, TIMEVALUE, YEAR.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> date_serial() { return {}; }

}  // namespace ondrel::sheets::formula::functions
