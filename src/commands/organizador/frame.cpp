#include "src/commands/organizador/frame.hpp"

#include "core/time/clock.hpp"
#include "core/time/format.hpp"

namespace ondrel::app::commands::organizador {

std::string stamp_whole_seconds(time::UtcTime now) { return time::format_utc(now, "%Y-%m-%dT%H:%M:%SZ"); }

std::string stamp_rfc3339_offset(time::UtcTime now) {
    return time::format_rfc3339(now, time::Fraction::Auto, time::Zone::Offset);
}

std::string stamp_icalendar(time::UtcTime now) { return time::format_utc(now, "%Y%m%dT%H%M%SZ"); }

time::UtcTime now_utc() { return time::system_clock().now(); }

}  // namespace ondrel::app::commands::organizador
