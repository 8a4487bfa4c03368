#pragma once
// Instants on the wire: an RFC 3339 date and time in a JSON string (or MessagePack str).
//
// Reading takes YYYY-MM-DD, then "T", "t" or a space, then hh:mm:ss with an optional fraction of
// any length (kept to the nanosecond), then the zone: "Z", "z", "UTC" in any letter case, or
// +hh:mm / -hh:mm; the instant is converted to UTC. A text that does not read fails with the
// date-time reader's own words: "premature end of input" (it stops early, the zone included),
// "input contains invalid characters", "trailing input", "input is out of range" (a month 13, a
// 30th of February, an hour 24). A value that is not a string fails with
// "invalid type: ..., expected an RFC 3339 formatted date and time string".
//
// Writing: YYYY-MM-DDThh:mm:ss, a fraction of 3, 6 or 9 digits only when it is not zero, then
// "Z" (date_time_codec, the codec of time::UtcTime fields) or "+00:00" (date_time_offset_codec).
//
// Descriptor files whose records hold time::UtcTime include this header.
#include "core/result.hpp"
#include "core/time/civil.hpp"
#include "serde/dsl.hpp"

#include <string_view>

namespace ondrel::serde {

Result<time::UtcTime, TextError> parse_date_time(std::string_view text);

const Codec& date_time_codec();
const Codec& date_time_offset_codec();

template <>
struct CodecOf<time::UtcTime> {
    static const Codec& get() { return date_time_codec(); }
};

}  // namespace ondrel::serde
