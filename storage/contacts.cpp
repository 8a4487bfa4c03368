#include "storage/contacts.hpp"

#include "storage/query.hpp"
#include "storage/sqlite/row_reader.hpp"

namespace ondrel::storage {

namespace {

std::uint32_t effective_limit(std::uint32_t limit) { return limit == 0 ? kDefaultContactListLimit : limit; }

sqlite::Result<ContactRow> read_contact(sqlite::Statement& s) {
    sqlite::RowReader r(s);
    ContactRow row{.id = r.int64(),
                   .account_email = r.text(),
                   .uid = r.text(),
                   .full_name = r.text(),
                   .emails_json = r.text(),
                   .phones_json = r.text(),
                   .organization = r.text(),
                   .addresses_json = r.text(),
                   .raw_vcard = r.text(),
                   .ctag = r.optional_text(),
                   .created_at = r.text(),
                   .updated_at = r.text(),
                   .deleted_at = r.optional_text(),
                   .photo_mime = r.optional_text(),
                   .photo_base64 = r.optional_text(),
                   .categories_json = r.text()};
    return r.finish(std::move(row));
}

sqlite::Result<ContactGroupRow> read_group(sqlite::Statement& s) {
    sqlite::RowReader r(s);
    ContactGroupRow row{.id = r.int64(),
                        .account_email = r.text(),
                        .name = r.text(),
                        .members_json = r.text(),
                        .uid = r.text(),
                        .created_at = r.text(),
                        .updated_at = r.text(),
                        .deleted_at = r.optional_text()};
    return r.finish(std::move(row));
}

constexpr std::string_view kGroupColumns =
    "SELECT id, account_email, name, members_json, uid, created_at, updated_at, deleted_at FROM contact_groups ";

}  // namespace

StorageResult<std::vector<ContactRow>> list_contacts(sqlite::Connection& connection, std::string_view account_email,
                                                     std::uint32_t limit) {
    return detail::query_rows(
        connection,
        "SELECT id, account_email, uid, full_name, emails_json, phones_json, organization, addresses_json, raw_vcard, "
        "ctag, created_at, updated_at, deleted_at, photo_mime, photo_base64, categories_json FROM contacts "
        "WHERE account_email = ?1 AND deleted_at IS NULL ORDER BY full_name COLLATE NOCASE ASC, id ASC LIMIT ?2",
        read_contact, account_email, effective_limit(limit));
}

StorageResult<std::int64_t> upsert_contact(sqlite::Connection& connection, const ContactRow& row) {
    // Both statements are cached: an import or a server pull writes thousands of contacts in a row.
    {
        auto stmt = connection.prepare_cached(
            "INSERT INTO contacts (account_email, uid, full_name, emails_json, phones_json, organization, "
            "addresses_json, raw_vcard, ctag, created_at, updated_at, deleted_at, photo_mime, photo_base64, "
            "categories_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15) "
            "ON CONFLICT(account_email, uid) DO UPDATE SET full_name = excluded.full_name, "
            "emails_json = excluded.emails_json, phones_json = excluded.phones_json, "
            "organization = excluded.organization, addresses_json = excluded.addresses_json, "
            "raw_vcard = excluded.raw_vcard, ctag = excluded.ctag, updated_at = excluded.updated_at, "
            "deleted_at = excluded.deleted_at, photo_mime = excluded.photo_mime, "
            "photo_base64 = excluded.photo_base64, categories_json = excluded.categories_json");
        if (!stmt) return std::unexpected(StorageError::query(stmt.error()));
        auto bound = (*stmt)->bind_all(row.account_email, row.uid, row.full_name, row.emails_json, row.phones_json,
                                       row.organization, row.addresses_json, row.raw_vcard, row.ctag, row.created_at,
                                       row.updated_at, row.deleted_at, row.photo_mime, row.photo_base64,
                                       row.categories_json);
        if (!bound) return std::unexpected(StorageError::query(bound.error()));
        if (auto ran = (*stmt)->run(); !ran) return std::unexpected(StorageError::query(ran.error()));
    }
    auto stmt = connection.prepare_cached("SELECT id FROM contacts WHERE account_email = ?1 AND uid = ?2");
    if (!stmt) return std::unexpected(StorageError::query(stmt.error()));
    if (auto bound = (*stmt)->bind_all(row.account_email, row.uid); !bound) {
        return std::unexpected(StorageError::query(bound.error()));
    }
    return query_result(sqlite::single_row(**stmt, detail::read_int64));
}

StorageResult<void> update_contact(sqlite::Connection& connection, const ContactRow& row) {
    return detail::update_existing(
        connection,
        "UPDATE contacts SET full_name = ?1, emails_json = ?2, phones_json = ?3, organization = ?4, "
        "addresses_json = ?5, raw_vcard = ?6, ctag = ?7, updated_at = ?8, deleted_at = ?9, photo_mime = ?10, "
        "photo_base64 = ?11, categories_json = ?12 WHERE id = ?13",
        row.full_name, row.emails_json, row.phones_json, row.organization, row.addresses_json, row.raw_vcard, row.ctag,
        row.updated_at, row.deleted_at, row.photo_mime, row.photo_base64, row.categories_json, row.id);
}

StorageResult<bool> soft_delete_contact(sqlite::Connection& connection, std::int64_t id, std::string_view deleted_at) {
    return detail::changes_a_row(connection, "UPDATE contacts SET deleted_at = ?1 WHERE id = ?2 AND deleted_at IS NULL",
                                 deleted_at, id);
}

StorageResult<std::vector<ContactGroupRow>> list_contact_groups(sqlite::Connection& connection,
                                                                std::string_view account_email, std::uint32_t limit) {
    return detail::query_rows(connection,
                              std::string(kGroupColumns) +
                                  "WHERE account_email = ?1 AND deleted_at IS NULL "
                                  "ORDER BY name COLLATE NOCASE ASC, id ASC LIMIT ?2",
                              read_group, account_email, effective_limit(limit));
}

StorageResult<std::optional<ContactGroupRow>> find_contact_group(sqlite::Connection& connection,
                                                                 std::string_view account_email,
                                                                 std::string_view name) {
    return detail::query_optional(
        connection,
        std::string(kGroupColumns) +
            "WHERE account_email = ?1 AND name = ?2 COLLATE NOCASE AND deleted_at IS NULL LIMIT 1",
        read_group, account_email, name);
}

StorageResult<std::int64_t> upsert_contact_group(sqlite::Connection& connection, const ContactGroupRow& row) {
    auto stored = detail::run(connection,
                              "INSERT INTO contact_groups (account_email, name, members_json, uid, created_at, "
                              "updated_at, deleted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
                              "ON CONFLICT(account_email, name) DO UPDATE SET members_json = excluded.members_json, "
                              "uid = excluded.uid, updated_at = excluded.updated_at, deleted_at = excluded.deleted_at",
                              row.account_email, row.name, row.members_json, row.uid, row.created_at, row.updated_at,
                              row.deleted_at);
    if (!stored) return std::unexpected(stored.error());
    return detail::query_single(connection,
                                "SELECT id FROM contact_groups WHERE account_email = ?1 AND name = ?2 COLLATE NOCASE",
                                detail::read_int64, row.account_email, row.name);
}

StorageResult<void> update_contact_group(sqlite::Connection& connection, const ContactGroupRow& row) {
    return detail::update_existing(connection,
                                   "UPDATE contact_groups SET name = ?1, members_json = ?2, uid = ?3, updated_at = ?4, "
                                   "deleted_at = ?5 WHERE id = ?6",
                                   row.name, row.members_json, row.uid, row.updated_at, row.deleted_at, row.id);
}

StorageResult<bool> soft_delete_contact_group(sqlite::Connection& connection, std::int64_t id,
                                              std::string_view deleted_at) {
    return detail::changes_a_row(
        connection, "UPDATE contact_groups SET deleted_at = ?1 WHERE id = ?2 AND deleted_at IS NULL", deleted_at, id);
}

}  // namespace ondrel::storage
