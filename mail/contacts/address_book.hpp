#pragma once
// The address-book commands over the shared database: list, save and soft-delete contacts and
// groups, expand a group into addresses, and move contacts in and out of .vcf files. Each function
// takes the DbState lock for its statements only and answers the user's message on failure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/sync.hpp"
#include "core/time/clock.hpp"
#include "mail/contacts/vcard.hpp"
#include "storage/contacts.hpp"
#include "storage/db_state.hpp"

namespace ondrel::mail::contacts {

// "lock DB: " and the poisoning text.
std::string lock_error(const PoisonError& error);

// "%Y-%m-%dT%H:%M:%SZ"
std::string contact_time_stamp(const time::Clock& clock);

Result<std::vector<storage::ContactRow>, std::string> list_address_book(storage::DbState& db,
                                                                         std::string_view account_email,
                                                                         std::uint32_t limit);
Result<std::vector<storage::ContactGroupRow>, std::string> list_address_book_groups(storage::DbState& db,
                                                                                     std::string_view account_email,
                                                                                     std::uint32_t limit);

// The id of the saved contact. The list columns must be JSON arrays of strings; the name, the
// account and the uid must not be blank; values written into a vCard unescaped must hold no line
// break.
Result<std::int64_t, std::string> save_contact(storage::DbState& db, storage::ContactRow row);
Result<std::int64_t, std::string> save_contact_group(storage::DbState& db, storage::ContactGroupRow row);

// True when a live row was deleted now.
Result<bool, std::string> delete_contact(storage::DbState& db, std::int64_t id, const time::Clock& clock);
Result<bool, std::string> delete_contact_group(storage::DbState& db, std::int64_t id, const time::Clock& clock);

// None when the account has no live group of that name (any ASCII case); members that are not a
// JSON array of strings give an empty list.
Result<std::optional<std::vector<std::string>>, std::string> expand_contact_group(storage::DbState& db,
                                                                                   std::string_view account_email,
                                                                                   std::string_view name);

// Upserts the rows of the cards (keyed by account and uid); the number written. Rows written
// before a failure stay.
Result<std::size_t, std::string> store_vcard_contacts(storage::sqlite::Connection& connection,
                                                      const std::vector<VCardContact>& cards,
                                                      std::string_view account_email, std::string_view stamp);

// The number of contacts written.
Result<std::size_t, std::string> import_vcf_file(storage::DbState& db, std::string_view path,
                                                 std::string_view account_email, const time::Clock& clock);
// Every live contact of the account, written atomically; the number written.
Result<std::size_t, std::string> export_vcf_file(storage::DbState& db, std::string_view account_email,
                                                 std::string_view out_path);

}  // namespace ondrel::mail::contacts
