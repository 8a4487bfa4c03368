// Matrix functions.
// Names of this group:
// MDETERM, MINVERSE, MMULT, TRANSPOSE.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> matrix() { return {}; }

}  // namespace ondrel::sheets::formula::functions
