#pragma once
// Whether the flags column of a cached message (a JSON array of IMAP flag names, each with its
// backslash) holds a system flag.
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::mail {

// `flag` without its backslash ("Seen"). A JSON array of strings is compared element by element
// without regard to ASCII case; any other text is searched for the flag as written.
bool has_stored_flag(const std::optional<std::string>& flags, std::string_view flag);

}  // namespace ondrel::mail
