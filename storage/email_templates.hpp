#pragma once
// Named subject and body pairs for the composer, for one account or (account NULL) for all.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/sqlite/connection.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::storage {

struct EmailTemplateRow {
    std::int64_t id = 0;  // 0 or less: not stored yet
    std::optional<std::string> account_email;
    std::string name;
    std::string subject;
    std::string body_html;
    std::string body_plain;
    std::string updated_at;

    bool operator==(const EmailTemplateRow&) const = default;
};

// The account's templates and the global ones, by name without regard to ASCII case; without an
// account, only the global ones.
StorageResult<std::vector<EmailTemplateRow>> list_email_templates(sqlite::Connection& connection,
                                                                  const std::optional<std::string>& account_email);
// Updates when the id is positive (returning it, whether or not a row had it), inserts otherwise
// (returning the new id). Two templates of one account cannot share a name.
StorageResult<std::int64_t> save_email_template(sqlite::Connection& connection, const EmailTemplateRow& row);
StorageResult<bool> delete_email_template(sqlite::Connection& connection, std::int64_t id);

}  // namespace ondrel::storage
