#pragma once
// Reading the events of one calendar collection from a CalDAV server: one REPORT calendar-query
// for every event (no time-range filter: servers differ in how they expand and bound recurring
// events), each calendar object cut out of the answer with its ETag, and the window applied here.
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "core/secret_text.hpp"
#include "core/time/civil.hpp"
#include "mail/calendar/event.hpp"
#include "mail/credentials.hpp"
#include "mail/dav/dav_request.hpp"
#include "mail/errors.hpp"

namespace ondrel::mail::calendar {

// The calendar-server password of `user` ("caldav:" + user), or the command's text:
// "ler senha do keychain: keyring error: …" or "nenhuma senha CalDAV salva pra '<user>' — salve
// antes de <action>".
std::expected<SecretText, std::string> caldav_password(std::string_view user, std::string_view action,
                                                      const PasswordLookup& password_of = load_mail_password);

// The calendar-query of the REPORT: twelve lines joined by LF, no LF at the end.
extern const std::string_view kCalendarQueryBody;

std::expected<std::vector<CalendarEvent>, CalDavClientError> list_caldav_events(
    std::string_view url, std::string_view user, const SecretText& password, std::optional<time::UtcTime> start,
    std::optional<time::UtcTime> end, const dav::DavSettings& settings = {});

// Drops the events that end before `start` (the end, or the start when there is none) or begin
// after `end`; both bounds inclusive, order kept, occurrences of a rule not expanded.
void keep_events_in_window(std::vector<CalendarEvent>& events, std::optional<time::UtcTime> start,
                           std::optional<time::UtcTime> end);

// The events of the REPORT answer's calendar objects in order, each carrying its object's ETag
// when the answer gave one.
std::vector<CalendarEvent> events_of_multistatus(std::string_view body);

}  // namespace ondrel::mail::calendar
