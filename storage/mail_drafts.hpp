#pragma once
// Messages composed but not sent, kept locally per account. Attached files are referenced by
// path (attachments_json), not copied.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

struct MailDraftRow {
    std::int64_t id = 0;
    std::string account_email;
    std::string to_addrs;
    std::string cc_addrs;
    std::string bcc_addrs;
    std::string subject;
    std::string body_text;
    std::optional<std::string> body_html;
    std::string attachments_json = "[]";
    std::string updated_at;
    std::string created_at;

    bool operator==(const MailDraftRow&) const = default;
};

// Most recently saved first.
StorageResult<std::vector<MailDraftRow>> list_mail_drafts(sqlite::Connection& connection,
                                                          std::string_view account_email, std::uint32_t limit);
// Ignores the row's id; returns the new one.
StorageResult<std::int64_t> insert_mail_draft(sqlite::Connection& connection, const MailDraftRow& draft);
// Never changes the account or the creation time. No draft with the id: the no-rows error.
StorageResult<void> update_mail_draft(sqlite::Connection& connection, const MailDraftRow& draft);
// True when a draft was deleted.
StorageResult<bool> delete_mail_draft(sqlite::Connection& connection, std::int64_t id);

}  // namespace ondrel::storage
