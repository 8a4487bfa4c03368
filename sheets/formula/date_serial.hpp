#pragma once
// Date serial numbers of the 1900 date system, the one every date function of the evaluator uses
// (the workbook's 1904 flag is never consulted). A serial's whole part counts days, its fraction
// is the time of day. Serial 1 is 1900-01-01; serial 60 stands for the 29 February 1900 that
// the calendar does not have (older spreadsheets counted 1900 as a leap year, and files keep
// those serials), so 1900-02-28 is 59 and 1900-03-01 is 61; from there on a serial is the count
// of days since 1899-12-30.
#include "core/time/civil.hpp"
#include "sheets/formula/context.hpp"

#include <cstdint>
#include <expected>
#include <optional>

namespace ondrel::sheets::formula {

using time::CivilDate;

// The last serial that is a date: 262143-12-31, the end of the calendar's range.
std::int64_t last_date_serial();

// The date of a serial, its time of day ignored; not finite, below 1 or beyond the calendar is
// #NUM!. Serials 59 and 60 both give 1900-02-28.
std::expected<CivilDate, ErrorValue> serial_to_date(double serial);
// The whole serial of a valid date; dates before 1900-01-01 give 0 or less.
std::int64_t date_to_serial(const CivilDate& date);
std::uint32_t days_in_month(std::int32_t year, std::uint32_t month);
// The month `months` after the month of `date` (before it for a negative count), as its first
// day; nothing when its year leaves the calendar.
std::optional<CivilDate> shift_months(const CivilDate& date, std::int64_t months);
// The 30/360 (US) day count from start to end.
double days_360_us(const CivilDate& start, const CivilDate& end);
// Monday 0, Tuesday 1, ... Sunday 6.
unsigned weekday_from_monday(const CivilDate& date);
// The ISO 8601 week of the date: weeks begin on Monday, and week 1 holds the year's first
// Thursday.
std::int64_t iso_week_number(const CivilDate& date);

// The current instant as a serial (the date in UTC plus the whole seconds of the time of day
// over 86400) and today's whole serial, from the context's clock or the system clock; a date
// whose serial would be 0 or less is #NUM!.
std::expected<double, ErrorValue> now_serial(const EvalContext& ctx);
std::expected<double, ErrorValue> today_serial(const EvalContext& ctx);

}  // namespace ondrel::sheets::formula
