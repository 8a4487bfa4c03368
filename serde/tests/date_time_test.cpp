// Instants on the wire: what reads, what each failure says, and the written form.
#include "serde/date_time.hpp"
#include "serde/serde.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace ondrel::serde {
namespace {

struct Event {
    time::UtcTime start;
    std::optional<time::UtcTime> end;
    time::UtcTime stamp;
};

const Codec& event_codec() {
    using namespace dsl;
    static const auto codec = record<Event>("Event")
                                  .field("start", &Event::start)
                                  .field("end", &Event::end, defaulted | skip_if_none)
                                  .field("stamp", &Event::stamp, defaulted | with(&date_time_offset_codec));
    return codec;
}

struct Row {
    std::string input;
    std::string outcome;  // the event written back, or the error
    friend void PrintTo(const Row& r, std::ostream* os) { *os << r.input; }
};

class DateTimes : public testing::TestWithParam<Row> {};

TEST_P(DateTimes, Read) {
    const auto parsed = parse_json(R"({"start":)" + GetParam().input + "}");
    ASSERT_TRUE(parsed.has_value());
    Event event;
    const auto read = read_json_value(*parsed, event_codec(), &event);
    std::string outcome;
    if (read) {
        write_json_text(outcome, event_codec(), &event);
    } else {
        outcome = read.error().message();
    }
    EXPECT_EQ(outcome, GetParam().outcome);
}

constexpr const char* kEpoch = R"(,"stamp":"1970-01-01T00:00:00+00:00"})";

INSTANTIATE_TEST_SUITE_P(
    Table, DateTimes,
    testing::Values(Row{R"("2026-06-01T09:30:00Z")", std::string(R"({"start":"2026-06-01T09:30:00Z")") + kEpoch},
                    Row{R"("2026-06-01t09:30:00z")", std::string(R"({"start":"2026-06-01T09:30:00Z")") + kEpoch},
                    Row{R"("2026-06-01 09:30:00 UTC")", "input contains invalid characters"},
                    Row{R"("2026-06-01 09:30:00utc")", std::string(R"({"start":"2026-06-01T09:30:00Z")") + kEpoch},
                    Row{R"("2026-06-01T09:30:00-03:00")", std::string(R"({"start":"2026-06-01T12:30:00Z")") + kEpoch},
                    Row{R"("2026-06-01T09:30:00.25+01:00")", std::string(R"({"start":"2026-06-01T08:30:00.250Z")") + kEpoch},
                    Row{R"("2026-06-01T09:30:00.0000001Z")", std::string(R"({"start":"2026-06-01T09:30:00.000000100Z")") + kEpoch},
                    Row{R"("2026-06-01T09:30:00.123456789999Z")", std::string(R"({"start":"2026-06-01T09:30:00.123456789Z")") + kEpoch},
                    Row{R"("2016-12-31T23:59:60Z")", std::string(R"({"start":"2017-01-01T00:00:00Z")") + kEpoch},
                    Row{R"("2026-06-01T09:00:00")", "premature end of input"},
                    Row{R"("2026-06-01")", "premature end of input"},
                    Row{R"("2026-06-01T09:00:00.Z")", "input contains invalid characters"},
                    Row{R"("2026/06/01T09:00:00Z")", "input contains invalid characters"},
                    Row{R"("2026-06-01T09:00:00Zx")", "trailing input"},
                    Row{R"("2026-02-30T09:00:00Z")", "input is out of range"},
                    Row{R"("2026-13-01T09:00:00Z")", "input is out of range"},
                    Row{R"("2026-06-01T24:00:00Z")", "input is out of range"},
                    Row{R"("2026-06-01T09:00:00+24:00")", "input is out of range"},
                    Row{"1700000000", "invalid type: integer `1700000000`, expected an RFC 3339 formatted date and time string"},
                    Row{"null", "invalid type: null, expected an RFC 3339 formatted date and time string"}));

}  // namespace
}  // namespace ondrel::serde
