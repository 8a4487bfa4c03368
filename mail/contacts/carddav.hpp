#pragma once
// The address book on a CardDAV server: one REPORT addressbook-query pulls every card into the
// account's contacts (pull only: a contact deleted on the server stays here, one deleted here
// comes back), and one PUT writes a contact back under the ETag the last push stored, so an edit
// made elsewhere in between is refused rather than overwritten.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/secret_text.hpp"
#include "core/time/clock.hpp"
#include "mail/contacts/vcard.hpp"
#include "mail/credentials.hpp"
#include "mail/dav/dav_request.hpp"
#include "storage/contacts.hpp"
#include "storage/db_state.hpp"

namespace ondrel::mail::contacts {

// The addressbook-query of the REPORT: eight lines joined by LF, no LF at the end.
extern const std::string_view kAddressBookQueryBody;

// "carddav:" + account in the credential store, or the command's text.
std::expected<SecretText, std::string> carddav_password(std::string_view account_email,
                                                        const PasswordLookup& password_of = load_mail_password);

// The cards of the collection in answer order; cards without a name are skipped (debug line).
std::expected<std::vector<VCardContact>, std::string> fetch_carddav_contacts(std::string_view url,
                                                                             std::string_view user,
                                                                             const SecretText& password,
                                                                             const dav::DavSettings& settings = {});

// The new ETag (empty when the server sent none). A 412 reads as "modified elsewhere".
std::expected<std::string, std::string> put_carddav_contact(std::string_view collection, std::string_view user,
                                                            const SecretText& password, const VCardContact& contact,
                                                            const std::optional<std::string>& etag,
                                                            const dav::DavSettings& settings = {});

// Pulls the collection into the account's contacts; answers the live contacts (at most 500).
std::expected<std::vector<storage::ContactRow>, std::string> sync_carddav(storage::DbState& db,
                                                                          std::string_view account_email,
                                                                          std::string_view url,
                                                                          const time::Clock& clock,
                                                                          const PasswordLookup& password_of,
                                                                          const dav::DavSettings& settings = {});

// Puts one live contact of the account; stores and answers the new ETag.
std::expected<std::string, std::string> push_contact_to_server(storage::DbState& db, std::string_view account_email,
                                                               std::string_view url, std::int64_t contact_id,
                                                               const PasswordLookup& password_of,
                                                               const dav::DavSettings& settings = {});

}  // namespace ondrel::mail::contacts
