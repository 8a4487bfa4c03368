#pragma once
// The read-receipt side of the mail commands: sending the receipt a cached message asked for,
// listing the messages still waiting for a decision, and declining one. Each takes the shared
// database only for its statement and never holds it across the credential store or the network.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/secret_text.hpp"
#include "core/time/civil.hpp"
#include "mail/errors.hpp"
#include "mail/account.hpp"
#include "mail/credentials.hpp"
#include "mail/smtp/smtp_sender.hpp"
#include "storage/db_state.hpp"

namespace ondrel::mail {

// Sends the receipt from the account and marks the message 'sent'; the error is the text the
// front end shows.
std::expected<void, std::string> send_read_receipt(storage::DbState& db, const AccountConfig& account,
                                                   std::string_view folder, std::uint32_t uid,
                                                   const SmtpSettings& settings, time::UtcTime now,
                                                   const PasswordLookup& password_of);
// The JSON array of pending receipts of every account, newest first, at most 100.
std::expected<std::string, std::string> pending_read_receipts_json(storage::DbState& db);
// Marks the message 'declined', whatever it was; a key that matches nothing is no error.
std::expected<void, std::string> decline_read_receipt(storage::DbState& db, std::string_view account_email,
                                                      std::string_view folder, std::uint32_t uid);

}  // namespace ondrel::mail
