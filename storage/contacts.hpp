#pragma once
// The address book of each mail account: contacts and contact groups (distribution lists), from a
// contact server, a vCard import or local edits. Rows are never removed: a soft delete writes
// deleted_at and the listings skip such rows. The JSON columns are stored and returned unread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

// The limit a listing takes when it is given 0.
inline constexpr std::uint32_t kDefaultContactListLimit = 500;

struct ContactRow {
    std::int64_t id = 0;
    std::string account_email;
    std::string uid;  // the vCard UID; one contact per UID and account
    std::string full_name;
    std::string emails_json = "[]";
    std::string phones_json = "[]";
    std::string organization;
    std::string addresses_json = "[]";
    std::string raw_vcard;
    std::optional<std::string> ctag;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> deleted_at;
    std::optional<std::string> photo_mime;
    std::optional<std::string> photo_base64;
    std::string categories_json = "[]";

    bool operator==(const ContactRow&) const = default;
};

struct ContactGroupRow {
    std::int64_t id = 0;
    std::string account_email;
    std::string name;  // unique per account without regard to ASCII case
    std::string members_json = "[]";
    std::string uid;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> deleted_at;

    bool operator==(const ContactGroupRow&) const = default;
};

// Live contacts by name without regard to ASCII case, then id; at most limit (500 when 0).
StorageResult<std::vector<ContactRow>> list_contacts(sqlite::Connection& connection, std::string_view account_email,
                                                     std::uint32_t limit);
// Inserts, or updates the contact with the same account and uid in place (everything but id,
// account, uid and creation time; a soft-deleted contact comes back when deleted_at is absent).
// Returns the contact's id.
StorageResult<std::int64_t> upsert_contact(sqlite::Connection& connection, const ContactRow& row);
// No contact with the id: the no-rows error.
StorageResult<void> update_contact(sqlite::Connection& connection, const ContactRow& row);
// False when the contact is missing or already deleted; the first deletion time stays.
StorageResult<bool> soft_delete_contact(sqlite::Connection& connection, std::int64_t id, std::string_view deleted_at);

StorageResult<std::vector<ContactGroupRow>> list_contact_groups(sqlite::Connection& connection,
                                                                std::string_view account_email, std::uint32_t limit);
// The live group of that name, any ASCII case.
StorageResult<std::optional<ContactGroupRow>> find_contact_group(sqlite::Connection& connection,
                                                                 std::string_view account_email,
                                                                 std::string_view name);
// Inserts, or updates members, uid, time and deletion of the group of that name in any ASCII case
// (its stored name stays). Returns the group's id.
StorageResult<std::int64_t> upsert_contact_group(sqlite::Connection& connection, const ContactGroupRow& row);
StorageResult<void> update_contact_group(sqlite::Connection& connection, const ContactGroupRow& row);
StorageResult<bool> soft_delete_contact_group(sqlite::Connection& connection, std::int64_t id,
                                              std::string_view deleted_at);

}  // namespace ondrel::storage
