#pragma once
// The operating system's credential store: one secret text under a (service, user name) pair.
// On Linux this is the desktop's Secret Service (gnome-keyring, KWallet's bridge, KeePassXC) over
// D-Bus, through libsecret; there is no file fallback, so a machine without a running Secret
// Service gets a clear failure instead of passwords written to disk. No secret is cached: every
// call asks the store. libsecret's service proxy and its session with the service are kept while
// the session bus stays the same (opening them costs far more than a lookup); a call that fails
// on the kept proxy is tried once more on a new one.
//
// The entry's attributes are `service` and `user`, exactly as given (no trimming, no case change).
// Calls block; they may come from any thread.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/secret_text.hpp"

namespace ondrel::platform::secrets {

class StoreError {
public:
    enum class Kind { PlatformFailure, NoAccess, NoEntry, BadEncoding, TooLong, Invalid };

    StoreError(Kind kind, std::string detail, std::string limit = {})
        : kind_(kind), detail_(std::move(detail)), limit_(std::move(limit)) {}
    static StoreError platform_failure(std::string message) { return {Kind::PlatformFailure, std::move(message)}; }
    static StoreError no_access(std::string message) { return {Kind::NoAccess, std::move(message)}; }
    static StoreError no_entry() { return {Kind::NoEntry, {}}; }
    static StoreError bad_encoding() { return {Kind::BadEncoding, {}}; }
    // `attribute` is longer than `limit` characters.
    static StoreError too_long(std::string attribute, std::string limit) {
        return {Kind::TooLong, std::move(attribute), std::move(limit)};
    }
    static StoreError invalid(std::string attribute, std::string reason) {
        return {Kind::Invalid, std::move(attribute), std::move(reason)};
    }

    Kind kind() const { return kind_; }
    // The store's own description, which callers put after "keyring error: ".
    std::string description() const;

private:
    Kind kind_;
    std::string detail_;
    std::string limit_;
};

std::expected<std::optional<SecretText>, StoreError> load_secret(std::string_view service, std::string_view user);
// Replaces an earlier secret of the same entry.
std::expected<void, StoreError> store_secret(std::string_view service, std::string_view user, const SecretText& secret);
// An entry that does not exist counts as deleted.
std::expected<void, StoreError> delete_secret(std::string_view service, std::string_view user);

}  // namespace ondrel::platform::secrets
