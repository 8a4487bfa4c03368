#pragma once
// The content of one MIME part fetched by section number: which Content-Transfer-Encoding the
// message's BODYSTRUCTURE names for that section, and the decoding of the fetched bytes by it.
// Both are pure; decoding never returns partial content with an error.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "mail/errors.hpp"
#include "mail/imap/body_structure.hpp"

namespace ondrel::mail {

using TransferDecodeError = AttachmentDecodeError;

// The encoding of the part that `part_number` ("2", "1.2") leads to; "7bit" for a multipart;
// nothing when the number leads to no part.
std::optional<std::string> part_transfer_encoding(const imap::BodyPart& root, std::string_view part_number);

// The bytes decoded by the encoding name (trimmed, any ASCII case): unchanged for "", 7bit, 8bit
// and binary; strict base64; quoted-printable.
std::expected<std::string, TransferDecodeError> decode_transfer_encoding(std::string_view raw,
                                                                         std::string_view encoding);

}  // namespace ondrel::mail
