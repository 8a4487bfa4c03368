#pragma once
// The address-book rows of the contacts table seen from the vCard side: a parsed card becomes a
// row the same way from a server and from a file, a row becomes a card for export and push, and
// the JSON list columns a user edits are checked before they are stored.
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "mail/contacts/vcard.hpp"
#include "serde/codec.hpp"
#include "storage/contacts.hpp"

namespace ondrel::storage {
const serde::Codec& serde_codec(const ContactRow*);
const serde::Codec& serde_codec(const ContactGroupRow*);
}  // namespace ondrel::storage

namespace ondrel::mail::contacts {

// id 0, the card's UID (a card without one, or with an empty one, is keyed by its name and a
// digest of its text, so two people of one name stay apart), both times stamped with `stamp`.
storage::ContactRow contact_row_from_vcard(const VCardContact& contact, std::string_view account_email,
                                           std::string_view stamp);
// List columns that are not JSON arrays of strings give empty lists; the photo needs both parts.
VCardContact contact_row_to_vcard(const storage::ContactRow& row);

// The trimmed text when it is a JSON array of strings ("[]" when blank); otherwise the message
// naming the field.
Result<std::string, std::string> validate_json_string_list(std::string_view text, std::string_view field);

// A JSON array of strings, or an empty list for anything else.
std::vector<std::string> read_string_list(std::string_view json);
std::string string_list_json(const std::vector<std::string>& values);

}  // namespace ondrel::mail::contacts
