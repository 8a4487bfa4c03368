// Financial functions.
// Names of this group:
// CUMIPMT, CUMPRINC, EFFECT, IPMT, MIRR, NOMINAL, NPER, PPMT, RATE, XIRR, XNPV.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> financial() { return {}; }

}  // namespace ondrel::sheets::formula::functions
