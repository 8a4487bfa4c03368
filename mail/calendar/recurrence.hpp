#pragma once
// The repetition rule of a calendar event (the RRULE property) as the calendar keeps it: the rule
// parts the client models, every other part carried verbatim so that a rule written back keeps
// what it said. Occurrences are not computed here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/time/civil.hpp"
#include "mail/errors.hpp"
#include "serde/fwd.hpp"

namespace ondrel::mail::calendar {

enum class Frequency { Daily, Weekly, Monthly, Yearly };
enum class Weekday { Sun, Mon, Tue, Wed, Thu, Fri, Sat };

struct Recurrence {
    Frequency freq = Frequency::Daily;
    std::uint32_t interval = 1;
    std::optional<std::uint32_t> count;
    std::optional<time::UtcTime> until;
    std::vector<Weekday> by_day;
    std::vector<std::int8_t> by_month_day;
    std::vector<std::uint8_t> by_month;
    std::vector<std::int16_t> by_set_pos;
    std::vector<std::string> raw_extra;  // "KEY=value", key upper-cased
    bool operator==(const Recurrence&) const = default;
};

const serde::Codec& serde_codec(const Frequency*);  // "daily" ...
const serde::Codec& serde_codec(const Weekday*);    // "sun" ...
const serde::Codec& serde_codec(const Recurrence*);

std::string_view frequency_name(Frequency freq);  // "DAILY" ...
std::string_view weekday_code(Weekday day);       // "SU" ...

// Reads an RRULE value, with or without the "RRULE:" prefix. The first rejected value ends the
// parse with its error.
Result<Recurrence, RruleError> parse_rrule(std::string_view text);

// The RRULE value the writer emits for a rule: modelled parts in a fixed order, then raw_extra.
std::string format_rrule(const Recurrence& rule);

}  // namespace ondrel::mail::calendar
