#pragma once
// Small builders of mail cache rows for the tests.
#include <cstdint>
#include <optional>
#include <string>

#include "storage/mail_cache.hpp"

namespace ondrel::storage::testing {

inline CachedMessageRow message(std::string folder, std::uint32_t uid, std::uint32_t uidvalidity = 1,
                                std::optional<std::string> subject = std::nullopt,
                                std::optional<std::string> date_iso = std::nullopt,
                                std::string account = "ana@exemplo.com") {
    CachedMessageRow row;
    row.account_email = std::move(account);
    row.folder = std::move(folder);
    row.uid = uid;
    row.uidvalidity = uidvalidity;
    row.subject = std::move(subject);
    row.from_addr = "bia@exemplo.com";
    row.date_iso = std::move(date_iso);
    row.flags = "[]";
    row.fetched_at = "2026-06-01T09:00:00Z";
    return row;
}

}  // namespace ondrel::storage::testing
