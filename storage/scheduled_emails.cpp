#include "storage/scheduled_emails.hpp"

#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::storage {

namespace {

constexpr std::string_view kColumns =
    "SELECT id, account_email, to_json, cc_json, bcc_json, subject, body_text, body_html, attachments_json, send_at, "
    "created_at, status, last_error, last_attempt_at, sent_at FROM scheduled_emails ";

sqlite::Result<ScheduledEmailRow> read_scheduled(sqlite::Statement& s) {
    sqlite::RowReader r(s);
    ScheduledEmailRow row{.id = r.int64(),
                          .account_email = r.text(),
                          .to_json = r.text(),
                          .cc_json = r.text(),
                          .bcc_json = r.text(),
                          .subject = r.text(),
                          .body_text = r.text(),
                          .body_html = r.optional_text(),
                          .attachments_json = r.text(),
                          .send_at = r.text(),
                          .created_at = r.text(),
                          .status = r.text(),
                          .last_error = r.optional_text(),
                          .last_attempt_at = r.optional_text(),
                          .sent_at = r.optional_text()};
    return r.finish(std::move(row));
}

}  // namespace

StorageResult<std::int64_t> insert_scheduled_email(sqlite::Connection& connection, const ScheduledEmailRow& row) {
    return detail::insert_returning_id(
        connection,
        "INSERT INTO scheduled_emails (account_email, to_json, cc_json, bcc_json, subject, body_text, body_html, "
        "attachments_json, send_at, created_at, status, last_error, last_attempt_at, sent_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
        row.account_email, row.to_json, row.cc_json, row.bcc_json, row.subject, row.body_text, row.body_html,
        row.attachments_json, row.send_at, row.created_at, row.status, row.last_error, row.last_attempt_at,
        row.sent_at);
}

StorageResult<std::vector<ScheduledEmailRow>> list_scheduled_emails(sqlite::Connection& connection) {
    return detail::query_rows(connection, std::string(kColumns) + "ORDER BY send_at ASC", read_scheduled);
}

StorageResult<std::vector<ScheduledEmailRow>> list_due(sqlite::Connection& connection, std::string_view now) {
    return detail::query_rows(
        connection, std::string(kColumns) + "WHERE status = 'pending' AND send_at <= ?1 ORDER BY send_at ASC LIMIT 50",
        read_scheduled, now);
}

StorageResult<bool> has_pending_scheduled_emails(sqlite::Connection& connection) {
    return detail::query_single(connection, "SELECT EXISTS(SELECT 1 FROM scheduled_emails WHERE status = 'pending')",
                                [](sqlite::Statement& s) { return s.boolean(0); });
}

StorageResult<bool> cancel_scheduled_email(sqlite::Connection& connection, std::int64_t id) {
    return detail::changes_a_row(connection,
                                "UPDATE scheduled_emails SET status='cancelled' WHERE id = ?1 AND status='pending'", id);
}

StorageResult<bool> claim_scheduled_email(sqlite::Connection& connection, std::int64_t id) {
    return detail::changes_a_row(connection,
                                "UPDATE scheduled_emails SET status='sending' WHERE id = ?1 AND status='pending'", id);
}

StorageResult<std::int64_t> fail_interrupted_sends(sqlite::Connection& connection, std::string_view error,
                                                   std::string_view attempted_at) {
    auto done = detail::run(connection,
                            "UPDATE scheduled_emails SET status='failed', last_error=?1, last_attempt_at=?2 "
                            "WHERE status='sending'",
                            error, attempted_at);
    if (!done) return std::unexpected(done.error());
    return connection.changes();
}

// Both outcomes change only a pending or taken row: matched by id alone, they would turn a row the
// user cancelled after the loop listed it back into a sent or failed one, and a final state into
// another.
StorageResult<void> mark_sent(sqlite::Connection& connection, std::int64_t id, std::string_view sent_at) {
    return detail::run(connection,
                       "UPDATE scheduled_emails SET status='sent', sent_at=?2, last_attempt_at=?2 "
                       "WHERE id = ?1 AND status IN ('pending', 'sending')",
                       id, sent_at);
}

StorageResult<void> mark_failed(sqlite::Connection& connection, std::int64_t id, std::string_view error,
                                std::string_view attempted_at) {
    return detail::run(connection,
                       "UPDATE scheduled_emails SET status='failed', last_error=?2, last_attempt_at=?3 "
                       "WHERE id = ?1 AND status IN ('pending', 'sending')",
                       id, error, attempted_at);
}

}  // namespace ondrel::storage
