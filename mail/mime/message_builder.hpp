#pragma once
// Outgoing mail built into MIME with GMime: addresses checked with our strict parser and given to
// GMime as (name, address) pairs, so a name with a comma or a quote is encoded rather than split;
// UTF-8 headers (RFC 2047 where needed), Date and Message-ID added, attachments in base64, lines
// ended with CR LF. The six body shapes are those of the table in message_builder.cpp.
#include <expected>
#include <string>
#include <vector>

#include "mail/errors.hpp"
#include "mail/mime/outgoing_message.hpp"

namespace ondrel::mail {

struct BuiltMessage {
    std::string bytes;                    // the formatted message, CR LF line ends
    std::string envelope_from;            // the sender's address
    std::vector<std::string> recipients;  // To, Cc and Bcc addresses, in that order
};

// Sent bytes never hold Bcc: those recipients are only in `recipients`.
std::expected<BuiltMessage, SmtpError> build_message(const OutgoingMessage& message);
std::expected<BuiltMessage, SmtpError> build_message_with_attachments(const OutgoingMessage& message,
                                                                      const std::vector<AttachmentInputDto>& attachments);
// The user's own copy of an unsent message (no attachments): the Bcc header is kept.
std::expected<std::string, SmtpError> build_message_bytes(const OutgoingMessage& message);

}  // namespace ondrel::mail
