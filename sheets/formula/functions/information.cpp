// Information functions.
// Names of this group:
// ERROR.TYPE, INFO, ISBLANK, ISERR, ISERROR, ISFORMULA, ISLOGICAL, ISNA, ISNONTEXT, ISNUMBER,
// ISTEXT, SHEET, SHEETS.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> information() { return {}; }

}  // namespace ondrel::sheets::formula::functions
