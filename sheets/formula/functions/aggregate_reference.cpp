// Aggregate, reference and financial functions of the dispatcher.
// Names of this group:
// AVERAGE, AVG, COLUMN, COLUMNS, COUNT, FV, NETWORKDAYS, PERCENTILE, PERCENTILE.INC, PV,
// RANDBETWEEN, ROW, ROWS, SUBTOTAL.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> aggregate_reference() { return {}; }

}  // namespace ondrel::sheets::formula::functions
