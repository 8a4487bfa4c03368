#pragma once
// Account passwords of the mail client, kept only in the operating system's credential store
// under the service "ondrel-mail". User names in use: the account's address (IMAP/SMTP password),
// "caldav:" + address (calendar server) and "carddav:" + address (contact server), passed on
// unchanged. Nothing is cached: every call asks the store.
#include <expected>
#include <functional>
#include <optional>
#include <string_view>

#include "core/secret_text.hpp"
#include "mail/errors.hpp"

namespace ondrel::mail {

inline constexpr std::string_view kCredentialService = "ondrel-mail";
inline constexpr std::string_view kCalDavUserPrefix = "caldav:";
inline constexpr std::string_view kCardDavUserPrefix = "carddav:";

// A password by credential-store user name: load_mail_password in production, a table in tests.
using PasswordLookup = std::function<std::expected<std::optional<SecretText>, KeyringError>(std::string_view)>;

// None when the store holds no entry for the user name.
std::expected<std::optional<SecretText>, KeyringError> load_mail_password(std::string_view user);
// Replaces an earlier password of the same user name.
std::expected<void, KeyringError> store_mail_password(std::string_view user, const SecretText& password);
// An entry that does not exist counts as deleted.
std::expected<void, KeyringError> delete_mail_password(std::string_view user);

}  // namespace ondrel::mail
