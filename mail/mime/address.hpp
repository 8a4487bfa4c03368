#pragma once
// Our own strict reading of one e-mail address (the RFC 5322 local-part@domain form, with UTF-8 allowed as in
// RFC 6532). GMime's list parser silently drops text that is no address, which would send mail to
// fewer people than the user typed; here every byte must belong to the address.
#include <expected>
#include <string>
#include <string_view>

namespace ondrel::mail {

// The address unchanged when valid; otherwise the Portuguese reason.
std::expected<std::string, std::string> parse_addr_spec(std::string_view text);

}  // namespace ondrel::mail
