#pragma once
// A locally saved draft copied into a folder of the account's server, so that the user's other
// mail programs show it. The message is built as sending builds it, but keeps its Bcc header (it
// is the user's own copy); every upload adds one more message, an earlier copy is left alone.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/account.hpp"
#include "mail/credentials.hpp"
#include "mail/imap/connection.hpp"
#include "mail/mime/outgoing_message.hpp"
#include "storage/mail_drafts.hpp"

namespace ondrel::mail {

// The addresses of a draft field: cut at every comma, each piece trimmed, blank pieces dropped.
std::vector<std::string> split_address_list(std::string_view text);

// The message of a draft, sent from the account (with its display name); no attachments.
OutgoingMessage draft_to_outgoing_message(const storage::MailDraftRow& draft, const AccountConfig& account);

// Appends the draft to `folder` ("Drafts" when none). A draft without a To address is addressed
// to the account itself. The error is the text the user reads.
std::expected<void, std::string> upload_draft(const AccountConfig& account, const storage::MailDraftRow& draft,
                                              const std::optional<std::string>& folder,
                                              const PasswordLookup& passwords = load_mail_password,
                                              const ConnectSettings& settings = {});

}  // namespace ondrel::mail
