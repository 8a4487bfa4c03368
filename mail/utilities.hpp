#pragma once
// Small rules that several mail operations share: telling a rejected login from other IMAP
// failures, the Portuguese names of well-known folders, one header out of raw header text, the
// addresses of an address header, envelope addresses and dates, and structured vCard values.
// All pure; none fails.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/time/civil.hpp"
#include "mail/errors.hpp"
#include "mail/imap/fetch.hpp"

namespace ondrel::mail {

// True when the text of a failed login says the credentials were refused. A NO that names a
// passing condition ([UNAVAILABLE], [LIMIT], [INUSE], [SERVERBUG]) is not a refusal: retrying
// later can succeed, and treating it as a wrong password would stop IDLE for good.
bool is_auth_failure(std::string_view error_text);
// The MailError of a failed login: the refusal carrying the description as it came, otherwise
// the IMAP failure carrying the client's error.
MailError login_failure(const imap::ImapError& error);

std::string folder_display_name(std::string_view imap_name);

std::optional<std::string> header_value(std::string_view raw, std::string_view name);

// An address-list header as the MIME parser gives it: plain addresses or groups of them.
struct HeaderAddress {
    std::optional<std::string> display_name;
    std::optional<std::string> email;
};
struct HeaderGroup {
    std::string name;
    std::vector<HeaderAddress> members;
};
using AddressHeader = std::variant<std::vector<HeaderAddress>, std::vector<HeaderGroup>>;

std::vector<std::string> collect_addresses(const AddressHeader& header);

// "mailbox@host", invalid UTF-8 replaced, absent parts empty.
std::string envelope_address(const imap::EnvelopeAddress& address);
// "Name <mailbox@host>" when the name is not blank, else the address alone.
std::string envelope_display_address(const imap::EnvelopeAddress& address);

struct ZonedTime {
    time::UtcTime utc;
    std::int32_t offset_seconds = 0;  // local = UTC + offset
};
std::optional<ZonedTime> parse_envelope_date(std::string_view text);

std::string unescape_vcard_value(std::string_view text);
std::vector<std::string> split_structured_value(std::string_view value);

}  // namespace ondrel::mail
