#pragma once
// Mailbox names on the wire use IMAP's modified UTF-7 (RFC 3501 section 5.1.3): printable ASCII
// stands for itself, "&-" for "&", and "&...-" holds UTF-16 in base64 with "," for "/".
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::mail::imap {

// The UTF-8 text of an encoded name; none when the name is not valid modified UTF-7.
std::optional<std::string> decode_mailbox_name(std::string_view encoded);

}  // namespace ondrel::mail::imap
