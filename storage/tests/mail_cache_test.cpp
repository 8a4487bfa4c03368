#include <gtest/gtest.h>

#include <thread>

#include "storage/database.hpp"
#include "storage/mail_cache.hpp"
#include "storage/mail_search.hpp"
#include "storage/scheduled_emails.hpp"
#include "storage/tests/mail_fixtures.hpp"
#include "storage/tests/schema_helpers.hpp"
#include "core/tests/temp_dir.hpp"

namespace ondrel::storage {
namespace {

using testing::count_rows;
using testing::message;
using testing::migrated_database;

constexpr const char* kAccount = "ana@exemplo.com";

std::vector<std::uint32_t> uids(const std::vector<CachedMessageRow>& rows) {
    std::vector<std::uint32_t> out;
    for (const auto& row : rows) out.push_back(row.uid);
    return out;
}

// One folder synchronised again and again: each step gives the call and what the cache and
// cursor hold after it.
TEST(MailCache, FolderSyncMovesTheCursorUpAndStartsOverOnANewUidvalidity) {
    sqlite::Connection db = migrated_database();
    struct Step {
        std::uint32_t uidvalidity;
        std::uint32_t highest_uid;
        std::vector<std::uint32_t> new_uids;
        FolderSyncOutcome outcome;
        std::vector<std::uint32_t> cached;  // by descending UID (no dates)
    } steps[] = {
        {7, 42, {40, 41, 42}, {42, false}, {42, 41, 40}},
        {7, 40, {}, {42, false}, {42, 41, 40}},
        {7, 50, {50}, {50, false}, {50, 42, 41, 40}},
        {8, 3, {2, 3}, {3, true}, {3, 2}},
        {8, 1, {}, {3, false}, {3, 2}},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        std::vector<CachedMessageRow> rows;
        for (auto uid : step.new_uids) rows.push_back(message("INBOX", uid, step.uidvalidity));
        const std::string when = "2026-06-0" + std::to_string(n) + "T10:00:00Z";
        auto outcome = apply_folder_sync(db, kAccount, "INBOX", step.uidvalidity, step.highest_uid, rows, when);
        ASSERT_TRUE(outcome.has_value()) << outcome.error().message();
        EXPECT_EQ(*outcome, step.outcome);
        EXPECT_EQ(uids(*list_folder_messages(db, kAccount, "INBOX", 100, 0)), step.cached);
        EXPECT_EQ(*get_imap_sync_state(db, kAccount, "INBOX"),
                  (ImapSyncState{kAccount, "INBOX", step.uidvalidity, step.outcome.last_seen_uid, when}));
    }
    EXPECT_EQ(*get_imap_sync_state(db, kAccount, "Sent"), std::nullopt);
}

TEST(MailCache, NewUidvalidityAlsoRemovesBodiesAndIndexRows) {
    sqlite::Connection db = migrated_database();
    const CachedMessageRow old_row = message("INBOX", 5, 1, "contrato");
    ASSERT_TRUE(apply_folder_sync(db, kAccount, "INBOX", 1, 5, std::span(&old_row, 1), "t1"));
    ASSERT_TRUE(upsert_message_body(db, kAccount, "INBOX", 5, 1, "texto do corpo", std::nullopt, "t1"));
    ASSERT_TRUE(apply_folder_sync(db, kAccount, "INBOX", 2, 1, {}, "t2"));
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_messages"), 0);
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_message_bodies"), 0);
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_messages_fts"), 0);
}

TEST(MailCache, AFailingRowLeavesFolderAndCursorAsTheyWere) {
    sqlite::Connection db = migrated_database();
    const CachedMessageRow first = message("INBOX", 100, 1, "antes");
    ASSERT_TRUE(apply_folder_sync(db, kAccount, "INBOX", 1, 100, std::span(&first, 1), "t1"));
    ASSERT_TRUE(db.execute_batch("CREATE TRIGGER falha BEFORE INSERT ON email_messages WHEN new.uid = 105 "
                                 "BEGIN SELECT RAISE(ABORT, 'falha injetada'); END;"));
    std::vector<CachedMessageRow> rows;
    for (std::uint32_t uid = 101; uid <= 110; ++uid) rows.push_back(message("INBOX", uid, 1));
    auto outcome = apply_folder_sync(db, kAccount, "INBOX", 1, 110, rows, "t2");
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().message(), "erro de consulta SQL: falha injetada");
    EXPECT_EQ(uids(*list_folder_messages(db, kAccount, "INBOX", 100, 0)), std::vector<std::uint32_t>{100});
    EXPECT_EQ((*get_imap_sync_state(db, kAccount, "INBOX"))->last_seen_uid, 100u);
    EXPECT_EQ((*get_imap_sync_state(db, kAccount, "INBOX"))->last_sync_at, "t1");
    EXPECT_FALSE(db.in_transaction());
}

TEST(MailCache, UpsertOverwritesTheSummaryButKeepsReadAndCategories) {
    sqlite::Connection db = migrated_database();
    CachedMessageRow row = message("INBOX", 9, 1, "primeiro");
    row.message_id = "<a@x>";
    row.in_reply_to = "<b@x>";
    ASSERT_TRUE(upsert_email_message(db, row));
    EXPECT_EQ(*set_message_read(db, kAccount, "INBOX", 9, true), 1);
    EXPECT_EQ(*set_message_categories(db, kAccount, "INBOX", 9, R"(["Urgente"])"), 1);

    CachedMessageRow again = message("INBOX", 9, 1, "segundo");
    again.flags = R"(["\\Seen"])";
    ASSERT_TRUE(upsert_email_message(db, again));
    auto listed = list_folder_messages(db, kAccount, "INBOX", 10, 0);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front(), again) << "every non-key column replaced, the threading headers cleared";
    EXPECT_EQ(count_rows(db, "SELECT read FROM email_messages"), 1);
    EXPECT_EQ(*get_message_categories(db, kAccount, "INBOX", 9), R"(["Urgente"])");
}

// The read column and the \Seen of the flags array say the same thing, whichever changed last.
TEST(MailCache, ReadStateAndSeenFlagAgree) {
    sqlite::Connection db = migrated_database();
    auto state = [&](std::uint32_t uid) {
        auto stmt = db.prepare("SELECT read, flags FROM email_messages WHERE uid = ?1");
        EXPECT_TRUE(stmt->bind_all(uid));
        EXPECT_TRUE(*stmt->step());
        auto flags = stmt->optional_text(1);
        return std::to_string(*stmt->int64(0)) + " " + (flags && *flags ? **flags : std::string("NULL"));
    };
    const std::tuple<std::uint32_t, std::optional<std::string>, std::string, std::string, std::string> cases[] = {
        // uid, flags as synchronised, after the upsert, after marking read, after marking unread
        {1, R"(["\\Flagged"])", R"(0 ["\\Flagged"])", R"(1 ["\\Flagged","\\Seen"])", R"(0 ["\\Flagged"])"},
        {2, R"(["\\seen","x"])", R"(1 ["\\seen","x"])", R"(1 ["\\seen","x"])", R"(0 ["x"])"},
        {3, "[]", "0 []", R"(1 ["\\Seen"])", "0 []"},
        {4, std::nullopt, "0 NULL", R"(1 ["\\Seen"])", "0 []"},
        {5, "não é JSON", "0 não é JSON", R"(1 ["\\Seen"])", "0 []"},
    };
    for (const auto& [uid, flags, stored, marked, unmarked] : cases) {
        CachedMessageRow row = message("INBOX", uid);
        row.flags = flags;
        ASSERT_TRUE(upsert_email_message(db, row));
        EXPECT_EQ(state(uid), stored);
        EXPECT_EQ(*set_message_read(db, kAccount, "INBOX", uid, true), 1);
        EXPECT_EQ(state(uid), marked);
        EXPECT_EQ(*set_message_read(db, kAccount, "INBOX", uid, false), 1);
        EXPECT_EQ(state(uid), unmarked);
    }
    // A row synchronised without flags keeps the read state it had.
    ASSERT_TRUE(set_message_read(db, kAccount, "INBOX", 4, true));
    CachedMessageRow without_flags = message("INBOX", 4);
    without_flags.flags = std::nullopt;
    ASSERT_TRUE(upsert_email_message(db, without_flags));
    EXPECT_EQ(state(4), "1 NULL");
}

TEST(MailCache, ListingPutsUndatedLastAndBreaksTiesByUid) {
    sqlite::Connection db = migrated_database();
    for (auto row : {message("INBOX", 1, 1, "a", "2026-01-02T00:00:00Z"), message("INBOX", 2, 1, "b"),
                     message("INBOX", 3, 1, "c", "2026-01-03T00:00:00Z"), message("INBOX", 4, 1, "d", "2026-01-02T00:00:00Z"),
                     message("INBOX", 5, 1, "e"), message("Sent", 6, 1, "f", "2026-02-01T00:00:00Z"),
                     message("INBOX", 7, 1, "g", "2026-03-01T00:00:00Z", "outra@exemplo.com")}) {
        ASSERT_TRUE(upsert_email_message(db, row));
    }
    const std::tuple<std::uint32_t, std::uint32_t, std::vector<std::uint32_t>> cases[] = {
        {10, 0, {3, 4, 1, 5, 2}},
        {2, 1, {4, 1}},
        {10, 4, {2}},
        {0, 0, {}},
    };
    for (const auto& [limit, offset, expected] : cases) {
        EXPECT_EQ(uids(*list_folder_messages(db, kAccount, "INBOX", limit, offset)), expected)
            << "limit " << limit << " offset " << offset;
    }
    EXPECT_EQ(*count_folder_messages(db, kAccount, "INBOX"), 5);
    EXPECT_EQ(uids(*list_account_messages(db, kAccount)), (std::vector<std::uint32_t>{6, 3, 4, 1, 5, 2}));
}

TEST(MailCache, SequenceNumbersMapToCachedUidsInOrder) {
    sqlite::Connection db = migrated_database();
    for (auto row : {message("INBOX", 30, 1), message("INBOX", 10, 1), message("INBOX", 20, 2)}) {
        ASSERT_TRUE(upsert_email_message(db, row));
    }
    const std::pair<std::uint32_t, std::optional<std::uint32_t>> cases[] = {
        {0, std::nullopt}, {1, 10}, {2, 20}, {3, 30}, {4, std::nullopt}};
    for (const auto& [sequence, uid] : cases) {
        EXPECT_EQ(*uid_for_sequence_number(db, kAccount, "INBOX", sequence), uid) << "sequence " << sequence;
    }
}

TEST(MailCache, SingleMessageChangesReportMatchedRows) {
    sqlite::Connection db = migrated_database();
    CachedMessageRow row = message("INBOX", 8, 1);
    row.message_id = "<guardado@x>";
    ASSERT_TRUE(upsert_email_message(db, row));
    ASSERT_TRUE(upsert_email_message(db, message("INBOX", 8, 2)));

    EXPECT_EQ(*uidvalidity_of_message(db, kAccount, "INBOX", 8), 2u) << "the higher generation";
    EXPECT_EQ(*uidvalidity_of_message(db, kAccount, "INBOX", 99), std::nullopt);
    EXPECT_EQ(*fill_thread_headers(db, kAccount, "INBOX", 8, "cc@x", "<novo@x>", "<pai@x>", std::nullopt), 2);
    auto listed = *list_folder_messages(db, kAccount, "INBOX", 10, 0);
    ASSERT_EQ(listed.size(), 2u);
    for (const auto& cached : listed) {
        EXPECT_EQ(cached.message_id, cached.uidvalidity == 1 ? "<guardado@x>" : "<novo@x>");
        EXPECT_EQ(cached.in_reply_to, "<pai@x>");
        EXPECT_EQ(cached.cc_addrs, "cc@x");
        EXPECT_EQ(cached.msg_references, std::nullopt);
    }
    EXPECT_EQ(*fill_thread_headers(db, kAccount, "INBOX", 99, "cc", "m", "r", "x"), 0);
    EXPECT_EQ(*set_message_read(db, kAccount, "INBOX", 99, true), 0);
    EXPECT_EQ(*delete_cached_message(db, kAccount, "INBOX", 99), 0);
    EXPECT_EQ(*delete_cached_message(db, kAccount, "INBOX", 8), 2);
}

TEST(MailCache, ReadReceiptsAwaitADecisionUntilSentOrDeclined) {
    sqlite::Connection db = migrated_database();
    for (auto row : {message("INBOX", 1, 1, "pede recibo", "2026-01-01T00:00:00Z"),
                     message("INBOX", 2, 1, "também", "2026-01-02T00:00:00Z"), message("INBOX", 3, 1, "não pede")}) {
        ASSERT_TRUE(upsert_email_message(db, row));
    }
    ASSERT_TRUE(db.execute_batch("UPDATE email_messages SET read_receipt_requested = 1, read_receipt_to = 'bia@x' "
                                 "WHERE uid IN (1, 2)"));
    auto pending = list_pending_read_receipts(db);
    ASSERT_EQ(pending->size(), 2u);
    EXPECT_EQ(pending->front(), (PendingReadReceipt{kAccount, "INBOX", 2, "também", "bia@x"}));
    EXPECT_EQ(*get_read_receipt_request(db, kAccount, "INBOX", 1), (ReadReceiptRequest{"bia@x", "pede recibo"}));
    EXPECT_EQ(*get_read_receipt_request(db, kAccount, "INBOX", 3), (ReadReceiptRequest{std::nullopt, "não pede"}));
    EXPECT_EQ(*set_read_receipt_status(db, kAccount, "INBOX", 2, ReadReceiptStatus::Sent), 1);
    EXPECT_EQ(*set_read_receipt_status(db, kAccount, "INBOX", 1, ReadReceiptStatus::Declined), 1);
    EXPECT_TRUE(list_pending_read_receipts(db)->empty());
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_messages WHERE read_receipt_status = 'declined'"), 1);
}

TEST(MailCache, CategoriesAreOneEntryPerNameWithoutRegardToCase) {
    sqlite::Connection db = migrated_database();
    auto first = upsert_category_definition(db, "urgente", "#ff0000", "2026-01-01T00:00:00Z");
    auto second = upsert_category_definition(db, "Urgente", "#00ff00", "2026-01-02T00:00:00Z");
    auto other = upsert_category_definition(db, "Bravo", "#0000ff", "2026-01-02T00:00:00Z");
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(*list_category_definitions(db),
              (std::vector<CategoryDefinition>{{*other, "Bravo", "#0000ff"}, {*first, "urgente", "#00ff00"}}));
    ASSERT_TRUE(delete_category_definition(db, *first));
    EXPECT_EQ(list_category_definitions(db)->size(), 1u);
}

// The background synchronisation (DbState's connection) and the scheduled-send loop (its own
// connection) write the same file at the same time; no write may fail or be lost.
TEST(MailCache, SyncAndSendLoopWriteTogetherWithoutLosingAnything) {
    ondrel::testing::TempDir tmp;
    auto sync_db = open_database(tmp.path());
    auto loop_db = open_database(tmp.path());
    ASSERT_TRUE(sync_db && loop_db);
    constexpr int kRounds = 60;
    std::vector<std::string> failures;
    std::mutex failures_mutex;
    auto record = [&](const StorageError& error) {
        std::lock_guard lock(failures_mutex);
        failures.push_back(error.message());
    };
    {
        std::jthread sync([&] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<CachedMessageRow> rows;
                for (int i = 0; i < 20; ++i) rows.push_back(message("INBOX", static_cast<std::uint32_t>(round * 20 + i + 1)));
                auto outcome = apply_folder_sync(*sync_db, kAccount, "INBOX", 1, static_cast<std::uint32_t>(round * 20 + 20),
                                                 rows, "t");
                if (!outcome) record(outcome.error());
            }
        });
        std::jthread loop([&] {
            for (int round = 0; round < kRounds; ++round) {
                ScheduledEmailRow row;
                row.account_email = kAccount;
                row.to_json = R"(["bia@x"])";
                row.send_at = "2026-06-01T09:00:00+00:00";
                row.created_at = row.send_at;
                auto id = insert_scheduled_email(*loop_db, row);
                if (!id) {
                    record(id.error());
                    continue;
                }
                if (auto due = list_due(*loop_db, "2026-06-01T09:00:00+00:00"); !due) record(due.error());
                if (auto sent = mark_sent(*loop_db, *id, "2026-06-01T09:00:01+00:00"); !sent) record(sent.error());
            }
        });
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first: " << failures.front();
    EXPECT_EQ(*count_folder_messages(*sync_db, kAccount, "INBOX"), kRounds * 20);
    EXPECT_EQ((*get_imap_sync_state(*sync_db, kAccount, "INBOX"))->last_seen_uid, std::uint32_t{kRounds * 20});
    EXPECT_EQ(count_rows(*sync_db, "SELECT count(*) FROM scheduled_emails WHERE status = 'sent'"), kRounds);
}

}  // namespace
}  // namespace ondrel::storage
