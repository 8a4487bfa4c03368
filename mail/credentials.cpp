#include "mail/credentials.hpp"

namespace ondrel::mail {

namespace secrets = platform::secrets;

std::expected<std::optional<SecretText>, KeyringError> load_mail_password(std::string_view user) {
    auto loaded = secrets::load_secret(kCredentialService, user);
    if (loaded) return std::move(*loaded);
    if (loaded.error().kind() == secrets::StoreError::Kind::NoEntry) return std::optional<SecretText>();
    return std::unexpected(KeyringError(std::move(loaded.error())));
}

std::expected<void, KeyringError> store_mail_password(std::string_view user, const SecretText& password) {
    auto stored = secrets::store_secret(kCredentialService, user, password);
    if (!stored) return std::unexpected(KeyringError(std::move(stored.error())));
    return {};
}

std::expected<void, KeyringError> delete_mail_password(std::string_view user) {
    auto deleted = secrets::delete_secret(kCredentialService, user);
    if (!deleted && deleted.error().kind() != secrets::StoreError::Kind::NoEntry) {
        return std::unexpected(KeyringError(std::move(deleted.error())));
    }
    return {};
}

}  // namespace ondrel::mail
