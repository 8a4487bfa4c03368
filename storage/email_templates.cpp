#include "storage/email_templates.hpp"

#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::storage {

StorageResult<std::vector<EmailTemplateRow>> list_email_templates(sqlite::Connection& connection,
                                                                  const std::optional<std::string>& account_email) {
    return detail::query_rows(
        connection,
        "SELECT id, account_email, name, subject, body_html, body_plain, updated_at FROM email_templates "
        "WHERE account_email IS NULL OR account_email = ?1 ORDER BY name COLLATE NOCASE",
        [](sqlite::Statement& s) {
            sqlite::RowReader r(s);
            EmailTemplateRow row{.id = r.int64(),
                                 .account_email = r.optional_text(),
                                 .name = r.text(),
                                 .subject = r.text(),
                                 .body_html = r.text(),
                                 .body_plain = r.text(),
                                 .updated_at = r.text()};
            return r.finish(std::move(row));
        },
        account_email);
}

StorageResult<std::int64_t> save_email_template(sqlite::Connection& connection, const EmailTemplateRow& row) {
    if (row.id > 0) {
        auto updated = detail::run(connection,
                                   "UPDATE email_templates SET account_email=?1, name=?2, subject=?3, body_html=?4, "
                                   "body_plain=?5, updated_at=?6 WHERE id=?7",
                                   row.account_email, row.name, row.subject, row.body_html, row.body_plain,
                                   row.updated_at, row.id);
        if (!updated) return std::unexpected(updated.error());
        return row.id;
    }
    return detail::insert_returning_id(connection,
                                       "INSERT INTO email_templates (account_email, name, subject, body_html, "
                                       "body_plain, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                       row.account_email, row.name, row.subject, row.body_html, row.body_plain,
                                       row.updated_at);
}

StorageResult<bool> delete_email_template(sqlite::Connection& connection, std::int64_t id) {
    return detail::changes_a_row(connection, "DELETE FROM email_templates WHERE id = ?1", id);
}

}  // namespace ondrel::storage
