#pragma once
// Typed readings of the data responses the mail commands use: FETCH attributes (UID, FLAGS,
// ENVELOPE, BODYSTRUCTURE, body sections, sizes) and LIST entries. Strings stay raw bytes: the
// caller decides how to decode them.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mail/imap/response.hpp"

namespace ondrel::mail::imap {

// One address of an envelope (RFC 3501 section 7.4.2); every part may be NIL.
struct EnvelopeAddress {
    std::optional<std::string> name;
    std::optional<std::string> adl;
    std::optional<std::string> mailbox;
    std::optional<std::string> host;
};

struct Envelope {
    std::optional<std::string> date;
    std::optional<std::string> subject;
    std::vector<EnvelopeAddress> from, sender, reply_to, to, cc, bcc;
    std::optional<std::string> in_reply_to;
    std::optional<std::string> message_id;
};

struct FetchData {
    std::uint32_t sequence = 0;
    std::optional<std::uint32_t> uid;
    std::optional<std::vector<std::string>> flags;
    std::optional<Envelope> envelope;
    std::optional<Value> body_structure;  // as sent; its reading belongs to its users
    std::optional<std::uint32_t> size;    // RFC822.SIZE
    std::optional<std::string> internal_date;
    // "BODY[...]" items by section text ("HEADER.FIELDS (FROM SUBJECT DATE)", "", "1.2"); NIL is none.
    std::map<std::string, std::optional<std::string>> sections;
};

struct ListEntry {
    std::vector<std::string> attributes;
    std::optional<std::string> delimiter;
    std::string name;  // as the server sent it (modified UTF-7)
};

// From an untagged FETCH response; errors are texts for "parse: ".
std::expected<FetchData, std::string> read_fetch(const Response& response);
std::expected<ListEntry, std::string> read_list(const Response& response);
std::expected<Envelope, std::string> read_envelope(const Value& value);

}  // namespace ondrel::mail::imap
