// Engineering functions.
// Names of this group:
// BIN2DEC, BIN2HEX, BIN2OCT, BITAND, BITLSHIFT, BITOR, BITRSHIFT, BITXOR, CONVERT, DEC2BIN,
// DEC2HEX, DEC2OCT, DELTA, GESTEP, HEX2BIN, HEX2DEC, HEX2OCT, ISEVEN, ISODD, OCT2BIN, OCT2DEC,
// OCT2HEX.
// None is implemented yet: the dispatcher answers #NAME? for them until their entries are added
// here.
#include "sheets/formula/functions/groups.hpp"

namespace ondrel::sheets::formula::functions {

std::span<const FunctionEntry> engineering() { return {}; }

}  // namespace ondrel::sheets::formula::functions
