// IDLE events applied to a cache that holds only part of the folder: rows found by UID, the read
// state and the \Seen flag changed together, and the events the front end receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/idle_apply.hpp"
#include "storage/mail_cache.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::mail {
namespace {

constexpr const char* kWatched = "vigia@exemplo.test";

TEST(IdleApply, EventsChangeTheRowOfTheirUidAndReachTheFrontEnd) {
    storage::DbState db{storage::testing::migrated_database()};
    {
        auto guard = db.lock();
        ASSERT_TRUE(guard);
        for (std::uint32_t uid : {10u, 12u, 15u, 20u}) {
            storage::CachedMessageRow row;
            row.account_email = kWatched;
            row.folder = "INBOX";
            row.uid = uid;
            row.uidvalidity = 4;
            row.flags = R"(["\\Answered"])";
            row.fetched_at = "t";
            ASSERT_TRUE(storage::upsert_email_message(**guard, row));
        }
    }
    std::vector<std::string> emitted;
    auto apply = idle_event_applier(db, [&](std::string_view event, const serde::Json& payload) {
        emitted.push_back(std::string(event) + " " + serde::to_json_text(payload));
    });
    using K = IdleEvent::Kind;
    struct Case {
        IdleEvent event;
        std::string emitted;  // empty: nothing
    } cases[] = {
        {{K::Expunge, 0, 15, false},
         R"(mail_messages_changed {"account":"vigia@exemplo.test","folder":"INBOX","kind":"expunge","uid":15})"},
        {{K::Expunge, 0, 3, false}, ""},
        {{K::FlagsChanged, 0, 12, true},
         R"(mail_messages_changed {"account":"vigia@exemplo.test","folder":"INBOX","kind":"flags","uid":12,"read":true})"},
        {{K::FlagsChanged, 0, 20, false},
         R"(mail_messages_changed {"account":"vigia@exemplo.test","folder":"INBOX","kind":"flags","uid":20,"read":false})"},
        {{K::FlagsChanged, 0, 99, true}, ""},
        {{K::Exists, 57, 0, false}, R"(mail_new_messages {"account":"vigia@exemplo.test","folder":"INBOX"})"},
    };
    for (const Case& c : cases) {
        emitted.clear();
        apply(kWatched, "INBOX", c.event);
        EXPECT_EQ(emitted, c.emitted.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.emitted})
            << c.event.uid;
    }
    auto guard = db.lock();
    ASSERT_TRUE(guard);
    auto rows = storage::list_folder_messages(**guard, kWatched, "INBOX", 10, 0);
    ASSERT_TRUE(rows);
    std::vector<std::string> state;
    for (const auto& row : *rows) state.push_back(std::to_string(row.uid) + " " + row.flags.value_or(""));
    std::sort(state.begin(), state.end());
    EXPECT_EQ(state, (std::vector<std::string>{R"(10 ["\\Answered"])", R"(12 ["\\Answered","\\Seen"])",
                                                R"(20 ["\\Answered"])"}));
    EXPECT_EQ(storage::testing::count_rows(**guard, "SELECT count(*) FROM email_messages WHERE read = 1"), 1);
}

}  // namespace
}  // namespace ondrel::mail
