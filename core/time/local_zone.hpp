#pragma once
// The system's time zone, for the few texts that show the user's local date and time (printed
// headers and footers). Everything else in the program stays in UTC. Callers that must give
// stable output in tests take the offset as a parameter and use this only as the default.
#include "core/time/civil.hpp"

#include <cstdint>

namespace ondrel::time {

// Seconds east of UTC of the system's zone at that instant (summer time included); 0 when the C
// library cannot tell.
std::int64_t system_utc_offset(UtcTime at);

}  // namespace ondrel::time
