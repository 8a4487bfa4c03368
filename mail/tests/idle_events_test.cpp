// What one IDLE notification means: the event and the UID it names, the folder's UIDs from a
// SEARCH or ESEARCH answer, and the refusals that call for a later retry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/idle_session.hpp"

namespace ondrel::mail {
namespace {

imap::Response idle_response(const std::string& line) {
    auto parsed = imap::parse_response(line + "\r\n");
    EXPECT_TRUE(parsed) << line << ": " << parsed.error();
    return parsed ? *parsed : imap::Response{};
}

TEST(IdleEvents, EventOfOneNotification) {
    const std::vector<std::uint32_t> uids = {3, 8, 9, 40};
    using K = IdleEvent::Kind;
    struct Case {
        std::string line;
        std::optional<IdleEvent> event;
    } cases[] = {
        {"* 5 EXISTS", IdleEvent{K::Exists, 5, 0, false}},
        {"* 2 EXPUNGE", IdleEvent{K::Expunge, 0, 8, false}},
        {"* 7 EXPUNGE", std::nullopt},
        {"* 0 EXPUNGE", std::nullopt},
        {"* 4 FETCH (FLAGS (\\SEEN \\Flagged))", IdleEvent{K::FlagsChanged, 0, 40, true}},
        {"* 1 FETCH (FLAGS ())", IdleEvent{K::FlagsChanged, 0, 3, false}},
        {"* 9 FETCH (UID 77 FLAGS (\\Seen))", IdleEvent{K::FlagsChanged, 0, 77, true}},
        {"* 1 FETCH (UID 3)", std::nullopt},
        {"* 2 RECENT", std::nullopt},
        {"* OK Still here", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(idle_event_from_response(idle_response(c.line), uids), c.event) << c.line;
}

TEST(IdleEvents, FolderUidsAndRetryLaterRefusals) {
    struct Case {
        std::string line;
        std::vector<std::uint32_t> uids;
    } cases[] = {
        {"* SEARCH 2 4 9", {2, 4, 9}},
        {"* SEARCH", {}},
        {"* ESEARCH (TAG \"A0003\") UID ALL 1:3,7,10:11", {1, 2, 3, 7, 10, 11}},
        {"* ESEARCH (TAG \"A0003\") UID ALL 5", {5}},
        {"* ESEARCH (TAG \"A0003\") UID", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(uids_of_search(idle_response(c.line)), c.uids) << c.line;

    struct Refusal {
        std::string line;
        bool later;
    } refusals[] = {
        {"* BYE desligando", true},
        {"* NO [UNAVAILABLE] ocupado", true},
        {"* NO [LIMIT] conexões demais", true},
        {"* NO outra coisa", false},
        {"* 3 EXISTS", false},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(idle_transient_refusal(idle_response(r.line)), r.later) << r.line;
}

TEST(IdleEvents, BackoffDoublesUpToItsCap) {
    using namespace std::chrono;
    const nanoseconds cap = seconds(60);
    std::vector<seconds::rep> waits;
    nanoseconds backoff = seconds(1);
    for (int i = 0; i < 9; ++i) {
        waits.push_back(duration_cast<seconds>(backoff).count());
        backoff = next_idle_backoff(backoff, cap);
    }
    EXPECT_EQ(waits, (std::vector<seconds::rep>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
    EXPECT_EQ(next_idle_backoff(milliseconds(30'500), cap), cap);
    EXPECT_EQ(next_idle_backoff(milliseconds(29'999), cap), milliseconds(59'998));
}

}  // namespace
}  // namespace ondrel::mail
