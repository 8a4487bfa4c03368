#include "mail/calendar/event.hpp"
#include "mail/calendar/recurrence.hpp"
#include "serde/date_time.hpp"
#include "serde/dsl.hpp"

namespace ondrel::mail::calendar {

using namespace serde::dsl;

const serde::Codec& serde_codec(const Frequency*) {
    static const auto codec = unit_enum<Frequency>("RecurrenceFreq", {"daily", "weekly", "monthly", "yearly"});
    return codec;
}

const serde::Codec& serde_codec(const Weekday*) {
    static const auto codec =
        unit_enum<Weekday>("RecurrenceWeekday", {"sun", "mon", "tue", "wed", "thu", "fri", "sat"});
    return codec;
}

const serde::Codec& serde_codec(const Recurrence*) {
    static const auto codec = record<Recurrence>("Recurrence")
                                  .field("freq", &Recurrence::freq)
                                  .field("interval", &Recurrence::interval)
                                  .field("count", &Recurrence::count, defaulted | skip_if_none)
                                  .field("until", &Recurrence::until, defaulted | skip_if_none)
                                  .field("by_day", &Recurrence::by_day, defaulted | skip_if_empty)
                                  .field("by_month_day", &Recurrence::by_month_day, defaulted | skip_if_empty)
                                  .field("by_month", &Recurrence::by_month, defaulted | skip_if_empty)
                                  .field("by_set_pos", &Recurrence::by_set_pos, defaulted | skip_if_empty)
                                  .field("raw_extra", &Recurrence::raw_extra, defaulted | skip_if_empty);
    return codec;
}

const serde::Codec& serde_codec(const PartStat*) {
    static const auto codec =
        unit_enum<PartStat>("PartStat", {"accepted", "tentative", "declined", "needs-action"});
    return codec;
}

const serde::Codec& serde_codec(const Attendee*) {
    static const auto codec = record<Attendee>("Attendee")
                                  .field("email", &Attendee::email)
                                  .field("cn", &Attendee::cn, defaulted | skip_if_none)
                                  .field("partstat", &Attendee::partstat)
                                  .field("role", &Attendee::role, defaulted | skip_if_none);
    return codec;
}

const serde::Codec& serde_codec(const CalendarEvent*) {
    using E = CalendarEvent;
    static const auto codec = record<E>("CalendarEvent")
                                  .field("uid", &E::uid)
                                  .field("summary", &E::summary)
                                  .field("start", &E::start)
                                  .field("end", &E::end, defaulted | skip_if_none)
                                  .field("description", &E::description, defaulted | skip_if_empty)
                                  .field("all_day", &E::all_day, defaulted | skip_if_false)
                                  .field("recurrence", &E::recurrence, defaulted | skip_if_none)
                                  .field("exdates", &E::exdates, defaulted | skip_if_empty)
                                  .field("attendees", &E::attendees, defaulted | skip_if_empty)
                                  .field("organizer", &E::organizer, defaulted | skip_if_none)
                                  .field("etag", &E::etag, defaulted | skip_if_none)
                                  .field("location", &E::location, defaulted | skip_if_empty)
                                  .field("class", &E::class_, defaulted | skip_if_empty)
                                  .field("transp", &E::transp, defaulted | skip_if_empty)
                                  .field("status", &E::status, defaulted | skip_if_empty)
                                  .field("start_tzid", &E::start_tzid, defaulted | skip_if_none)
                                  .field("end_tzid", &E::end_tzid, defaulted | skip_if_none)
                                  .field("recurrence_id", &E::recurrence_id, defaulted | skip_if_none)
                                  .field("recurrence_id_tzid", &E::recurrence_id_tzid, defaulted | skip_if_none)
                                  .field("vtimezone", &E::vtimezone, defaulted | skip_if_none)
                                  .field("raw_lines", &E::raw_lines, defaulted | skip_if_empty)
                                  .field("method", &E::method, defaulted | skip_if_none);
    return codec;
}

}  // namespace ondrel::mail::calendar
