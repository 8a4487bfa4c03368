// TEXT value formatting.
// Names of this group:
// TEXT.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> text_format() { return {}; }

}  // namespace ondrel::sheets::formula::functions
