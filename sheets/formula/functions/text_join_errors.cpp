// Text joining and error-handling functions.
// Names of this group:
// IFERROR, REPLACE, TEXTJOIN.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> text_join_errors() { return {}; }

}  // namespace ondrel::sheets::formula::functions
