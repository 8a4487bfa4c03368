#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/time/format.hpp"
#include "mail/calendar/free_busy.hpp"

namespace ondrel::mail::calendar {
namespace {

time::UtcTime at(const char* hhmm) { return *time::parse_rfc3339(std::string("2026-06-01T") + hhmm + ":00Z"); }

CalendarEvent busy_event(const char* start, std::optional<const char*> end, const char* transp = "",
                         const char* status = "", bool all_day = false) {
    CalendarEvent event;
    event.uid = "e";
    event.start = at(start);
    if (end) event.end = at(*end);
    event.transp = transp;
    event.status = status;
    event.all_day = all_day;
    return event;
}

std::vector<TimeInterval> spans(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<TimeInterval> out;
    for (const auto& [start, end] : list) out.push_back({at(start), at(end)});
    return out;
}

TEST(FreeBusy, BusyIntervalsOfAWindow) {
    struct Case {
        const char* name;
        std::vector<CalendarEvent> events;
        std::vector<TimeInterval> busy;
    };
    CalendarEvent recurring = busy_event("09:00", "10:00");
    recurring.recurrence = Recurrence{};
    const Case cases[] = {
        {"touching events merge", {busy_event("10:00", "11:00"), busy_event("09:00", "10:00")}, spans({{"09:00", "11:00"}})},
        {"a gap keeps two", {busy_event("09:00", "10:00"), busy_event("10:30", "11:00")},
         spans({{"09:00", "10:00"}, {"10:30", "11:00"}})},
        {"cut to the window", {busy_event("07:00", "09:30"), busy_event("11:30", "13:00")},
         spans({{"08:00", "09:30"}, {"11:30", "12:00"}})},
        {"transparent and cancelled do not block",
         {busy_event("09:00", "10:00", " Transparent "), busy_event("09:00", "10:00", "", "CANCELLED")}, {}},
        {"canceled with one l blocks", {busy_event("09:00", "10:00", "", "CANCELED")}, spans({{"09:00", "10:00"}})},
        {"timed without end is nothing", {busy_event("09:00", std::nullopt)}, {}},
        {"all day without end lasts a day, cut", {busy_event("09:00", std::nullopt, "", "", true)},
         spans({{"09:00", "12:00"}})},
        {"end before start is swapped", {busy_event("11:00", "10:00")}, spans({{"10:00", "11:00"}})},
        {"ending at the window start is nothing", {busy_event("07:00", "08:00")}, {}},
        {"a rule is not expanded", {recurring}, spans({{"09:00", "10:00"}})},
    };
    for (const auto& c : cases) EXPECT_EQ(busy_intervals(c.events, at("08:00"), at("12:00")), c.busy) << c.name;
    EXPECT_TRUE(busy_intervals(cases[0].events, at("12:00"), at("12:00")).empty());
}

TEST(FreeBusy, FreeIntervalsAndFirstSlot) {
    struct Case {
        std::vector<TimeInterval> busy;
        std::vector<TimeInterval> free;
        std::int64_t slot_minutes;
        std::optional<const char*> slot;
    };
    const Case cases[] = {
        {{}, spans({{"08:00", "12:00"}}), 240, "08:00"},
        {{}, spans({{"08:00", "12:00"}}), 241, std::nullopt},
        {spans({{"08:00", "12:00"}}), {}, 1, std::nullopt},
        {spans({{"09:00", "10:00"}, {"11:00", "11:30"}}), spans({{"08:00", "09:00"}, {"10:00", "11:00"}, {"11:30", "12:00"}}),
         60, "08:00"},
        {spans({{"08:00", "08:30"}, {"09:00", "11:00"}}), spans({{"08:30", "09:00"}, {"11:00", "12:00"}}), 45, "11:00"},
        {spans({{"09:00", "10:00"}}), spans({{"08:00", "09:00"}, {"10:00", "12:00"}}), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(free_intervals(c.busy, at("08:00"), at("12:00")), c.free);
        const auto slot = first_free_slot(c.busy, at("08:00"), at("12:00"), c.slot_minutes * 60);
        if (c.slot) {
            EXPECT_EQ(slot, at(*c.slot)) << c.slot_minutes;
        } else {
            EXPECT_FALSE(slot.has_value()) << c.slot_minutes;
        }
    }
}

TEST(FreeBusy, PlannerAnswer) {
    std::vector<AttendeeEvents> attendees = {{"a@x", {busy_event("09:00", "10:00")}},
                                             {"b@x", {busy_event("09:30", "11:00")}}};
    const auto answer = free_busy_answer(attendees, "2026-06-01T06:00:00-03:00", "2026-06-01T12:00:00Z", 60);
    ASSERT_TRUE(answer.has_value()) << answer.error();
    EXPECT_EQ(*answer,
              R"({"rangeStart":"2026-06-01T09:00:00+00:00","rangeEnd":"2026-06-01T12:00:00+00:00","attendees":[)"
              R"({"email":"a@x","busy":[{"start":"2026-06-01T09:00:00+00:00","end":"2026-06-01T10:00:00+00:00"}],)"
              R"("free":[{"start":"2026-06-01T10:00:00+00:00","end":"2026-06-01T12:00:00+00:00"}]},)"
              R"({"email":"b@x","busy":[{"start":"2026-06-01T09:30:00+00:00","end":"2026-06-01T11:00:00+00:00"}],)"
              R"("free":[{"start":"2026-06-01T09:00:00+00:00","end":"2026-06-01T09:30:00+00:00"},)"
              R"({"start":"2026-06-01T11:00:00+00:00","end":"2026-06-01T12:00:00+00:00"}]}],)"
              R"("suggestedSlotStart":"2026-06-01T11:00:00+00:00"})");

    struct Case {
        const char* start;
        const char* end;
        std::optional<std::int64_t> slot;
        const char* outcome;  // the error, or the suggestion's tail ("" for none)
    };
    const Case cases[] = {
        {"2026-06-01T09:00:00Z", "2026-06-01T09:20:00Z", std::nullopt, ""},
        {"2026-06-01T09:00:00Z", "2026-06-01T09:20:00Z", 20, R"("suggestedSlotStart":"2026-06-01T09:00:00+00:00"})"},
        {"2026-06-01T00:00:00Z", "2026-06-08T00:00:00Z", 10080, R"("suggestedSlotStart":"2026-06-01T00:00:00+00:00"})"},
        {"2026-06-01T00:00:00Z", "2026-06-09T00:00:00Z", 10081, ""},
        {"2026-06-01T00:00:00Z", "2026-06-09T00:00:00Z", -5, ""},
        {"2026-06-01T09:00:00Z", "2026-06-01T09:00:00Z", 30, "range_end deve ser posterior a range_start"},
        {"amanhã", "2026-06-01T09:00:00Z", 30, "range_start inválido: input contains invalid characters"},
        {"2026-06-01T09:00:00Z", "2026-06-01", 30, "range_end inválido: premature end of input"},
    };
    for (const auto& c : cases) {
        const auto result = free_busy_answer({}, c.start, c.end, c.slot);
        const std::string text = result ? *result : result.error();
        if (std::string_view(c.outcome).empty()) {
            EXPECT_TRUE(result.has_value()) << text;
            EXPECT_EQ(text.find("suggestedSlotStart"), std::string::npos) << text;
        } else {
            EXPECT_TRUE(text.ends_with(c.outcome)) << text;
        }
    }
}

}  // namespace
}  // namespace ondrel::mail::calendar
