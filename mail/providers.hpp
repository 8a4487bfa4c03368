#pragma once
// The built-in table of well-known mail providers and the account settings proposed from an
// address alone. A listed domain gives the provider's own servers; any other domain gives the
// conventional "imap." / "smtp." guess, which is only ever a proposal the user sees and edits.
// Code that sends on its own (without the user looking at the settings) uses the listed rows only.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mail/account.hpp"

namespace ondrel::mail {

struct ProviderEntry {
    std::string id;
    std::string display_name;
    std::vector<std::string> domains;  // lower case
    std::string imap_host;
    std::string smtp_host;
    std::uint16_t imap_port = 993;
    std::uint16_t smtp_port = 587;
    bool imap_tls = true;
    bool smtp_tls = true;

    bool operator==(const ProviderEntry&) const = default;
};

ProviderEntry make_provider_entry(std::string id, std::string display_name, std::vector<std::string> domains,
                                  std::string imap_host, std::string smtp_host);

// Gmail, Microsoft, Yahoo, iCloud and Fastmail, in that order (the first matching row wins).
std::vector<ProviderEntry> builtin_providers();

// The settings proposed for `email`: the listed provider's servers, or the guess built from the
// domain. None unless the trimmed text is a non-empty local part, "@" (the last one) and a
// non-empty domain.
std::optional<AccountConfig> provider_for_email(std::string_view email);

// The settings of the row of `table` whose domain is the address's, compared in lower case and
// whole (a subdomain is another domain); none for an unlisted domain or a text that is no address.
std::optional<AccountConfig> listed_provider_for_email(std::string_view email, std::span<const ProviderEntry> table);

}  // namespace ondrel::mail
