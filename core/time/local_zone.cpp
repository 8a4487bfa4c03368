#include "core/time/local_zone.hpp"

#include <ctime>

namespace ondrel::time {

std::int64_t system_utc_offset(UtcTime at) {
    const std::time_t seconds = static_cast<std::time_t>(at.seconds);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

}  // namespace ondrel::time
