// The pieces of a folder synchronisation that need no server: the fetch window, the cache row of
// one FETCH answer, the error texts and the write of an outcome into a real cache.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "mail/folder_sync.hpp"
#include "mail/imap/fetch.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::mail {
namespace {

using storage::CachedMessageRow;
using storage::ImapSyncState;

constexpr const char* kSyncAccount = "ana@exemplo.test";

ImapSyncState cursor(std::uint32_t uidvalidity, std::uint32_t last_seen) {
    return {kSyncAccount, "INBOX", uidvalidity, last_seen, "2026-01-01T00:00:00+00:00"};
}

TEST(FolderSync, FetchWindowOfEachPass) {
    struct Case {
        std::optional<ImapSyncState> prior;
        std::uint32_t uidvalidity;
        std::uint32_t exists;
        std::optional<SyncWindow> expected;
    } cases[] = {
        {std::nullopt, 5, 0, std::nullopt},
        {std::nullopt, 5, 150, SyncWindow{"51:150", false, true}},
        {std::nullopt, 5, 100, SyncWindow{"1:100", false, true}},
        {std::nullopt, 5, 40, SyncWindow{"1:40", false, true}},
        {cursor(7, 120), 7, 300, SyncWindow{"121:*", true, false}},
        {cursor(7, 0), 7, 0, SyncWindow{"1:*", true, false}},
        {cursor(7, 4294967295u), 7, 3, SyncWindow{"4294967295:*", true, false}},
        {cursor(7, 120), 9, 3, SyncWindow{"1:*", true, true}},
    };
    for (const Case& c : cases) {
        const auto window = sync_window(c.prior, c.uidvalidity, c.exists);
        ASSERT_EQ(window.has_value(), c.expected.has_value()) << c.exists;
        if (!window) continue;
        EXPECT_EQ(window->set, c.expected->set);
        EXPECT_EQ(window->by_uid, c.expected->by_uid) << window->set;
        EXPECT_EQ(window->full_resync, c.expected->full_resync) << window->set;
    }
}

TEST(FolderSync, UidSetsJoinRuns) {
    struct Case {
        std::vector<std::uint32_t> uids;
        std::string set;
    } cases[] = {
        {{}, ""},
        {{7}, "7"},
        {{9, 1, 2, 3, 5}, "1:3,5,9"},
        {{4, 4, 5}, "4:5"},
        {{4294967294u, 4294967295u, 1}, "1,4294967294:4294967295"},
    };
    for (const Case& c : cases) EXPECT_EQ(uid_set(c.uids), c.set) << c.set;
}

imap::FetchData fetch_answer(const std::string& attributes) {
    auto response = imap::parse_response("* 3 FETCH (" + attributes + ")\r\n");
    EXPECT_TRUE(response) << response.error();
    auto fetched = imap::read_fetch(*response);
    EXPECT_TRUE(fetched) << fetched.error();
    return *fetched;
}

TEST(FolderSync, CacheRowOfOneAnswer) {
    const std::string envelope =
        R"(ENVELOPE ("  Tue, 1 Jul 2025 10:00:00 -0300 " "=?utf-8?q?Ol=C3=A1?=" )"
        R"((("Ana Lima" NIL "ana" "x.org")("B" NIL "b" "x.org")("C" NIL "c" "x.org")) NIL NIL )"
        R"(((NIL NIL "bia" "y.org")("Caio" NIL "caio" "y.org")) NIL NIL "<pai@x>" "<id@x>"))";
    const auto full = cache_row_of_fetch(
        fetch_answer("UID 42 FLAGS (\\Seen \\Flagged $Label1) " + envelope +
                     R"( BODYSTRUCTURE (("text" "plain" NIL NIL NIL "7bit" 1 1)("application" "pdf" NIL NIL NIL "base64" 9) "mixed"))"),
        kSyncAccount, "INBOX", 7, "2026-02-03T04:05:06.500+00:00");
    ASSERT_TRUE(full);
    CachedMessageRow expected;
    expected.account_email = kSyncAccount;
    expected.folder = "INBOX";
    expected.uid = 42;
    expected.uidvalidity = 7;
    expected.subject = "=?utf-8?q?Ol=C3=A1?=";
    expected.from_addr = "ana@x.org";
    expected.to_addrs = R"(["bia@y.org","caio@y.org"])";
    expected.date_iso = "2025-07-01T13:00:00+00:00";
    expected.flags = R"(["\\Seen","\\Flagged","$Label1"])";
    expected.has_attachments = true;
    expected.fetched_at = "2026-02-03T04:05:06.500+00:00";
    expected.message_id = "<id@x>";
    expected.in_reply_to = "<pai@x>";
    EXPECT_EQ(*full, expected);

    // Bad UTF-8 replaced; an unreadable date left out; no flags, no structure, no attachment.
    const auto odd = cache_row_of_fetch(
        fetch_answer("UID 43 ENVELOPE (\"2025-07-01T10:00:00Z\" {4}\r\nab\xFF" "c NIL NIL NIL NIL NIL NIL NIL NIL)"),
        kSyncAccount, "INBOX", 7, "t");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->subject, "ab\xEF\xBF\xBD" "c");
    EXPECT_EQ(odd->date_iso, std::nullopt);
    EXPECT_EQ(odd->from_addr, std::nullopt);
    EXPECT_EQ(odd->to_addrs, std::nullopt);
    EXPECT_EQ(odd->flags, "[]");
    EXPECT_FALSE(odd->has_attachments);

    const auto bare = cache_row_of_fetch(fetch_answer("UID 44 FLAGS ()"), kSyncAccount, "INBOX", 7, "t");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->subject, std::nullopt);
    EXPECT_EQ(bare->message_id, std::nullopt);
    EXPECT_EQ(cache_row_of_fetch(fetch_answer("FLAGS (\\Seen)"), kSyncAccount, "INBOX", 7, "t"), std::nullopt);
}

TEST(FolderSync, ErrorTexts) {
    const std::pair<SyncError, const char*> cases[] = {
        {SyncError(MailError(MailError::Imap{imap::ImapError::no("Mailbox doesn't exist: Nada")})),
         "falha IMAP no sync: falha IMAP: no response: Mailbox doesn't exist: Nada"},
        {SyncError(MailError(MailError::Imap{imap::ImapError::io("nenhuma senha salva no keychain pra esta conta")})),
         "falha IMAP no sync: falha IMAP: io: nenhuma senha salva no keychain pra esta conta"},
        {SyncError(storage::StorageError::invalid_data("x")), "falha SQLite no sync: "},
        {SyncError(SyncError::MissingUidValidity{"INBOX"}), "servidor não devolveu UIDVALIDITY pra pasta 'INBOX'"},
    };
    for (const auto& [error, text] : cases) EXPECT_TRUE(error.message().starts_with(text)) << error.message();
}

SyncOutcome outcome_of(std::uint32_t uidvalidity, std::vector<std::pair<std::uint32_t, const char*>> messages,
                       bool full) {
    SyncOutcome o{kSyncAccount, "INBOX", {}, uidvalidity, 0, full};
    for (const auto& [uid, flags] : messages) {
        CachedMessageRow row;
        row.account_email = kSyncAccount;
        row.folder = "INBOX";
        row.uid = uid;
        row.uidvalidity = uidvalidity;
        row.flags = flags;
        row.fetched_at = "t";
        o.messages.push_back(row);
        o.last_seen_uid = std::max(o.last_seen_uid, uid);
    }
    return o;
}

std::int64_t read_state(storage::sqlite::Connection& db, std::uint32_t uid) {
    auto stmt = db.prepare("SELECT read FROM email_messages WHERE uid = ?1");
    EXPECT_TRUE(stmt->bind_all(uid));
    EXPECT_TRUE(*stmt->step());
    return *stmt->int64(0);
}

// Passes over one folder: the summary, and the seen state that the server's flags set.
TEST(FolderSync, StoringAnOutcome) {
    auto db = storage::testing::migrated_database();
    const time::UtcTime now{1'750'000'000, 0};
    auto first = store_sync_outcome(db, outcome_of(7, {{10, R"(["\\Seen"])"}, {11, "[]"}}, true), now);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_EQ(*first, (SyncSummary{2, 2, true, 7, 11}));
    EXPECT_EQ(read_state(db, 10), 1);
    EXPECT_EQ(read_state(db, 11), 0);
    EXPECT_EQ((*storage::get_imap_sync_state(db, kSyncAccount, "INBOX"))->last_sync_at, "2025-06-15T15:06:40+00:00");

    // Read elsewhere since: the next pass brings the server's flags and the read state with them.
    auto again = store_sync_outcome(db, outcome_of(7, {{11, R"(["\\SEEN"])"}}, false), now);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, (SyncSummary{1, 2, false, 7, 11}));
    EXPECT_EQ(read_state(db, 11), 1);

    // A new UIDVALIDITY empties the folder even when the fetch did not call it a full pass.
    auto reset = store_sync_outcome(db, outcome_of(9, {{3, "[]"}}, false), now);
    ASSERT_TRUE(reset);
    EXPECT_EQ(*reset, (SyncSummary{1, 1, true, 9, 3}));
}

// An earlier holder that failed inside the lock stops the next synchronisation before any
// connection (the account's port would refuse one).
TEST(FolderSync, APoisonedDatabaseLockStopsThePass) {
    storage::DbState db(storage::testing::migrated_database());
    try {
        auto held = db.lock();
        throw std::runtime_error("falha com o lock tomado");
    } catch (const std::runtime_error&) {
    }
    AccountConfig account;
    account.email = kSyncAccount;
    account.imap_host = "127.0.0.1";
    account.imap_port = 1;
    auto refused = sync_inbox(db, account, "INBOX", time::system_clock());
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("lock DB: ")) << refused.error();
}

}  // namespace
}  // namespace ondrel::mail
