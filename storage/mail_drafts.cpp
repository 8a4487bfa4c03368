#include "storage/mail_drafts.hpp"

#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::storage {

StorageResult<std::vector<MailDraftRow>> list_mail_drafts(sqlite::Connection& connection,
                                                          std::string_view account_email, std::uint32_t limit) {
    return detail::query_rows(
        connection,
        "SELECT id, account_email, to_addrs, cc_addrs, bcc_addrs, subject, body_text, body_html, attachments_json, "
        "updated_at, created_at FROM mail_drafts WHERE account_email = ?1 ORDER BY updated_at DESC LIMIT ?2",
        [](sqlite::Statement& s) {
            sqlite::RowReader r(s);
            MailDraftRow draft{.id = r.int64(),
                               .account_email = r.text(),
                               .to_addrs = r.text(),
                               .cc_addrs = r.text(),
                               .bcc_addrs = r.text(),
                               .subject = r.text(),
                               .body_text = r.text(),
                               .body_html = r.optional_text(),
                               .attachments_json = r.text(),
                               .updated_at = r.text(),
                               .created_at = r.text()};
            return r.finish(std::move(draft));
        },
        account_email, limit);
}

StorageResult<std::int64_t> insert_mail_draft(sqlite::Connection& connection, const MailDraftRow& draft) {
    return detail::insert_returning_id(
        connection,
        "INSERT INTO mail_drafts (account_email, to_addrs, cc_addrs, bcc_addrs, subject, body_text, body_html, "
        "attachments_json, updated_at, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
        draft.account_email, draft.to_addrs, draft.cc_addrs, draft.bcc_addrs, draft.subject, draft.body_text,
        draft.body_html, draft.attachments_json, draft.updated_at, draft.created_at);
}

StorageResult<void> update_mail_draft(sqlite::Connection& connection, const MailDraftRow& draft) {
    return detail::update_existing(connection,
                                   "UPDATE mail_drafts SET to_addrs = ?1, cc_addrs = ?2, bcc_addrs = ?3, subject = ?4, "
                                   "body_text = ?5, body_html = ?6, attachments_json = ?7, updated_at = ?8 WHERE id = ?9",
                                   draft.to_addrs, draft.cc_addrs, draft.bcc_addrs, draft.subject, draft.body_text,
                                   draft.body_html, draft.attachments_json, draft.updated_at, draft.id);
}

StorageResult<bool> delete_mail_draft(sqlite::Connection& connection, std::int64_t id) {
    return detail::changes_a_row(connection, "DELETE FROM mail_drafts WHERE id = ?1", id);
}

}  // namespace ondrel::storage
