#include "mail/providers.hpp"

#include <algorithm>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace ondrel::mail {

namespace {

struct SplitAddress {
    std::string_view trimmed;
    std::string domain;  // ASCII letters in lower case
};

std::optional<SplitAddress> split_address(std::string_view email) {
    const std::string_view trimmed = text::trim(email);
    const auto at = trimmed.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == trimmed.size()) return std::nullopt;
    return SplitAddress{trimmed, text::ascii_lower(trimmed.substr(at + 1))};
}

AccountConfig proposal(std::string_view address, std::string imap_host, std::string smtp_host) {
    AccountConfig config;
    config.email = std::string(address);
    config.username = config.email;
    config.imap_host = std::move(imap_host);
    config.smtp_host = std::move(smtp_host);
    config.imap_port = 993;
    config.smtp_port = 587;
    config.imap_tls = true;
    config.smtp_tls = true;
    return config;
}

const ProviderEntry* row_for(std::string_view domain, std::span<const ProviderEntry> table) {
    for (const ProviderEntry& row : table) {
        if (std::ranges::find(row.domains, domain) != row.domains.end()) return &row;
    }
    return nullptr;
}

AccountConfig proposal_of_row(std::string_view address, const ProviderEntry& row) {
    AccountConfig config = proposal(address, row.imap_host, row.smtp_host);
    config.imap_port = row.imap_port;
    config.smtp_port = row.smtp_port;
    config.imap_tls = row.imap_tls;
    config.smtp_tls = row.smtp_tls;
    return config;
}

}  // namespace

ProviderEntry make_provider_entry(std::string id, std::string display_name, std::vector<std::string> domains,
                                  std::string imap_host, std::string smtp_host) {
    return ProviderEntry{std::move(id), std::move(display_name), std::move(domains), std::move(imap_host),
                         std::move(smtp_host)};
}

// The providers' published server names for their personal accounts.
std::vector<ProviderEntry> builtin_providers() {
    return {
        make_provider_entry("gmail", "Gmail", {"gmail.com", "googlemail.com"}, "imap.gmail.com", "smtp.gmail.com"),
        make_provider_entry("microsoft", "Outlook / Microsoft 365",
                            {"outlook.com", "hotmail.com", "live.com", "msn.com", "outlook.com.br", "hotmail.com.br"},
                            "outlook.office365.com", "smtp-mail.outlook.com"),
        make_provider_entry("yahoo", "Yahoo", {"yahoo.com", "yahoo.com.br", "ymail.com"}, "imap.mail.yahoo.com",
                            "smtp.mail.yahoo.com"),
        make_provider_entry("icloud", "iCloud", {"icloud.com", "me.com", "mac.com"}, "imap.mail.me.com",
                            "smtp.mail.me.com"),
        make_provider_entry("fastmail", "Fastmail", {"fastmail.com", "fastmail.fm"}, "imap.fastmail.com",
                            "smtp.fastmail.com"),
    };
}

std::optional<AccountConfig> provider_for_email(std::string_view email) {
    auto address = split_address(email);
    if (!address) return std::nullopt;
    const auto table = builtin_providers();
    if (const ProviderEntry* row = row_for(address->domain, table)) return proposal_of_row(address->trimmed, *row);
    return proposal(address->trimmed, "imap." + address->domain, "smtp." + address->domain);
}

std::optional<AccountConfig> listed_provider_for_email(std::string_view email, std::span<const ProviderEntry> table) {
    auto address = split_address(email);
    if (!address) return std::nullopt;
    const ProviderEntry* row = row_for(address->domain, table);
    if (row == nullptr) return std::nullopt;
    return proposal_of_row(address->trimmed, *row);
}

}  // namespace ondrel::mail
