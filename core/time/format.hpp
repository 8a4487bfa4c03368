#pragma once
// Text forms of instants, always in UTC.
// - RFC 3339: "2026-12-15T23:44:06.123456Z" with 0, 3, 6 or 9 fraction digits (or as many as the
//   value needs: Auto), and the zone written "Z" or "+00:00". Reading accepts any offset and any
//   number of fraction digits (beyond nanoseconds they are cut off), "T", "t" or a space between
//   date and time, and "Z" or "z".
// - Patterns in the strftime style with %Y %m %d %H %M %S and %%: "%Y-%m-%dT%H:%M:%SZ",
//   "%Y-%m-%d_%H-%M-%S". %Y is four digits, zero-padded; a year outside 0..9999 carries a sign.
#include "core/result.hpp"
#include "core/time/civil.hpp"

#include <string>
#include <string_view>

namespace ondrel::time {

enum class Fraction { None, Millis, Micros, Nanos, Auto };
enum class Zone { Z, Offset };  // "Z" or "+00:00"

std::string format_rfc3339(UtcTime time, Fraction fraction = Fraction::Auto, Zone zone = Zone::Z);
void append_rfc3339(std::string& out, UtcTime time, Fraction fraction, Zone zone);
Result<UtcTime, TextError> parse_rfc3339(std::string_view text);

std::string format_utc(UtcTime time, std::string_view pattern);
// Reads text that matches the pattern exactly (fields as format_utc writes them, %Y also with a
// sign and more than four digits); fields the pattern lacks default to 1970-01-01 00:00:00.
Result<UtcTime, TextError> parse_utc(std::string_view text, std::string_view pattern);

}  // namespace ondrel::time
