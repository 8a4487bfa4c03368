#include <gtest/gtest.h>

#include "storage/scheduled_emails.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::storage {
namespace {

using testing::migrated_database;

ScheduledEmailRow scheduled(std::string subject, std::string send_at) {
    ScheduledEmailRow row;
    row.account_email = "ana@x";
    row.to_json = R"(["bia@x"])";
    row.subject = std::move(subject);
    row.body_text = "corpo";
    row.send_at = std::move(send_at);
    row.created_at = "2026-06-01T08:00:00+00:00";
    return row;
}

std::vector<std::string> subjects(const std::vector<ScheduledEmailRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.subject);
    return out;
}

TEST(ScheduledEmails, DueMeansPendingAndNotLaterThanNowAsText) {
    sqlite::Connection db = migrated_database();
    ASSERT_TRUE(insert_scheduled_email(db, scheduled("nove", "2026-06-01T09:00:00+00:00")));
    ASSERT_TRUE(insert_scheduled_email(db, scheduled("nove e um quarto", "2026-06-01T09:00:00.250+00:00")));
    ASSERT_TRUE(insert_scheduled_email(db, scheduled("dez", "2026-06-01T10:00:00+00:00")));
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"2026-06-01T08:59:59.999+00:00", {}},
        {"2026-06-01T09:00:00+00:00", {"nove"}},
        {"2026-06-01T09:00:00.123456789+00:00", {"nove"}},
        {"2026-06-01T09:00:00.250+00:00", {"nove", "nove e um quarto"}},
        {"2026-06-02T00:00:00+00:00", {"nove", "nove e um quarto", "dez"}},
    };
    for (const auto& [now, expected] : cases) EXPECT_EQ(subjects(*list_due(db, now)), expected) << now;
    EXPECT_TRUE(*has_pending_scheduled_emails(db));
}

TEST(ScheduledEmails, OnePassTakesAtMostFiftyEarliestFirst) {
    sqlite::Connection db = migrated_database();
    for (int i = 0; i < 51; ++i) {
        char when[40];
        std::snprintf(when, sizeof when, "2026-06-01T09:%02d:00+00:00", 50 - i);
        ASSERT_TRUE(insert_scheduled_email(db, scheduled(std::to_string(i), when)));
    }
    auto due = list_due(db, "2026-06-02T00:00:00+00:00");
    ASSERT_EQ(due->size(), 50u);
    EXPECT_EQ(due->front().send_at, "2026-06-01T09:00:00+00:00");
    EXPECT_EQ(due->back().send_at, "2026-06-01T09:49:00+00:00");
    for (const auto& row : *due) ASSERT_TRUE(mark_sent(db, row.id, "2026-06-02T00:00:00+00:00"));
    auto next = list_due(db, "2026-06-02T00:00:00+00:00");
    ASSERT_EQ(next->size(), 1u);
    EXPECT_EQ(next->front().send_at, "2026-06-01T09:50:00+00:00");
}

TEST(ScheduledEmails, OutcomesAreFinalAndCancelOnlyStopsAPendingRow) {
    sqlite::Connection db = migrated_database();
    const auto sent = *insert_scheduled_email(db, scheduled("enviado", "2026-06-01T09:00:00+00:00"));
    const auto failed = *insert_scheduled_email(db, scheduled("falhou", "2026-06-01T09:01:00+00:00"));
    const auto cancelled = *insert_scheduled_email(db, scheduled("cancelado", "2026-06-01T09:02:00+00:00"));
    const auto future = *insert_scheduled_email(db, scheduled("futuro", "2030-01-01T00:00:00+00:00"));

    ASSERT_TRUE(mark_sent(db, sent, "2026-06-01T09:00:05+00:00"));
    ASSERT_TRUE(mark_failed(db, failed, "SMTP 550 caixa inexistente", "2026-06-01T09:01:05+00:00"));
    EXPECT_TRUE(*cancel_scheduled_email(db, cancelled));
    EXPECT_FALSE(*cancel_scheduled_email(db, cancelled));
    EXPECT_FALSE(*cancel_scheduled_email(db, sent)) << "a sent row stays sent";
    EXPECT_FALSE(*cancel_scheduled_email(db, 999));
    // The loop listed these before the user's cancel or its own earlier outcome: neither may change.
    ASSERT_TRUE(mark_sent(db, cancelled, "2026-06-01T09:02:05+00:00"));
    ASSERT_TRUE(mark_failed(db, sent, "tarde demais", "2026-06-01T09:03:00+00:00"));
    ASSERT_TRUE(mark_sent(db, 999, "2026-06-01T09:03:00+00:00")) << "a missing id is no error";

    auto all = list_scheduled_emails(db);
    ASSERT_EQ(all->size(), 4u);
    const ScheduledEmailRow& s = (*all)[0];
    EXPECT_EQ(s.status, "sent");
    EXPECT_EQ(s.sent_at, "2026-06-01T09:00:05+00:00");
    EXPECT_EQ(s.last_attempt_at, s.sent_at);
    EXPECT_EQ(s.last_error, std::nullopt);
    const ScheduledEmailRow& f = (*all)[1];
    EXPECT_EQ(f.status, "failed");
    EXPECT_EQ(f.last_error, "SMTP 550 caixa inexistente");
    EXPECT_EQ(f.last_attempt_at, "2026-06-01T09:01:05+00:00");
    EXPECT_EQ(f.sent_at, std::nullopt);
    const ScheduledEmailRow& c = (*all)[2];
    EXPECT_EQ(c.status, "cancelled");
    EXPECT_EQ(c.sent_at, std::nullopt);
    EXPECT_EQ((*all)[3].id, future);

    EXPECT_EQ(subjects(*list_due(db, "2026-12-31T00:00:00+00:00")), std::vector<std::string>{});
    EXPECT_TRUE(*has_pending_scheduled_emails(db)) << "the future row is pending";
    EXPECT_TRUE(*cancel_scheduled_email(db, future));
    EXPECT_FALSE(*has_pending_scheduled_emails(db));
}

TEST(ScheduledEmails, InsertStoresEveryFieldAsGiven) {
    sqlite::Connection db = migrated_database();
    ScheduledEmailRow row = scheduled("completo", "2026-06-01T09:00:00+00:00");
    row.id = 555;
    row.cc_json = R"(["c@x"])";
    row.bcc_json = R"(["d@x","e@x"])";
    row.body_html = "<p>corpo</p>";
    row.status = "failed";
    row.last_error = "antes";
    row.last_attempt_at = "2026-05-01T00:00:00+00:00";
    row.sent_at = "2026-05-02T00:00:00+00:00";
    auto id = insert_scheduled_email(db, row);
    ASSERT_TRUE(id.has_value());
    EXPECT_NE(*id, 555);
    row.id = *id;
    EXPECT_EQ(*list_scheduled_emails(db), std::vector<ScheduledEmailRow>{row});
}

// A taken row is out of the user's reach and of the next listing; its outcome still lands on it,
// and a process that ended mid-send leaves it failed at the next start.
TEST(ScheduledEmails, ATakenRowIsNeitherCancelledNorListedAgain) {
    sqlite::Connection db = migrated_database();
    const auto taken = *insert_scheduled_email(db, scheduled("tomada", "2026-06-01T09:00:00+00:00"));
    const auto interrupted = *insert_scheduled_email(db, scheduled("interrompida", "2026-06-01T09:01:00+00:00"));
    const auto cancelled = *insert_scheduled_email(db, scheduled("cancelada", "2026-06-01T09:02:00+00:00"));
    EXPECT_TRUE(*claim_scheduled_email(db, taken));
    EXPECT_FALSE(*claim_scheduled_email(db, taken)) << "taken once";
    EXPECT_TRUE(*claim_scheduled_email(db, interrupted));
    EXPECT_TRUE(*cancel_scheduled_email(db, cancelled));
    EXPECT_FALSE(*claim_scheduled_email(db, cancelled));
    EXPECT_FALSE(*cancel_scheduled_email(db, taken));
    EXPECT_TRUE(list_due(db, "2026-06-02T00:00:00+00:00")->empty());
    ASSERT_TRUE(mark_sent(db, taken, "2026-06-01T09:00:05+00:00"));
    EXPECT_EQ(*fail_interrupted_sends(db, "envio interrompido", "2026-06-01T10:00:00+00:00"), 1);
    const auto rows = *list_scheduled_emails(db);
    EXPECT_EQ(subjects(rows), (std::vector<std::string>{"tomada", "interrompida", "cancelada"}));
    EXPECT_EQ(rows[0].status, "sent");
    EXPECT_EQ(rows[1].status, "failed");
    EXPECT_EQ(rows[1].last_error, "envio interrompido");
    EXPECT_EQ(rows[1].last_attempt_at, "2026-06-01T10:00:00+00:00");
    EXPECT_EQ(rows[2].status, "cancelled");
}

}  // namespace
}  // namespace ondrel::storage
