#pragma once
// The queue of e-mails scheduled for later. The scheduling command inserts a pending row; the
// send loop, on its own connection, takes the due rows and records each outcome; the user may
// cancel a pending row. Rows stay as history. Every time is RFC 3339 UTC written +00:00 with the
// fewest fraction digits (0, 3, 6 or 9) that hold it, so comparing the texts compares the times.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

struct ScheduledEmailRow {
    std::int64_t id = 0;
    std::string account_email;
    std::string to_json;
    std::string cc_json = "[]";
    std::string bcc_json = "[]";
    std::string subject;
    std::string body_text;
    std::optional<std::string> body_html;
    std::string attachments_json = "[]";
    std::string send_at;
    std::string created_at;
    std::string status = "pending";  // pending, sent, failed or cancelled
    std::optional<std::string> last_error;
    std::optional<std::string> last_attempt_at;
    std::optional<std::string> sent_at;

    bool operator==(const ScheduledEmailRow&) const = default;
};

// Stores every field as given (the id excepted) and returns the new id.
StorageResult<std::int64_t> insert_scheduled_email(sqlite::Connection& connection, const ScheduledEmailRow& row);
// Every row, whatever its status, by send time.
StorageResult<std::vector<ScheduledEmailRow>> list_scheduled_emails(sqlite::Connection& connection);
// Pending rows whose send time is not later than now, earliest first, at most 50
// (one pass of the send loop; the rest wait for the next pass).
StorageResult<std::vector<ScheduledEmailRow>> list_due(sqlite::Connection& connection, std::string_view now);
StorageResult<bool> has_pending_scheduled_emails(sqlite::Connection& connection);
// True when the row was pending and is now cancelled.
StorageResult<bool> cancel_scheduled_email(sqlite::Connection& connection, std::int64_t id);
// Takes a pending row for sending ('sending'); false when it is no longer pending (the user
// cancelled it). A cancel that comes later finds the row taken and changes nothing, so the user is
// never told a message was withdrawn while it goes out.
StorageResult<bool> claim_scheduled_email(sqlite::Connection& connection, std::int64_t id);
// At start-up: rows left 'sending' by a process that ended mid-send become 'failed' with `error`,
// since nobody can tell whether the server took them. Answers how many.
StorageResult<std::int64_t> fail_interrupted_sends(sqlite::Connection& connection, std::string_view error,
                                                   std::string_view attempted_at);
// Records the outcome of a sending attempt on a pending or taken row. A row in a final state (the
// user cancelled it before it was taken) keeps its state.
StorageResult<void> mark_sent(sqlite::Connection& connection, std::int64_t id, std::string_view sent_at);
StorageResult<void> mark_failed(sqlite::Connection& connection, std::int64_t id, std::string_view error,
                                std::string_view attempted_at);

}  // namespace ondrel::storage
