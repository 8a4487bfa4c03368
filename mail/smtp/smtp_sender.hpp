#pragma once
// Sending one message over SMTP with libcurl: implicit TLS on port 465, required STARTTLS on any
// other port (the account's smtp_tls flag is not consulted), the certificate verified for
// smtp_host, login with the account's user name, envelope sender = From, envelope recipients = To,
// Cc and Bcc. Each call is one connection; nothing is pooled or retried. The password is handed to
// libcurl for the call and never logged or kept.
#include <expected>
#include <string>
#include <vector>

#include "core/net/curl_transfer.hpp"
#include "core/secret_text.hpp"
#include "mail/account.hpp"
#include "mail/errors.hpp"
#include "mail/mime/message_builder.hpp"

namespace ondrel::mail {

struct SmtpSettings {
    std::string ca_file;  // PEM roots trusted besides the system's; empty for the system's only (tests name their own CA)
    // Connecting, TLS and login within 20 s; a transfer in progress ends after 60 s without progress
    // (a flat 20 s would fail every large attachment on a slow link).
    net::CurlLimits limits;
};

std::expected<void, SmtpError> smtp_send(const OutgoingMessage& message, const AccountConfig& account,
                                         const SecretText& password, const SmtpSettings& settings = {});
std::expected<void, SmtpError> smtp_send_with_attachments(const OutgoingMessage& message,
                                                          const std::vector<AttachmentInputDto>& attachments,
                                                          const AccountConfig& account, const SecretText& password,
                                                          const SmtpSettings& settings = {});
// The last step of both: one exchange with the server.
std::expected<void, SmtpError> send_with_timeout(const BuiltMessage& message, const AccountConfig& account,
                                                 const SecretText& password, const SmtpSettings& settings);

// A rejected login only when libcurl failed the AUTH step; a policy refusal later in the dialogue
// ("550 5.7.0" at RCPT or DATA) stays a transport failure with the server's words.
SmtpError classify_smtp_error(const net::CurlFailure& failure, const AccountConfig& account);

}  // namespace ondrel::mail
